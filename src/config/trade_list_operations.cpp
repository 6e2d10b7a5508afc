#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/always_trade_list.h"
#include "config/settings_file.h"
#include "config/settings_session.h"
#include "config/trade_options.h"
#include "host/tivmain.h"
#include "text/chat_line.h"
#include "text/text.h"

bool IsOnTradeList(const char* name)
{
    for (int i = 0; i < TradeNameCount(); i++)
        if (EqualIgnoringCase(TradeNameAt(i), name))
            return true;
    return false;
}

void ListTradeNames()
{
    int n = TradeNameCount();
    WriteChatLine("\amThere %s <\ao%d\am> %s in your list of people to always trade with:",
                  n == 1 ? "is" : "are", n, n == 1 ? "name" : "names");
    for (int i = 0; i < n; i++)
        WriteChatLine("\aw-- '\at%s\aw'", TradeNameAt(i));
}

static void AddToCurrentList(const char* text)
{
    if (text[0] == '\0')
        return;
    /* A line break would split the entry into extra lines of the file. */
    if (strchr(text, '\r') || strchr(text, '\n')) {
        WriteChatLine("Name \ay< %s >\ax holds a line break, not adding it.", text);
        return;
    }
    if (IsOnTradeList(text)) {
        WriteChatLine("Name \ay< %s >\ax already exists in your list, not adding it again.", text);
        return;
    }
    if (TradeNameCount() >= MaxTradeNames) {
        WriteChatLine("You can only have \ay%d\ax names in your allow list, and you are at max.  \ay< %s >\ax not added.",
                      (int)MaxTradeNames, text);
        return;
    }
    WriteChatLine("Adding \ay< %s >\ax to list of people you'll always trade with", text);
    AppendTradeName(text);
    SaveTradeList();
    LoadSettings();
}

static void RemoveFromCurrentList(const char* name)
{
    bool removed = false;
    int i = 0;
    while (i < TradeNameCount()) {
        if (EqualIgnoringCase(TradeNameAt(i), name)) {
            EraseTradeName(i);
            if (!removed)
                WriteChatLine("Removed \ay< %s >\ax from list of people you'll always trade with.", name);
            removed = true;
        } else {
            i++;
        }
    }
    if (!removed) {
        WriteChatLine("< %s > not found on list of names of people you'll always trade with.", name);
        return;
    }
    SaveTradeList();
    LoadSettings();
}

/* The Names section is rewritten in one call with the whole key list, so
 * the file goes from the old list to the new one in one rewrite: a write
 * that fails leaves the old list whole instead of a cleared section with
 * some of the names. The file that results is the one that clearing the
 * section and writing Name0 to Name(n-1) one by one would give; that is
 * still the way when no memory can be had for the list. */
void SaveTradeList()
{
    int n = TradeNameCount();
    size_t size = 2;
    for (int i = 0; i < n; i++)
        size += strlen(TradeNameAt(i)) + 16;
    char* keyList = (char*)malloc(size);
    if (!keyList) {
        SettingsClearSection("Names");
        for (int i = 0; i < n; i++) {
            char key[16];
            snprintf(key, sizeof key, NAME_KEY_FORMAT, i);
            SettingsWriteString("Names", key, TradeNameAt(i));
        }
        return;
    }
    size_t used = 0;
    for (int i = 0; i < n; i++) {
        int written = snprintf(keyList + used, size - used, NAME_KEY_FORMAT "=%s", i, TradeNameAt(i));
        if (written < 0 || (size_t)written >= size - used)
            break;
        used += (size_t)written + 1;
    }
    keyList[used] = '\0';
    if (used == 0)
        keyList[1] = '\0';
    SettingsWriteSection("Names", keyList);
    free(keyList);
}

/* A change applies to the file's current list: another client, or a hand
 * edit, may have changed it since this client's last load. The whole
 * change runs as one piece of settings work, so no other client writes
 * between the load and the save. A file that cannot be read gets no
 * change at all. */
void AddTradeName(const char* text)
{
    BeginSettingsWork();
    if (BringSettingsUpToDate())
        AddToCurrentList(text);
    EndSettingsWork();
}

void RemoveTradeName(const char* name)
{
    BeginSettingsWork();
    if (BringSettingsUpToDate())
        RemoveFromCurrentList(name);
    EndSettingsWork();
}
