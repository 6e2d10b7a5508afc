/* The always-trade list: the characters whose trades are handled while
 * AutoAcceptEveryone is off. */
#ifndef KESTRIN_SETTINGS_ALWAYS_TRADE_LIST_H
#define KESTRIN_SETTINGS_ALWAYS_TRADE_LIST_H

enum { MaxTradeNames = 100 };

/* The key of list entry i in the Names section: Name0 to Name99. */
#define NAME_KEY_PREFIX "Name"

/* Storage. Entries are owned copies, in order; at most MaxTradeNames.
 * They change only by a load: a change is made in the file and read back
 * (trade_list_operations.cpp). */
void ClearTradeList();
int TradeNameCount();
const char* TradeNameAt(int index);

/* The names of a load in progress, put in force only when the whole file
 * was read: a failed read leaves the list as it was. */
void ClearLoadedNames();
/* False when no memory could be had for the copy. */
bool AppendLoadedName(const char* name);
/* The loaded names become the list; the old entries are released. */
void KeepLoadedNames();

/* The list as the key list of its Names section ("Name0=...", each
 * ended by a NUL, the list by another): the entries in order without
 * those equal to removed (NULL: none), with added (NULL: none) at the end,
 * numbered from 0 with no gap. A new buffer the caller frees; NULL
 * without memory. */
char* NamesKeyList(const char* added, const char* removed);

#endif
