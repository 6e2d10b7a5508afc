/* The per-frame look at the trade window. */
#ifndef KESTRIN_TRADE_TRADE_WATCHER_H
#define KESTRIN_TRADE_TRADE_WATCHER_H

/* One in-game frame: decides a ready trade once per trade window by the
 * rules (the always-trade gate among them), hands the command lines to the
 * host (a press that waits on AutoDelay later, by Kestrin itself: see
 * delayed_press.h) and prints the report. A waiting press that the options
 * or the list no longer give is dropped and the window decided again in
 * the same frame. Allocates nothing and touches no file but for one look
 * at the settings file on a deciding frame and on the frame of a delay's
 * deadline. */
void RunTradeWatcher();

#endif
