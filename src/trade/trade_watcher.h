/* The per-frame look at the trade window. */
#ifndef KESTRIN_TRADE_TRADE_WATCHER_H
#define KESTRIN_TRADE_TRADE_WATCHER_H

/* One in-game frame: decides a ready trade once per trade window, lets the
 * always-trade list overrule the decision, hands the command lines to the
 * host (a press that waits on AutoDelay later, by Kestrin itself: see
 * delayed_press.h) and prints the report. Allocates nothing and touches no
 * file but for the deciding frame's look at the settings file. */
void RunTradeWatcher();

#endif
