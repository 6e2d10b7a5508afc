#include "trade/trade_evaluator.h"

#include <stdio.h>
#include <string.h>

#include "settings/trade_list_operations.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "text/text.h"
#include "trade/trade_expressions.h"
#include "trade/trade_state.h"
#include "trade/trade_tally.h"

TradeTallyRecord TradeTally;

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

/* ---------------------------------------------------------------- the offer */

/* One trader slot, asked in the host's order: the item, then whether it is
 * a container and whether it stacks, then for a stackable item its stack
 * count and size. */
static void ReadOfferedItem(int t)
{
    OfferedItemRecord* item = &TradeTally.Items[t];
    const char(*asks)[ConstantExpressionSize] = TraderSlotExpressions[t];
    char work[TextBufferSize];
    memcpy(item->Name, asks[SlotItem], ConstantExpressionSize);
    item->Present = !IsTrueOrNull(item->Name);
    if (!item->Present)
        return;
    ExpandConstantExpression(work, asks[SlotContainer]);
    item->Container = !AnswerIs(work, "0");
    ExpandConstantExpression(work, asks[SlotStackable]);
    item->Stackable = !AnswerIs(work, "FALSE");
    if (!item->Stackable)
        return;
    ExpandConstantExpression(work, asks[SlotStack]);
    item->Stack = ReadNumber(work);
    ExpandConstantExpression(work, asks[SlotStackSize]);
    item->StackSize = ReadNumber(work);
    item->NameLength = strlen(item->Name);
}

/* Everything the host says of the offer and of the player's room but the
 * stack room, each expression once, in a fixed order. */
static void ReadOffer()
{
    char work[TextBufferSize];
    for (int i = 0; i < CoinKinds; i++) {
        ExpandConstantExpression(work, HisMoneyExpressions[i]);
        TradeTally.CoinsGivenToMe[i] = ReadNumber(work);
    }
    ExpandConstantExpression(work, FreeInventoryExpression);
    TradeTally.InventorySlotsAvailable = ReadNumber(work);
    TradeTally.TopLevelSlotsAvailable = 0;
    for (int s = 0; s < TopLevelSlotCount; s++) {
        ExpandConstantExpression(work, TopLevelSlotExpressions[s]);
        if (AnswerIs(work, "NULL"))
            TradeTally.TopLevelSlotsAvailable++;
    }
    for (int t = 0; t < TraderSlotCount; t++)
        ReadOfferedItem(t);
}

/* True when two stackable names are one: the same length and the same
 * bytes, with the ASCII letters A to Z equal to a to z (EqualIgnoringCase's
 * rule, whole names). Walked from the end, since names of one kind of item
 * share their start ("Rune of ...", "Item 1") more often than their end. */
static bool SameStackableName(const OfferedItemRecord* a, const OfferedItemRecord* b)
{
    if (a->NameLength != b->NameLength)
        return false;
    for (size_t i = a->NameLength; i > 0; i--)
        if (a->Name[i - 1] != b->Name[i - 1] && FoldAscii(a->Name[i - 1]) != FoldAscii(b->Name[i - 1]))
            return false;
    return true;
}

/* Adds a stackable slot to its name's total, or starts a total. A name that
 * reads as NULL in any case of its letters names nothing the host can
 * count: it adds to no total and needs no room. */
static void AddToStackables(int t)
{
    const OfferedItemRecord* item = &TradeTally.Items[t];
    if (AnswerIs(item->Name, "NULL"))
        return;
    for (int k = 0; k < TradeTally.StackableCount; k++) {
        StackableTotalRecord* total = &TradeTally.Stackables[k];
        if (SameStackableName(&TradeTally.Items[total->FirstSlot], item)) {
            total->Received = AddClamped(total->Received, item->Stack);
            return;
        }
    }
    StackableTotalRecord* total = &TradeTally.Stackables[TradeTally.StackableCount++];
    total->FirstSlot = t;
    total->Received = item->Stack;
    total->FreeStackRoom = 0;
}

/* Slots one stackable name needs beyond the room in existing stacks. A
 * stack size that reads as 0 or less counts every item as its own stack,
 * so space is never under-counted. */
static int32_t SlotsForStackable(const StackableTotalRecord* total)
{
    int32_t stackSize = TradeTally.Items[total->FirstSlot].StackSize;
    int32_t received = total->Received;
    int32_t size = stackSize > 0 ? stackSize : 1;
    int32_t full = received / size;
    int32_t rest = received % size;
    if (total->FreeStackRoom >= received)
        return 0;
    return rest > total->FreeStackRoom ? AddClamped(full, 1) : full;
}

/* The figures the rules read: items, bags, the distinct stackable names
 * with their room (asked of the host, once a name), and the slots needed. */
static void TallyOffer()
{
    TradeTally.TotalItemsGivenToMe = 0;
    TradeTally.TotalBagsGivenToMe = 0;
    TradeTally.TotalInventorySpaceNeeded = 0;
    TradeTally.StackableCount = 0;
    for (int t = 0; t < TraderSlotCount; t++) {
        const OfferedItemRecord* item = &TradeTally.Items[t];
        if (!item->Present)
            continue;
        TradeTally.TotalItemsGivenToMe++;
        if (item->Container)
            TradeTally.TotalBagsGivenToMe++;
        if (item->Stackable)
            AddToStackables(t);
        else
            TradeTally.TotalInventorySpaceNeeded++;
    }
    char work[TextBufferSize];
    for (int k = 0; k < TradeTally.StackableCount; k++) {
        StackableTotalRecord* total = &TradeTally.Stackables[k];
        if (ExpandStackRoomQuery(work, TradeTally.Items[total->FirstSlot].Name))
            total->FreeStackRoom = ReadNumber(work);
        TradeTally.TotalInventorySpaceNeeded =
            AddClamped(TradeTally.TotalInventorySpaceNeeded, SlotsForStackable(total));
    }
}

