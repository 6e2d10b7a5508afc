/* The per-frame look at the trade window. */
#ifndef KESTRIN_TRADE_TRADE_WATCHER_H
#define KESTRIN_TRADE_TRADE_WATCHER_H

/* One in-game frame: decides a ready trade once per trade window, lets the
 * always-trade list overrule the decision, hands the command lines to the
 * host and prints the report; while an accept waits on its delay, cancels
 * the trade at once when the trader's side changes. Allocates nothing and
 * touches no file. */
void RunTradeWatcher();

#endif
