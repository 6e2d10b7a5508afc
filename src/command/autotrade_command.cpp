#include "command/autotrade_command.h"

#include <stdio.h>

#include "command/status_display.h"
#include "settings/always_trade_list.h"
#include "settings/load_settings.h"
#include "settings/option_table.h"
#include "settings/settings_file.h"
#include "settings/settings_session.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "identity/plugin_identity.h"
#include "text/chat_line.h"
#include "text/text.h"

/* Stores one key of Settings as one change of the file and loads it back:
 * memory then holds what the file holds. */
static void StoreSetting(const char* key, const char* value)
{
    StartChangeWrites();
    SettingsWriteString("Settings", key, value);
    FinishChangeWrites();
}

/* Sets the flag, or with invert flips what the file holds now (read again
 * when another client changed it), so two clients' toggles are two flips.
 * Told as done only when the file, read back, holds it. */
static void ChangeFlag(const FlagOption* flag, bool invert, bool set)
{
    if (!BeginSettingsChange())
        return;
    bool want = invert ? !(TradeOptions.*flag->Field) : set;
    StoreSetting(flag->Key, FlagText(want));
    if (TradeOptions.*flag->Field == want)
        WriteChatLine("%s is now: %s", flag->Key, StateWord(want));
    else
        TellNotSaved();
    EndSettingsChange();
}

/* Changes the flag whose sub-command the whole text is, in the table's
 * order; false when it names none. */
static bool ChangeFlagNamedBy(const char* args)
{
    for (int i = 0; i < FlagOptionCount; i++) {
        const FlagOption* flag = &FlagOptions[i];
        if (flag->Change == FlagSetByOnOff) {
            bool on = EqualIgnoringCase(args, "TRUE") || EqualIgnoringCase(args, "ON");
            bool off = EqualIgnoringCase(args, "FALSE") || EqualIgnoringCase(args, "OFF");
            if (on || off) {
                ChangeFlag(flag, false, on);
                return true;
            }
        } else if (EqualIgnoringCase(args, flag->Word)) {
            ChangeFlag(flag, true, false);
            return true;
        }
    }
    return false;
}

static void SetDelay(const char* args)
{
    char word[TextBufferSize];
    word[0] = '\0';
    GetArg(word, args, 2, 0, 0, 0, 0, 0);
    int32_t delay = ReadNumber(word);
    if (delay < 0 || delay > MaxAutoDelay) {
        WriteChatLine("Kestrin::Delay argument out of limits (0-%d).", (int)MaxAutoDelay);
        LoadSettings();
        return;
    }
    if (!BeginSettingsChange())
        return;
    char digits[16];
    snprintf(digits, sizeof digits, "%d", (int)delay);
    StoreSetting("AutoDelay", digits);
    if (TradeOptions.AutoDelay != delay)
        TellNotSaved();
    else if (delay == 0)
        WriteChatLine("Kestrin::Delay is now disabled.");
    else
        WriteChatLine("Kestrin::Delay is set to %d (%.2f secs).", (int)delay, delay / 10.0);
    EndSettingsChange();
}

static void Remove(const char* args)
{
    char word[TextBufferSize];
    word[0] = '\0';
    GetArg(word, args, 2, 0, 0, 0, 0, 0);
    if (word[0] == '\0') {
        WriteChatLine("No name given to remove from list.");
        return;
    }
    RemoveTradeName(word);
}

void AutoTradeCommand(void* player, char* args)
{
    (void)player;
    char first[TextBufferSize];
    first[0] = '\0';
    GetArg(first, args, 1, 0, 0, 0, 0, 0);
    if (gGameState != InGameState)
        return;
    if (args[0] == '\0') {
        ShowStatus(false);
        WriteChatLine("\awUse '\at/autotrade help\aw' to display command help.");
        return;
    }
    if (EqualIgnoringCase(args, "help"))
        ShowStatus(true);
    else if (ChangeFlagNamedBy(args))
        return;
    else if (EqualIgnoringCase(first, "delay"))
        SetDelay(args);
    else if (EqualIgnoringCase(first, "list"))
        ListTradeNames();
    else if (EqualIgnoringCase(first, "remove"))
        Remove(args);
    else if (EqualIgnoringCase(first, "load") || EqualIgnoringCase(first, "reload")) {
        WriteChatLine("\ar%s\aw::\ayReloading options.", PluginName);
        LoadSettings();
    } else
        AddTradeName(args);
}