/* ---------------------------------------------------------------- the rules */

static const RuleVerdict NoObjection = {RespondAccept, nullptr, nullptr, 0, nullptr};

/* A trader who is not on the list while AutoAcceptEveryone is off is
 * cancelled or left to the player, whatever the offer. */
static RuleVerdict AlwaysTradeGate()
{
    if (TradeOptions.AutoAcceptEveryone || IsOnTradeList(TradeState.TraderName))
        return NoObjection;
    static const char Reason[] = "Not accepting all trades and person not on always accept list.";
    if (TradeOptions.AutoReject)
        return RuleVerdict{RespondCancel, Reason, "I'm not interested in anything you have", 0, nullptr};
    return RuleVerdict{RespondPopup, Reason, nullptr, 0, nullptr};
}

/* Only platinum, unless AllowGoldandLowerDump is on. */
static RuleVerdict CoinRule()
{
    if (!TradeOptions.AllowGoldandLowerDump &&
        (TradeTally.CoinsGivenToMe[CoinGold] > 0 || TradeTally.CoinsGivenToMe[CoinSilver] > 0 ||
         TradeTally.CoinsGivenToMe[CoinCopper] > 0))
        return RuleVerdict{RespondCancel, "Given money other than plat while I'm not accepting that.",
                           "Keep your chump change -- I only accept plat!", 0, nullptr};
    return NoObjection;
}

/* Each container needs an empty top-level slot. */
static RuleVerdict BagRule()
{
    int32_t bagRoom = TradeTally.TopLevelSlotsAvailable;
    if (TradeTally.TotalBagsGivenToMe <= bagRoom)
        return NoObjection;
    static const char Reason[] = "Given more bags than I have top level inventory room for";
    if (bagRoom <= 0)
        return RuleVerdict{RespondCancel, Reason, "I don't have any room for bags", 0, nullptr};
    if (bagRoom == 1)
        return RuleVerdict{RespondCancel, Reason, "I only have room for ", bagRoom, " bag"};
    return RuleVerdict{RespondCancel, Reason, "I only have room for ", bagRoom, " bags"};
}

/* Every item needs a slot, but for stackable items that fit the player's
 * stacks. */
static RuleVerdict RoomRule()
{
    int32_t freeSlots = TradeTally.InventorySlotsAvailable;
    if (freeSlots >= TradeTally.TotalInventorySpaceNeeded)
        return NoObjection;
    static const char Reason[] = "Given more items than I have room for.";
    if (freeSlots <= 0)
        return RuleVerdict{RespondCancel, Reason, "I don't have any room in my inventory", 0, nullptr};
    if (freeSlots == 1)
        return RuleVerdict{RespondCancel, Reason, "I only have room for ", freeSlots, " item in my inventory"};
    return RuleVerdict{RespondCancel, Reason, "I only have room for ", freeSlots, " items in my inventory"};
}

/* The rules in the order they are tried; the first refusal decides. The
 * gate goes first: a trader Kestrin does not decide for gets the gate's
 * answer whatever the offer, so the offer's rules only speak for the
 * traders it does decide for. A new rule is a function above and a row
 * here. */
typedef RuleVerdict (*TradeRule)();
static const TradeRule TradeRules[] = {
    AlwaysTradeGate,
    CoinRule,
    BagRule,
    RoomRule,
};

RuleVerdict JudgeTalliedOffer()
{
    for (TradeRule rule : TradeRules) {
        RuleVerdict verdict = rule();
        if (verdict.Response != RespondAccept)
            return verdict;
    }
    return NoObjection;
}

/* ---------------------------------------------------------------- the decision */

/* Writes the refusal into TradeState: the tell, the command, the flags and
 * the reason, in that order. */
static void Refuse(const RuleVerdict& verdict)
{
    if (verdict.Tell != nullptr) {
        char message[128];
        if (verdict.AfterFigure != nullptr)
            snprintf(message, sizeof message, "%s%d%s", verdict.Tell, (int)verdict.TellFigure, verdict.AfterFigure);
        else
            snprintf(message, sizeof message, "%s", verdict.Tell);
        ComposeTell(message);
    } else {
        CopyText(TradeState.TellCommand, sizeof TradeState.TellCommand, " ");
    }
    if (verdict.Response == RespondPopup)
        BuildPopupCommand();
    else
        BuildCancelCommand();
    TradeState.Handled = true;
    TradeState.Rejected = true;
    CopyText(TradeState.RejectReason, sizeof TradeState.RejectReason, verdict.Reason);
}

void EvaluateTrade()
{
    ReadOffer();
    TallyOffer();
    RuleVerdict verdict = JudgeTalliedOffer();
    if (verdict.Response == RespondAccept) {
        BuildAcceptCommand();
        TradeState.Handled = true;
        return;
    }
    Refuse(verdict);
}
