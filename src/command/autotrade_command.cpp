#include "command/autotrade_command.h"

#include <stdio.h>

#include "command/status_display.h"
#include "config/always_trade_list.h"
#include "config/settings_file.h"
#include "config/trade_options.h"
#include "host/tivmain.h"
#include "plugin/plugin_identity.h"
#include "text/chat_line.h"
#include "text/text.h"

static void StoreFlag(const char* key, bool set)
{
    SettingsWriteString("Settings", key, set ? "TRUE" : "FALSE");
}

static void SetAcceptEveryone(bool set)
{
    TradeOptions.AutoAcceptEveryone = set;
    StoreFlag(SettingsFlagKeys[FlagAutoAcceptEveryone], set);
    WriteChatLine("AutoAcceptEveryone is now: %s", StateWord(set));
    LoadSettings();
}

static void Toggle(bool* flag, const char* key)
{
    *flag = !*flag;
    StoreFlag(key, *flag);
    WriteChatLine("%s is now: %s", key, StateWord(*flag));
    LoadSettings();
}

static void SetDelay(const char* args)
{
    char word[TextBufferSize];
    word[0] = '\0';
    GetArg(word, args, 2, 0, 0, 0, 0, 0);
    int32_t delay = ReadNumber(word);
    if (delay == 0) {
        TradeOptions.AutoDelay = 0;
        SettingsWriteString("Settings", "AutoDelay", "0");
        WriteChatLine("Kestrin::Delay is now disabled.");
    } else if (delay >= 1 && delay <= MaxAutoDelay) {
        char digits[16];
        snprintf(digits, sizeof digits, "%d", (int)delay);
        TradeOptions.AutoDelay = delay;
        SettingsWriteString("Settings", "AutoDelay", digits);
        WriteChatLine("Kestrin::Delay is set to %d (%.2f secs).", (int)delay, delay / 10.0);
    } else {
        WriteChatLine("Kestrin::Delay argument out of limits (0-%d).", (int)MaxAutoDelay);
    }
    LoadSettings();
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
    else if (EqualIgnoringCase(args, "TRUE") || EqualIgnoringCase(args, "ON"))
        SetAcceptEveryone(true);
    else if (EqualIgnoringCase(args, "FALSE") || EqualIgnoringCase(args, "OFF"))
        SetAcceptEveryone(false);
    else if (EqualIgnoringCase(args, "report"))
        Toggle(&TradeOptions.ReportTradeReject, SettingsFlagKeys[FlagReportTradeReject]);
    else if (EqualIgnoringCase(args, "echo"))
        Toggle(&TradeOptions.EchoTradeInfo, SettingsFlagKeys[FlagEchoTradeInfo]);
    else if (EqualIgnoringCase(args, "gold"))
        Toggle(&TradeOptions.AllowGoldandLowerDump, SettingsFlagKeys[FlagAllowGoldandLowerDump]);
    else if (EqualIgnoringCase(args, "reject"))
        Toggle(&TradeOptions.AutoReject, SettingsFlagKeys[FlagAutoReject]);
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
