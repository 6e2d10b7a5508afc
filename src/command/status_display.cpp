#include "command/status_display.h"

#include "settings/always_trade_list.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "identity/plugin_identity.h"
#include "text/chat_line.h"

static const double VersionNumber = 2.32;

static const char* const HelpLines[] = {
    "You can view the current settings by typing /autotrade",
    "You can set auto-accepting with everyone by typing '/autotrade on' or '/autotrade off'",
    "You can toggle reporting trade reject to person trading by typing /autotrade report",
    "You can toggle echoing trade information in the Tiv window by typing /autotrade echo",
    "You can toggle allowing receiving gold and lower (Gold, Silver, or Copper Dump) by typing /autotrade gold",
    "You can toggle rejecting trades automatically by typing /autotrade reject",
    "You can add someone to your list of people to always trade with by typing /autotrade <CharName>",
    "You can remove someone from your list of people to always trade with by typing /autotrade remove <CharName>",
    "You can display your list of people to always trade with by typing /autotrade list",
    "You can reload your options from your INI file by typing /autotrade reload",
};

const char* StateWord(bool set)
{
    return set ? "\agON" : "\arOFF";
}

void ShowStatus(bool showHelp)
{
    WriteChatLine("%s::Version [\ag%3.2f\ax] by Wendrel", PluginName, VersionNumber);
    WriteChatLine("%s", ChatSeparatorLine);
    if (showHelp) {
        for (const char* line : HelpLines)
            WriteChatColor(line, 2, 0);
        WriteChatLine("%s", ChatSeparatorLine);
    }
    WriteChatLine("Status AutoAcceptEveryone is Currently: %s", StateWord(TradeOptions.AutoAcceptEveryone));
    WriteChatLine("Status ReportTradeReject is Currently: %s", StateWord(TradeOptions.ReportTradeReject));
    WriteChatLine("Status EchoTradeInfo is Currently: %s", StateWord(TradeOptions.EchoTradeInfo));
    WriteChatLine("Status AllowGoldandLowerDump is Currently: %s", StateWord(TradeOptions.AllowGoldandLowerDump));
    WriteChatLine("Status AutoReject is Currently: %s", StateWord(TradeOptions.AutoReject));
    WriteChatLine("Status AutoDelay is Currently: %d (%.02f secs)", (int)TradeOptions.AutoDelay,
                  TradeOptions.AutoDelay / 10.0);
    WriteChatLine("There are <%d> name(s) in your list of people to always trade with", TradeNameCount());
    WriteChatLine("%s", ChatSeparatorLine);
}
