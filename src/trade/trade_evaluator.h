/* The decision of one offered trade. */
#ifndef KESTRIN_TRADE_TRADE_EVALUATOR_H
#define KESTRIN_TRADE_TRADE_EVALUATOR_H

/* Reads the offer and the inventory into TradeTally and decides the trade
 * by the coin, bag and space rules, in that order, into TradeState. Always
 * leaves TradeState.Handled set. Runs no command. */
void EvaluateTrade();

#endif
