/* The chat report of a handled trade. */
#ifndef KESTRIN_TRADE_TRADE_REPORT_H
#define KESTRIN_TRADE_TRADE_REPORT_H

/* Prints what was seen and decided for the trade just handled, from
 * TradeTally and TradeState as the decision left them. */
void PrintTradeInformation();

#endif
