#include "command/autotrade_command.h"

#include <stdio.h>

#include "command/status_display.h"
#include "settings/trade_list_operations.h"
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
    StartChangeWrites(ChangedOptions);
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

/* Sets the number from the second word. A value outside its limits is
 * refused and the file loaded again, as after every use of the word. */
static void SetNumber(const OptionRow* option, const char* args)
{
    const NumberRule* number = &option->Number;
    char word[TextBufferSize];
    word[0] = '\0';
    GetArg(word, args, 2, 0, 0, 0, 0, 0);
    int32_t value = number->Read(word);
    if (!NumberWithinLimits(number, value)) {
        WriteChatLine("%s::%s argument out of limits (%d-%d).", PluginName, number->Label, (int)number->Minimum,
                      (int)number->Maximum);
        LoadSettings();
        return;
    }
    if (!BeginSettingsChange())
        return;
    char digits[OptionTextSize];
    NumberText(digits, sizeof digits, value);
    StoreSetting(option->Key, digits);
    char shown[OptionShownSize];
    ShowOption(option, shown, sizeof shown);
    if (TradeOptions.*number->Field != value)
        TellNotSaved();
    else if (value == 0)
        WriteChatLine("%s::%s is now disabled.", PluginName, number->Label);
    else
        WriteChatLine("%s::%s is set to %s.", PluginName, number->Label, shown);
    EndSettingsChange();
}

/* Runs the option change the text names, in the table's order: a flag's
 * by the whole text, a number's by the first word. False when it names
 * none. */
static bool ChangeOptionNamedBy(const char* args, const char* first)
{
    for (int i = 0; i < OptionCount; i++) {
        const OptionRow* option = &Options[i];
        if (option->Change == FlagSetByOnOff) {
            bool on = EqualIgnoringCase(args, "TRUE") || EqualIgnoringCase(args, "ON");
            bool off = EqualIgnoringCase(args, "FALSE") || EqualIgnoringCase(args, "OFF");
            if (on || off) {
                ChangeFlag(option, false, on);
                return true;
            }
        } else if (option->Change == FlagToggledByWord) {
            if (EqualIgnoringCase(args, option->Word)) {
                ChangeFlag(option, true, false);
                return true;
            }
        } else if (EqualIgnoringCase(first, option->Word)) {
            SetNumber(option, args);
            return true;
        }
    }
    return false;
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
    else if (ChangeOptionNamedBy(args, first))
        return;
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
