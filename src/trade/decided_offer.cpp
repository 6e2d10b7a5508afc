#include "trade/decided_offer.h"

#include <stdio.h>
#include <string.h>

#include "host/tivmain.h"
#include "trade/trade_expressions.h"
#include "trade/trade_state.h"

DecidedOfferRecord DecidedOffer;

enum { FirstTraderSlot = 9 };

static const char HisTradeReadyExpression[] = HIS_TRADE_READY_EXPRESSION;

static void ExpandCoin(char* buffer, int kind)
{
    snprintf(buffer, TextBufferSize, HIS_MONEY_EXPRESSION, kind);
    ParseMacroData(buffer);
}

/* The name is read with the evaluator's own test, so an empty slot here is
 * exactly a slot the evaluator counted as empty. */
static bool ReadItem(char* buffer, int index)
{
    snprintf(buffer, TextBufferSize, TRADE_SLOT_ITEM_EXPRESSION, FirstTraderSlot + index);
    return !IsTrueOrNull(buffer);
}

static void ExpandStack(char* buffer, int index)
{
    snprintf(buffer, TextBufferSize, TRADE_SLOT_STACK_EXPRESSION, FirstTraderSlot + index);
    ParseMacroData(buffer);
}

void WatchDecidedOffer()
{
    memcpy(DecidedOffer.HisTradeReady, HisTradeReadyExpression, sizeof HisTradeReadyExpression);
    ParseMacroData(DecidedOffer.HisTradeReady);
    for (int i = 0; i < CoinKinds; i++)
        ExpandCoin(DecidedOffer.Coins[i], i);
    for (int t = 0; t < TraderSlotCount; t++) {
        DecidedOffer.Stacks[t][0] = '\0';
        if (ReadItem(DecidedOffer.ItemNames[t], t))
            ExpandStack(DecidedOffer.Stacks[t], t);
    }
    DecidedOffer.Watched = true;
}

void ForgetDecidedOffer()
{
    DecidedOffer.Watched = false;
}

bool DecidedOfferChanged()
{
    if (!DecidedOffer.Watched)
        return false;
    char now[TextBufferSize];
    memcpy(now, HisTradeReadyExpression, sizeof HisTradeReadyExpression);
    ParseMacroData(now);
    if (strcmp(now, DecidedOffer.HisTradeReady) != 0)
        return true;
    for (int i = 0; i < CoinKinds; i++) {
        ExpandCoin(now, i);
        if (strcmp(now, DecidedOffer.Coins[i]) != 0)
            return true;
    }
    for (int t = 0; t < TraderSlotCount; t++) {
        bool occupied = ReadItem(now, t);
        if (strcmp(now, DecidedOffer.ItemNames[t]) != 0)
            return true;
        if (!occupied)
            continue;
        ExpandStack(now, t);
        if (strcmp(now, DecidedOffer.Stacks[t]) != 0)
            return true;
    }
    return false;
}
