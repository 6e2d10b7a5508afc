/* The trader's side of the window as it stood when a trade was accepted
 * with a delay, and the per-frame look that tells whether the offer is
 * still that one before Kestrin presses the button. */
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

/* Composes the expressions of the trader's side once, reads it (ready, the
 * four coin fields, each slot's item and stack count) as it stands and
 * starts watching it. */
void WatchDecidedOffer();

/* Stops watching; the offer may change freely from now on. */
void ForgetDecidedOffer();

/* True when any of the watched texts now reads otherwise. Stops at the first
 * difference; expands nothing when the offer is not watched. Formats
 * nothing: the expressions composed by WatchDecidedOffer are copied. */
bool DecidedOfferChanged();

#endif
