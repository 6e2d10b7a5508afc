/* The data expressions of the trader's side of the trade window that more
 * than one part reads: the evaluator decides on them, the watcher waits
 * for the Trade button and the trader, and a delayed press compares
 * them with what was decided. One spelling each, so that all read the same. */
#ifndef KESTRIN_TRADE_TRADE_EXPRESSIONS_H
#define KESTRIN_TRADE_TRADE_EXPRESSIONS_H

/* Coin kind 0 to 3: platinum, gold, silver, copper. */
#define HIS_MONEY_EXPRESSION "${Window[Tradewnd].Child[TRDW_HisMoney%i].Text}"
/* Trade slot 9 to 16: the item's name, "NULL" for an empty slot. */
#define TRADE_SLOT_ITEM_EXPRESSION "${InvSlot[trade%i].Item}"
/* Trade slot 9 to 16: the number of items in the slot. */
#define TRADE_SLOT_STACK_EXPRESSION "${InvSlot[trade%i].Item.Stack}"
/* "TRUE" once the trader has pressed Trade. */
#define HIS_TRADE_READY_EXPRESSION "${Window[Tradewnd].HisTradeReady}"
/* The trader's name as the window shows it. */
#define TRADER_NAME_EXPRESSION "${Window[Tradewnd].Child[TRDW_HisName].Text}"

#endif
