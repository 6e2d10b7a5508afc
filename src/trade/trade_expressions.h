/* The data expressions of the trade window that Kestrin reads, each text
 * written once: the evaluator decides on them, the watcher waits for the
 * Trade button and the trader, and a delayed press compares them with what
 * was decided. A frame copies these texts into its buffers and formats
 * none of them; only the stack-room query, which holds an item's name, is
 * put together per trade. */
#ifndef KESTRIN_TRADE_TRADE_EXPRESSIONS_H
#define KESTRIN_TRADE_TRADE_EXPRESSIONS_H

#include <stddef.h>
#include <string.h>

#include "host/tivmain.h"
#include "text/text.h"
#include "trade/trade_tally.h"

/* "TRUE" once the trader has pressed Trade. */
#define HIS_TRADE_READY_EXPRESSION "${Window[Tradewnd].HisTradeReady}"
/* The trader's name as the window shows it. */
#define TRADER_NAME_EXPRESSION "${Window[Tradewnd].Child[TRDW_HisName].Text}"

/* The trader's slots are trade9 to trade16 of the window (the player's own
 * are trade1 to trade8): entry t of the table below is trade slot
 * FirstTraderSlot + t. */
enum { FirstTraderSlot = 9 };

/* What is asked of each of the trader's slots, in the order it is asked. */
enum {
    SlotItem,      /* the item's name, "NULL" for an empty slot */
    SlotContainer, /* "0" unless the item is a container */
    SlotStackable, /* "FALSE" for an item that does not stack */
    SlotStack,     /* the number of items in the slot */
    SlotStackSize, /* how many make a full stack */
    SlotQuestions,
};

/* The sizes the texts below are kept in, each a whole number of 16-byte
 * moves that holds its longest text with the terminator: a frame copies
 * every text at its table's size, so a size no larger than needed is a
 * copy no longer than needed. The compiler refuses a text that does not
 * fit. */
enum { TopLevelSlotCount = 10, ConstantExpressionSize = 48, ShortExpressionSize = 32 };

/* By coin kind (platinum, gold, silver, copper): the amount offered. */
extern const char HisMoneyExpressions[CoinKinds][ConstantExpressionSize];
/* "${Me.FreeInventory}": the player's free inventory slots. */
extern const char FreeInventoryExpression[ShortExpressionSize];
/* The ten top-level inventory slots, 23 to 32: "NULL" when empty. */
extern const char TopLevelSlotExpressions[TopLevelSlotCount][ShortExpressionSize];
/* By trader slot (entry 0 is trade slot FirstTraderSlot) and question. */
extern const char TraderSlotExpressions[TraderSlotCount][SlotQuestions][ConstantExpressionSize];

/* Copies one of the constant texts above (the size of its table's rows)
 * into buffer (2048 bytes) and expands it there with ParseMacroData: the
 * expansion replaces the expression. Inline: a frame makes dozens of these,
 * and the copy is a few moves. */
template <size_t Size>
inline void ExpandConstantExpression(char* buffer, const char (&expression)[Size])
{
    static_assert(Size <= TextBufferSize, "a constant text fits its buffer");
    memcpy(buffer, expression, Size);
    ParseMacroData(buffer);
}

/* True when an expanded text (in a buffer of 2048 bytes) is word, ignoring
 * case. The host's own spelling, word exactly with its terminator, is
 * compared in one step; any other text letter by letter. word is not empty. */
template <size_t Size>
bool AnswerIs(const char* text, const char (&word)[Size])
{
    /* The host's own spelling is the answer it mostly gives. */
    if (memcmp(text, word, Size) == 0)
        return true;
    /* Most answers that are not word differ from it in their first letter
     * ("TRUE" against "FALSE", a name against "NULL"): no need to walk them. */
    if (FoldAscii(text[0]) != FoldAscii(word[0]))
        return false;
    return EqualIgnoringCase(text, word);
}

/* Writes "${FindItem[=<name>].FreeStack}" into buffer (2048 bytes) and
 * expands it there. False, with nothing expanded, when the name could steer
 * the query (it holds '$', '[', ']', '{' or '}', which would make the host
 * read another query) or the query would not fit the buffer: then the room
 * in the player's stacks is not known. */
bool ExpandStackRoomQuery(char* buffer, const char* name);

#endif
