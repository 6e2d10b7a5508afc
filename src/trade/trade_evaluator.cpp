#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "text/text.h"
#include "trade/trade_evaluator.h"
#include "trade/trade_expressions.h"
#include "trade/trade_state.h"
#include "trade/trade_tally.h"

TradeTallyRecord TradeTally;

enum { FirstTopLevelSlot = 23, LastTopLevelSlot = 32, FirstTraderSlot = 9, LastTraderSlot = 16 };

/* a + b, held to the 32-bit range: a hostile offer of huge stacks must not
 * wrap the counts round to room that is not there. */
static int32_t AddClamped(int32_t a, int32_t b)
{
    int64_t sum = (int64_t)a + b;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return (int32_t)sum;
}

/* Composes an expression into buffer (2048 bytes) and expands it. */
static void Expand(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void Expand(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, TextBufferSize, format, args);
    va_end(args);
    ParseMacroData(buffer);
}

static void ResetTally()
{
    for (int i = 0; i < CoinKinds; i++)
        TradeTally.CoinsGivenToMe[i] = 0;
    for (int k = 0; k <= TraderSlotCount; k++) {
        CopyText(TradeTally.ItemNames[k], ItemNameSize, "NULL");
        CopyText(TradeTally.StackableNames[k], ItemNameSize, "NULL");
        TradeTally.StackReceived[k] = 0;
        TradeTally.FreeStackRoom[k] = 0;
        TradeTally.StackSizes[k] = 0;
    }
}

/* Adds one stackable slot to the distinct stackable names. */
static void TallyStackable(const char* name, int slot)
{
    char stack[TextBufferSize];
    char stackSize[TextBufferSize];
    Expand(stack, TRADE_SLOT_STACK_EXPRESSION, slot);
    Expand(stackSize, "${InvSlot[trade%i].Item.StackSize}", slot);
    /* Names are compared as held: cut to an entry's 63 characters. */
    char held[ItemNameSize];
    CopyText(held, sizeof held, name);
    for (int k = 1; k <= TraderSlotCount; k++) {
        if (EqualIgnoringCase(TradeTally.StackableNames[k], held)) {
            TradeTally.StackReceived[k] = AddClamped(TradeTally.StackReceived[k], ReadNumber(stack));
            return;
        }
    }
    /* Eight trade slots add at most eight names, so this never holds; it
     * keeps the index inside the arrays should that ever change. */
    if (TradeTally.StackableCount >= TraderSlotCount)
        return;
    int k = ++TradeTally.StackableCount;
    CopyText(TradeTally.StackableNames[k], ItemNameSize, held);
    TradeTally.StackReceived[k] = ReadNumber(stack);
    TradeTally.StackSizes[k] = ReadNumber(stackSize);
}

static void GatherOffer()
{
    char work[TextBufferSize];
    ResetTally();
    for (int i = 0; i < CoinKinds; i++) {
        Expand(work, HIS_MONEY_EXPRESSION, i);
        TradeTally.CoinsGivenToMe[i] = ReadNumber(work);
    }

    TradeTally.TopLevelSlotsAvailable = 0;
    Expand(work, "%s", "${Me.FreeInventory}");
    TradeTally.InventorySlotsAvailable = ReadNumber(work);

    for (int s = FirstTopLevelSlot; s <= LastTopLevelSlot; s++) {
        Expand(work, "${Me.Inventory[%i]}", s);
        if (EqualIgnoringCase(work, "NULL"))
            TradeTally.TopLevelSlotsAvailable++;
    }

    TradeTally.TotalInventorySpaceNeeded = 0;
    TradeTally.TotalBagsGivenToMe = 0;
    TradeTally.StackableCount = 0;
    TradeTally.TotalItemsGivenToMe = 0;

    for (int t = FirstTraderSlot; t <= LastTraderSlot; t++) {
        char item[TextBufferSize];
        snprintf(item, sizeof item, TRADE_SLOT_ITEM_EXPRESSION, t);
        if (IsTrueOrNull(item))
            continue;
        TradeTally.TotalItemsGivenToMe++;

        Expand(work, "${InvSlot[trade%i].Item.Container}", t);
        if (!EqualIgnoringCase(work, "0"))
            TradeTally.TotalBagsGivenToMe++;

        Expand(work, "${InvSlot[trade%i].Item.Stackable}", t);
        if (EqualIgnoringCase(work, "FALSE")) {
            int entry = ++TradeTally.TotalInventorySpaceNeeded;
            /* At most eight slots are visited: a bound on the array, never
             * reached. */
            if (entry <= TraderSlotCount)
                CopyText(TradeTally.ItemNames[entry], ItemNameSize, item);
            continue;
        }
        TallyStackable(item, t);
    }
}

