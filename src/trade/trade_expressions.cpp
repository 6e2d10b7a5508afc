/*
 * Holds the fixed query texts as constant rows and builds the one query that depends on an item's
 * name. Callers copy a whole row into their own buffer and expand it there, so the tables are
 * never altered.
 */
#include "trade/trade_expressions.h"

#include <string.h>

#include "host/tivmain.h"
#include "text/text.h"

const char HisMoneyExpressions[CoinKinds][ConstantExpressionSize] = {
    "${Window[Tradewnd].Child[TRDW_HisMoney0].Text}",
    "${Window[Tradewnd].Child[TRDW_HisMoney1].Text}",
    "${Window[Tradewnd].Child[TRDW_HisMoney2].Text}",
    "${Window[Tradewnd].Child[TRDW_HisMoney3].Text}",
};

const char FreeInventoryExpression[ShortExpressionSize] = "${Me.FreeInventory}";

// The # operator takes the argument's spelling and adjacent literals join: TOP_LEVEL_SLOT(23)
// gives "${Me.Inventory[23]}". Pass a bare number, not an expression.
#define TOP_LEVEL_SLOT(s) "${Me.Inventory[" #s "]}"
const char TopLevelSlotExpressions[TopLevelSlotCount][ShortExpressionSize] = {
    TOP_LEVEL_SLOT(23), TOP_LEVEL_SLOT(24), TOP_LEVEL_SLOT(25), TOP_LEVEL_SLOT(26), TOP_LEVEL_SLOT(27),
    TOP_LEVEL_SLOT(28), TOP_LEVEL_SLOT(29), TOP_LEVEL_SLOT(30), TOP_LEVEL_SLOT(31), TOP_LEVEL_SLOT(32),
};

/* The slot numbers here run from FirstTraderSlot; the check below holds the
 * first of them to it. */
#define TRADER_SLOT(t)                                                                             \
    {                                                                                              \
        "${InvSlot[trade" #t "].Item}", "${InvSlot[trade" #t "].Item.Container}",                  \
            "${InvSlot[trade" #t "].Item.Stackable}", "${InvSlot[trade" #t "].Item.Stack}",        \
            "${InvSlot[trade" #t "].Item.StackSize}"                                               \
    }
// The texts in a row must keep the order of the Slot enum, which indexes them: [0][SlotStack] is
// "${InvSlot[trade9].Item.Stack}".
const char TraderSlotExpressions[TraderSlotCount][SlotQuestions][ConstantExpressionSize] = {
    TRADER_SLOT(9),  TRADER_SLOT(10), TRADER_SLOT(11), TRADER_SLOT(12),
    TRADER_SLOT(13), TRADER_SLOT(14), TRADER_SLOT(15), TRADER_SLOT(16),
};
static_assert(FirstTraderSlot == 9 && TraderSlotCount == 8, "the table above spells trade slots 9 to 16");

bool ExpandStackRoomQuery(char* buffer, const char* name)
{
    static const char Head[] = "${FindItem[=";
    static const char Tail[] = "].FreeStack}";
    /* One walk finds both: the length up to the first byte that could
     * steer the query is the whole length when there is none. */
    size_t length = strcspn(name, "$[]{}");
    // Refused before buffer is written; TallyOffer then leaves FreeStackRoom at 0, so the item is
    // counted as needing new slots.
    if (name[length] != '\0')
        return false;
    // Head adds 12 bytes and Tail 13 with its terminator, so the longest name accepted is 2023
    // bytes.
    if (sizeof Head - 1 + length + sizeof Tail > TextBufferSize)
        return false;
    memcpy(buffer, Head, sizeof Head - 1);
    memcpy(buffer + sizeof Head - 1, name, length);
    // Copying all of Tail, terminator included, ends the string that ParseMacroData reads.
    memcpy(buffer + sizeof Head - 1 + length, Tail, sizeof Tail);
    ParseMacroData(buffer);
    return true;
}
