/* The trader's side of the window as it stood when a trade was accepted
 * with a delay, and the per-frame look that tells whether the offer is
 * still that one before Kestrin presses the button. */
#ifndef KESTRIN_TRADE_DECIDED_OFFER_H
#define KESTRIN_TRADE_DECIDED_OFFER_H

#include "text/text.h"
#include "trade/trade_tally.h"

struct DecidedOfferRecord {
    char HisTradeReady[TextBufferSize];
    char Coins[CoinKinds][TextBufferSize];
    char ItemNames[TraderSlotCount][TextBufferSize];
    /* Only for a slot that holds an item. */
    char Stacks[TraderSlotCount][TextBufferSize];
};

extern DecidedOfferRecord DecidedOffer;

/* Reads the trader's side (ready, the four coin fields, each slot's item
 * and stack count) as it stands. */
void WatchDecidedOffer();

/* True when any of the texts read by the last WatchDecidedOffer now reads
 * otherwise. Stops at the first difference. Formats nothing: the
 * expressions are constant texts, copied. */
bool DecidedOfferChanged();

#endif
