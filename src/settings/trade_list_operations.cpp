/*
 * The always-trade list as the player changes it: adding, removing,
 * listing, saving the Names section. Each change runs in the settings
 * session, and what it confirms is what the file holds when read back.
 */
#include "settings/trade_list_operations.h"

#include <stdlib.h>
#include <string.h>

#include "settings/always_trade_list.h"
#include "settings/settings_file.h"
#include "settings/settings_session.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "text/chat_line.h"
#include "text/profile_value.h"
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

/* The Names section is rewritten in one call with the whole key list, so
 * the file goes from the old list to the new one in one rewrite. Memory
 * itself is not changed: it takes the new list only from the file, when
 * the file has it. False when no memory could be had for the key list,
 * and then nothing is written. */
static bool WriteNames(const char* added, const char* removed)
{
    char* keyList = NamesKeyList(added, removed);
    if (!keyList)
        return false;
    SettingsWriteSection("Names", keyList);
    free(keyList);
    return true;
}

/* Only blanks: the file keeps no blanks around a value, so such a name
 * would be stored as an empty key, which no load takes. */
static bool OnlyBlanks(const char* text)
{
    for (; *text; text++)
        if (*text != ' ' && *text != '\t')
            return false;
    return true;
}

/* text is what goes into the file; name is what a load reads back from it,
 * which is what the duplicate check and the confirmation use. */
static void AddToCurrentList(const char* text, const char* name)
{
    if (IsOnTradeList(name)) {
        WriteChatLine("Name \ay< %s >\ax already exists in your list, not adding it again.", name);
        return;
    }
    if (TradeNameCount() >= MaxTradeNames) {
        WriteChatLine("You can only have \ay%d\ax names in your allow list, and you are at max.  \ay< %s >\ax not added.",
                      (int)MaxTradeNames, name);
        return;
    }
    int before = TradeNameCount();
    StartChangeWrites(ChangedList);
    bool written = WriteNames(text, NULL);
    FinishChangeWrites();
    if (written && TradeNameCount() == before + 1)
        WriteChatLine("Adding \ay< %s >\ax to list of people you'll always trade with", name);
    else
        TellNotSaved();
}

static void RemoveFromCurrentList(const char* name)
{
    if (!IsOnTradeList(name)) {
        WriteChatLine("< %s > not found on list of names of people you'll always trade with.", name);
        return;
    }
    StartChangeWrites(ChangedList);
    bool written = WriteNames(NULL, name);
    FinishChangeWrites();
    if (written && !IsOnTradeList(name))
        WriteChatLine("Removed \ay< %s >\ax from list of people you'll always trade with.", name);
    else
        TellNotSaved();
}

/* A change applies to the file's current list: another client, or a hand
 * edit, may have changed it since this client's last load. The whole
 * change runs as one piece of settings work, so no other client writes
 * between the load and the save. A file that cannot be read, or is held
 * by another client, gets no change at all. */
void AddTradeName(const char* text)
{
    if (text[0] == '\0')
        return;
    /* A line break would split the entry into extra lines of the file. */
    if (strchr(text, '\r') || strchr(text, '\n')) {
        WriteChatLine("Name \ay< %s >\ax holds a line break, not adding it.", text);
        return;
    }
    /* What a load reads back: the file keeps no blanks around a value, and
     * the read drops one pair of quotes around it ("Jade Ring" reads back
     * as Jade Ring, so it is that name, told so, and found as it). */
    const char* start = text;
    const char* end = text + strlen(text);
    TrimProfileSpace(&start, &end);
    char stored[TextBufferSize];
    size_t length = (size_t)(end - start) < sizeof stored ? (size_t)(end - start) : sizeof stored - 1;
    memcpy(stored, start, length);
    stored[length] = '\0';
    char name[TextBufferSize];
    CopyProfileValue(stored, NULL, name, sizeof name);
    if (OnlyBlanks(text) || OnlyBlanks(name)) {
        WriteChatLine("Name \ay< %s >\ax is only blanks, not adding it.", text);
        return;
    }
    if (!BeginSettingsChange())
        return;
    AddToCurrentList(text, name);
    EndSettingsChange();
}

void RemoveTradeName(const char* name)
{
    if (!BeginSettingsChange())
        return;
    RemoveFromCurrentList(name);
    EndSettingsChange();
}
