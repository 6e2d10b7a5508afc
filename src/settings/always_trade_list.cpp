#include "settings/always_trade_list.h"

#include <stdlib.h>
#include <string.h>

#include "settings/option_table.h"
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

/* Writes "Name<key>=<name>" and its NUL at list + *used and counts them
 * in *used; false, nothing counted, when they do not fit in size (the end
 * NUL of the list must fit after them too). By hand, not with snprintf:
 * every change of the list writes every name, and snprintf costs about a
 * thousand instructions a name. */
static bool AppendNameKey(char* list, size_t size, size_t* used, int key, const char* name)
{
    char digits[OptionTextSize];
    NumberText(digits, sizeof digits, key);
    const size_t prefix = sizeof NAME_KEY_PREFIX - 1, count = strlen(digits), nameLength = strlen(name);
    size_t length = prefix + count + 1 + nameLength;
    if (length >= size - *used)
        return false;
    char* at = list + *used;
    memcpy(at, NAME_KEY_PREFIX, prefix);
    memcpy(at + prefix, digits, count);
    at[prefix + count] = '=';
    memcpy(at + prefix + count + 1, name, nameLength + 1);
    *used += length + 1;
    return true;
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
        if (!AppendNameKey(keyList, size, &used, key++, name))
            break;
    }
    keyList[used] = '\0';
    if (used == 0)
        keyList[1] = '\0';
    return keyList;
}
