#include "settings/always_trade_list.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "text/text.h"

/* The one part of the plug-in that owns heap memory: names can be up to
 * 2047 bytes, so fixed slots would cost 200 KB for a list that is mostly a
 * handful of short names. */
static char* AlwaysTradeList[MaxTradeNames];
static int AlwaysTradeCount;

/* Frees the first *count names and leaves the list empty. */
static void FreeNames(char** names, int* count)
{
    for (int i = 0; i < *count; i++) {
        free(names[i]);
        names[i] = NULL;
    }
    *count = 0;
}

void ClearTradeList()
{
    FreeNames(AlwaysTradeList, &AlwaysTradeCount);
}

int TradeNameCount()
{
    return AlwaysTradeCount;
}

const char* TradeNameAt(int index)
{
    if (index < 0 || index >= AlwaysTradeCount)
        return "";
    return AlwaysTradeList[index];
}

/* The names of a load in progress. A name the list in force holds at the
 * same place is not copied again: the load borrows that entry, and only
 * the entries it did not borrow are released when it is put in force. */
static char* LoadedNames[MaxTradeNames];
static bool LoadedBorrowed[MaxTradeNames];
static int LoadedCount;

void ClearLoadedNames()
{
    for (int i = 0; i < LoadedCount; i++) {
        if (!LoadedBorrowed[i])
            free(LoadedNames[i]);
        LoadedNames[i] = NULL;
        LoadedBorrowed[i] = false;
    }
    LoadedCount = 0;
}

bool AppendLoadedName(const char* name)
{
    if (LoadedCount >= MaxTradeNames)
        return true;
    int at = LoadedCount;
    if (at < AlwaysTradeCount && strcmp(AlwaysTradeList[at], name) == 0) {
        LoadedNames[at] = AlwaysTradeList[at];
        LoadedBorrowed[at] = true;
        LoadedCount++;
        return true;
    }
    size_t n = strlen(name);
    char* copy = (char*)malloc(n + 1);
    if (!copy)
        return false;
    memcpy(copy, name, n + 1);
    LoadedNames[LoadedCount++] = copy;
    return true;
}

void KeepLoadedNames()
{
    for (int i = 0; i < AlwaysTradeCount; i++)
        if (!(i < LoadedCount && LoadedBorrowed[i]))
            free(AlwaysTradeList[i]);
    memcpy(AlwaysTradeList, LoadedNames, sizeof AlwaysTradeList);
    AlwaysTradeCount = LoadedCount;
    memset(LoadedNames, 0, sizeof LoadedNames);
    memset(LoadedBorrowed, 0, sizeof LoadedBorrowed);
    LoadedCount = 0;
}

char* NamesKeyList(const char* added, const char* removed)
{
    int n = TradeNameCount();
    size_t size = 2 + (added ? strlen(added) + 16 : 0);
    for (int i = 0; i < n; i++)
        size += strlen(TradeNameAt(i)) + 16;
    char* keyList = (char*)malloc(size);
    if (!keyList)
        return NULL;
    size_t used = 0;
    int key = 0;
    for (int i = 0; i <= n; i++) {
        const char* name = i < n ? TradeNameAt(i) : added;
        if (!name || (i < n && removed && EqualIgnoringCase(name, removed)))
            continue;
        int written = snprintf(keyList + used, size - used, NAME_KEY_FORMAT "=%s", key++, name);
        if (written < 0 || (size_t)written >= size - used)
            break;
        used += (size_t)written + 1;
    }
    keyList[used] = '\0';
    if (used == 0)
        keyList[1] = '\0';
    return keyList;
}
