/*
 * The always-trade list as the player uses it: the test the watcher makes
 * for each trade, and the list, add and remove of /autotrade. Every change
 * runs in the settings session (settings_session.h), which lies below:
 * it is saved, then the whole file is loaded again, and a change is told
 * as made only when the file, read back, holds it.
 */
#ifndef KESTRIN_SETTINGS_TRADE_LIST_OPERATIONS_H
#define KESTRIN_SETTINGS_TRADE_LIST_OPERATIONS_H

/* True when an entry equals name, ASCII case aside. */
bool IsOnTradeList(const char* name);
void ListTradeNames();
void AddTradeName(const char* text);
void RemoveTradeName(const char* name);

#endif
