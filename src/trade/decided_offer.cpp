/*
 * Records the trader's side as expanded text, then reads the same expressions again and compares
 * the two readings with strcmp. WatchDecidedOffer must run first, since DecidedOfferChanged
 * measures against whatever the record last received.
 */
#include "trade/decided_offer.h"

#include <string.h>

#include "host/tivmain.h"
#include "trade/trade_expressions.h"
#include "trade/trade_state.h"

DecidedOfferRecord DecidedOffer;

static const char HisTradeReadyExpression[] = HIS_TRADE_READY_EXPRESSION;

/* The name is read with the evaluator's own test, so an empty slot here is
 * exactly a slot the evaluator counted as empty. */
static bool ReadItem(char* buffer, int index)
{
    // IsTrueOrNull gets the raw expression, with no ParseMacroData before it; the buffer is later
    // compared as that call leaves it.
    memcpy(buffer, TraderSlotExpressions[index][SlotItem], ConstantExpressionSize);
    return !IsTrueOrNull(buffer);
}

void WatchDecidedOffer()
{
    memcpy(DecidedOffer.HisTradeReady, HisTradeReadyExpression, sizeof HisTradeReadyExpression);
    ParseMacroData(DecidedOffer.HisTradeReady);
    for (int i = 0; i < CoinKinds; i++)
        ExpandConstantExpression(DecidedOffer.Coins[i], HisMoneyExpressions[i]);
    for (int t = 0; t < TraderSlotCount; t++) {
        DecidedOffer.Stacks[t][0] = '\0';
        if (ReadItem(DecidedOffer.ItemNames[t], t))
            ExpandConstantExpression(DecidedOffer.Stacks[t], TraderSlotExpressions[t][SlotStack]);
    }
}

bool DecidedOfferChanged()
{
    char now[TextBufferSize];
    memcpy(now, HisTradeReadyExpression, sizeof HisTradeReadyExpression);
    ParseMacroData(now);
    if (strcmp(now, DecidedOffer.HisTradeReady) != 0)
        return true;
    // Compared as text, not through ReadNumber, which would clamp 3000000000 and 4000000000 to the
    // same figure.
    for (int i = 0; i < CoinKinds; i++) {
        ExpandConstantExpression(now, HisMoneyExpressions[i]);
        if (strcmp(now, DecidedOffer.Coins[i]) != 0)
            return true;
    }
    for (int t = 0; t < TraderSlotCount; t++) {
        bool occupied = ReadItem(now, t);
        if (strcmp(now, DecidedOffer.ItemNames[t]) != 0)
            return true;
        // The names matched, so this slot was empty in the record too and has no stack to compare.
        if (!occupied)
            continue;
        ExpandConstantExpression(now, TraderSlotExpressions[t][SlotStack]);
        if (strcmp(now, DecidedOffer.Stacks[t]) != 0)
            return true;
    }
    return false;
}
