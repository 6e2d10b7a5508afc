/* A decision whose button waits on AutoDelay. Kestrin keeps the delay
 * itself and presses the button only in the window it decided, as it was
 * decided: nothing is left with the host that could land on another
 * window or on a changed offer. */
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

/* Starts the delay of TradeState.ResponseCommand, AutoDelay tenths of a
 * second from now; an accept (Rejected clear) also starts watching the
 * trader's side as it stands. Reads the clock once. */
void StartDelayedPress();

/* One in-game frame of the delay, the window seen open. The press waits
 * while the window holds the trader decided and, for an accept, the
 * player's own side is empty and the trader's side is the decided offer;
 * on the first frame at or past the deadline it is handed to the host,
 * the same line as an immediate press. An accept that fails a check is
 * cancelled at once and told in one chat line; a window with another
 * trader in it gets nothing pressed. Composes nothing, allocates nothing,
 * reads the clock at most once. */
void RunDelayedPress();

/* Drops a waiting press: the window closed, the game left the world, or
 * the plug-in stops. Nothing is pressed. */
void ForgetDelayedPress();

#endif
