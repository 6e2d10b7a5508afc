/*
 * Prints the option block to the player's chat through the host, working from the flag table and
 * the options held in memory. Both loops walk FlagOptions, so a flag added to that table gets its
 * help line and its status line without a change here. The help, when asked for, stands between
 * the version and the current values, and StateWord supplies the coloured state that other
 * messages can share.
 */
#include "command/status_display.h"

#include "settings/always_trade_list.h"
#include "settings/option_table.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "identity/plugin_identity.h"
#include "text/chat_line.h"

static const double VersionNumber = 2.32;

/* The help: this line, then each flag's line from the table, then these. */
static const char* const HelpHead = "You can view the current settings by typing /autotrade";
static const char* const HelpTail[] = {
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
        WriteChatColor(HelpHead, 2, 0);
        for (int i = 0; i < FlagOptionCount; i++)
            WriteChatColor(FlagOptions[i].HelpLine, 2, 0);
        for (const char* line : HelpTail)
            WriteChatColor(line, 2, 0);
        WriteChatLine("%s", ChatSeparatorLine);
    }
    for (int i = 0; i < FlagOptionCount; i++)
        WriteChatLine("Status %s is Currently: %s", FlagOptions[i].Key, StateWord(TradeOptions.*FlagOptions[i].Field));
    // The delay is held in tenths of a second: a value of 25 shows as "25 (2.50 secs)".
    WriteChatLine("Status AutoDelay is Currently: %d (%.02f secs)", (int)TradeOptions.AutoDelay,
                  TradeOptions.AutoDelay / 10.0);
    WriteChatLine("There are <%d> name(s) in your list of people to always trade with", TradeNameCount());
    WriteChatLine("%s", ChatSeparatorLine);
}
