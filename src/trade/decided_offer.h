/* The trader's side of the window as it stood when a trade was accepted
 * with a delay, and the per-frame look that cancels the trade when the
 * offer is not that one any more before the host presses the button. */
#ifndef KESTRIN_TRADE_DECIDED_OFFER_H
#define KESTRIN_TRADE_DECIDED_OFFER_H

#include "text/text.h"
#include "trade/trade_tally.h"

struct DecidedOfferRecord {
    /* A deferred accept is waiting for the host: the offer is watched. */
    bool Watched;
    char HisTradeReady[TextBufferSize];
    char Coins[CoinKinds][TextBufferSize];
    char ItemNames[TraderSlotCount][TextBufferSize];
    /* Only for a slot that holds an item. */
    char Stacks[TraderSlotCount][TextBufferSize];
};

extern DecidedOfferRecord DecidedOffer;

/* Reads the trader's side (ready, the four coin fields, each slot's item
 * and stack count) as it stands and starts watching it. */
void WatchDecidedOffer();

/* Stops watching; the offer may change freely from now on. */
void ForgetDecidedOffer();

/* True when any of the watched texts now reads otherwise. Stops at the first
 * difference; expands nothing when the offer is not watched. */
bool DecidedOfferChanged();

#endif
