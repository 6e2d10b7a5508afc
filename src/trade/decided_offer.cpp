/*
 * Keeps a snapshot of the trader's side as expanded text and later compares fresh expansions with
 * it. WatchDecidedOffer must run first: it fills both the expression arrays and the DecidedOffer
 * record that DecidedOfferChanged reads. Both expand the same expressions, so a difference comes
 * from the host's answer and not from the wording of the query.
 */
#include "trade/decided_offer.h"

#include <stdio.h>
#include <string.h>

#include "host/tivmain.h"
#include "trade/trade_expressions.h"
#include "trade/trade_state.h"

DecidedOfferRecord DecidedOffer;

enum { FirstTraderSlot = 9, ExpressionSize = 64 };

static const char HisTradeReadyExpression[] = HIS_TRADE_READY_EXPRESSION;

/* The expressions of the watched texts, composed once at the decision so
 * that a frame of the delay only copies them. */
static char CoinExpressions[CoinKinds][ExpressionSize];
static char ItemExpressions[TraderSlotCount][ExpressionSize];
static char StackExpressions[TraderSlotCount][ExpressionSize];

static void ComposeExpressions()
{
    for (int i = 0; i < CoinKinds; i++)
        snprintf(CoinExpressions[i], ExpressionSize, HIS_MONEY_EXPRESSION, i);
    for (int t = 0; t < TraderSlotCount; t++) {
        // Index 0 asks for trade9, index 1 for trade10, and so on.
        snprintf(ItemExpressions[t], ExpressionSize, TRADE_SLOT_ITEM_EXPRESSION, FirstTraderSlot + t);
        snprintf(StackExpressions[t], ExpressionSize, TRADE_SLOT_STACK_EXPRESSION, FirstTraderSlot + t);
    }
}

static void Expand(char* buffer, const char* expression)
{
    // Copies the whole 64-byte row, NUL included, so buffer must hold at least that much; the
    // expansion then replaces the expression in place.
    memcpy(buffer, expression, ExpressionSize);
    ParseMacroData(buffer);
}

/* The name is read with the evaluator's own test, so an empty slot here is
 * exactly a slot the evaluator counted as empty. */
static bool ReadItem(char* buffer, int index)
{
    memcpy(buffer, ItemExpressions[index], ExpressionSize);
    return !IsTrueOrNull(buffer);
}

void WatchDecidedOffer()
{
    ComposeExpressions();
    memcpy(DecidedOffer.HisTradeReady, HisTradeReadyExpression, sizeof HisTradeReadyExpression);
    ParseMacroData(DecidedOffer.HisTradeReady);
    for (int i = 0; i < CoinKinds; i++)
        Expand(DecidedOffer.Coins[i], CoinExpressions[i]);
    for (int t = 0; t < TraderSlotCount; t++) {
        // The record is reused, so an empty slot must not keep the count of an earlier trade.
        DecidedOffer.Stacks[t][0] = '\0';
        if (ReadItem(DecidedOffer.ItemNames[t], t))
            Expand(DecidedOffer.Stacks[t], StackExpressions[t]);
    }
}

bool DecidedOfferChanged()
{
    char now[TextBufferSize];
    memcpy(now, HisTradeReadyExpression, sizeof HisTradeReadyExpression);
    ParseMacroData(now);
    if (strcmp(now, DecidedOffer.HisTradeReady) != 0)
        return true;
    for (int i = 0; i < CoinKinds; i++) {
        Expand(now, CoinExpressions[i]);
        if (strcmp(now, DecidedOffer.Coins[i]) != 0)
            return true;
    }
    for (int t = 0; t < TraderSlotCount; t++) {
        bool occupied = ReadItem(now, t);
        // A slot emptied, filled or given another item name shows here, so past this test occupied
        // holds for the snapshot too and its stack text can be compared.
        if (strcmp(now, DecidedOffer.ItemNames[t]) != 0)
            return true;
        if (!occupied)
            continue;
        Expand(now, StackExpressions[t]);
        if (strcmp(now, DecidedOffer.Stacks[t]) != 0)
            return true;
    }
    return false;
}
