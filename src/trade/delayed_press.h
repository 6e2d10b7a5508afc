/* A decision whose button waits on AutoDelay. Kestrin keeps the delay
 * itself and presses the button only in the window it decided, as it was
 * decided, and only while the options and the list as they are then would
 * still give it: nothing is left with the host that could land on another
 * window, on a changed offer or on a decision the player has taken back. */
#ifndef KESTRIN_TRADE_DELAYED_PRESS_H
#define KESTRIN_TRADE_DELAYED_PRESS_H

#include <stdint.h>

struct DelayedPressRecord {
    bool Waiting;
    /* The Trade button (the decided offer watched); otherwise Cancel. */
    bool Accept;
    /* On MonotonicMilliseconds' clock. */
    uint64_t Deadline;
};

extern DelayedPressRecord DelayedPress;

/* What one frame of the delay found; the watcher carries it out. */
enum DelayedPressOutcome {
    PressWaits,          /* nothing to do yet */
    PressDue,            /* press TradeState.ResponseCommand now */
    PressOwnSideChanged, /* an accept, the player's own side no longer empty */
    PressOfferChanged,   /* an accept, the trader's side no longer the decided one */
    PressTraderGone,     /* the window holds another trader: press nothing there */
    PressTakenBack,      /* the options or the list would no longer give it */
};

/* Starts the delay of TradeState.ResponseCommand, AutoDelay tenths of a
 * second from now; an accept (Rejected clear) also starts watching the
 * trader's side as it stands. Reads the clock once. */
void StartDelayedPress();

/* One in-game frame of the delay, the window seen open. Checks, in order:
 * the window holds the trader decided; for an accept, the player's own
 * side is empty and the trader's side is the decided offer; on the first
 * frame at or past the deadline, one settings look (*lookedAtSettings set,
 * so that the frame makes no second one); the decision still holds under
 * the options and the list in memory (the rules walked over the tallied
 * offer: an accept must still be an accept, a cancel still a cancel). Any
 * outcome but PressWaits ends the wait. Expands at most the window's
 * watched texts, composes nothing, allocates nothing, reads the clock at
 * most once, touches no file but for the deadline's look. */
DelayedPressOutcome RunDelayedPress(bool* lookedAtSettings);

/* Drops a waiting press: the window closed, the game left the world, or
 * the plug-in stops. Nothing is pressed. */
void ForgetDelayedPress();

#endif