/* True when the name can stand inside "${FindItem[=...].FreeStack}" as one
 * name: none of the characters that open or close an expression or its
 * index, which would make the host read another query. */
static bool CanStandInQuery(const char* name)
{
    return strpbrk(name, "$[]{}") == nullptr;
}

/* Slots that the stackable names need beyond the room in existing stacks.
 * A stack size that reads as 0 or less counts every item as its own stack,
 * so space is never under-counted. */
static void CountStackRoom()
{
    int n = TradeTally.TotalInventorySpaceNeeded;
    char work[TextBufferSize];
    for (int k = 1; k <= TradeTally.StackableCount; k++) {
        /* Names of both kinds never exceed the eight slots; a bound on the
         * array, never reached. */
        if (n + k <= TraderSlotCount)
            CopyText(TradeTally.ItemNames[n + k], ItemNameSize, TradeTally.StackableNames[k]);
        /* A name the query cannot hold has no stack room that is known. */
        TradeTally.FreeStackRoom[k] = 0;
        if (CanStandInQuery(TradeTally.StackableNames[k])) {
            Expand(work, "${FindItem[=%s].FreeStack}", TradeTally.StackableNames[k]);
            TradeTally.FreeStackRoom[k] = ReadNumber(work);
        }

        int32_t received = TradeTally.StackReceived[k];
        int32_t size = TradeTally.StackSizes[k] > 0 ? TradeTally.StackSizes[k] : 1;
        int32_t full = received / size;
        int32_t rest = received % size;
        if (TradeTally.FreeStackRoom[k] < received) {
            TradeTally.TotalInventorySpaceNeeded = AddClamped(TradeTally.TotalInventorySpaceNeeded, full);
            if (rest > TradeTally.FreeStackRoom[k])
                TradeTally.TotalInventorySpaceNeeded = AddClamped(TradeTally.TotalInventorySpaceNeeded, 1);
        }
    }
}

static void Refuse(const char* message, const char* reason)
{
    ComposeTell(message);
    BuildCancelCommand();
    TradeState.Handled = true;
    TradeState.Rejected = true;
    CopyText(TradeState.RejectReason, sizeof TradeState.RejectReason, reason);
}

void EvaluateTrade()
{
    GatherOffer();
    if (TradeTally.StackableCount >= 1)
        CountStackRoom();

    char message[128];
    if (!TradeOptions.AllowGoldandLowerDump &&
        (TradeTally.CoinsGivenToMe[CoinGold] > 0 || TradeTally.CoinsGivenToMe[CoinSilver] > 0 ||
         TradeTally.CoinsGivenToMe[CoinCopper] > 0)) {
        Refuse("Keep your chump change -- I only accept plat!",
               "Given money other than plat while I'm not accepting that.");
        return;
    }

    int32_t bagRoom = TradeTally.TopLevelSlotsAvailable;
    if (TradeTally.TotalBagsGivenToMe > bagRoom) {
        if (bagRoom <= 0)
            snprintf(message, sizeof message, "%s", "I don't have any room for bags");
        else if (bagRoom == 1)
            snprintf(message, sizeof message, "I only have room for %i bag", (int)bagRoom);
        else
            snprintf(message, sizeof message, "I only have room for %i bags", (int)bagRoom);
        Refuse(message, "Given more bags than I have top level inventory room for");
        return;
    }

    int32_t freeSlots = TradeTally.InventorySlotsAvailable;
    if (freeSlots >= TradeTally.TotalInventorySpaceNeeded) {
        BuildAcceptCommand();
        TradeState.Handled = true;
        return;
    }
    if (freeSlots <= 0)
        snprintf(message, sizeof message, "%s", "I don't have any room in my inventory");
    else if (freeSlots == 1)
        snprintf(message, sizeof message, "I only have room for %i item in my inventory", (int)freeSlots);
    else
        snprintf(message, sizeof message, "I only have room for %i items in my inventory", (int)freeSlots);
    Refuse(message, "Given more items than I have room for.");
}
