/*
 * Prints the plug-in's state to the chat window from the option table and the options and list in
 * memory. ShowStatus walks the table, has ShowOption turn each row into text in a small local
 * buffer, and prints that beside the row's key. Nothing here reads the settings file, so an edit
 * made there shows up only after a load.
 */
#include "command/status_display.h"

#include <stdio.h>

#include "settings/always_trade_list.h"
#include "settings/option_table.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "identity/plugin_identity.h"
#include "text/chat_line.h"

/* The help: this line, then the line of each option that has one, in the
 * table's order, then these. */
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

// The row holds a pointer to member, so `TradeOptions.*` reads the live value at each call; Kind
// decides which of the row's two pointers is used.
void ShowOption(const OptionRow* option, char* out, size_t size)
{
    if (option->Kind == FlagKind)
        snprintf(out, size, "%s", StateWord(TradeOptions.*option->Field));
    else
        option->Number.Show(out, size, TradeOptions.*option->Number.Field);
}

void ShowStatus(bool showHelp)
{
    WriteChatLine("%s::Version [\ag%3.2f\ax] by Wendrel", PluginName, PluginVersion);
    WriteChatLine("%s", ChatSeparatorLine);
    if (showHelp) {
        WriteChatColor(HelpHead, 2, 0);
        // A row with a null HelpLine is skipped here but still gets its status line below.
        for (int i = 0; i < OptionCount; i++)
            if (Options[i].HelpLine)
                WriteChatColor(Options[i].HelpLine, 2, 0);
        for (const char* line : HelpTail)
            WriteChatColor(line, 2, 0);
        WriteChatLine("%s", ChatSeparatorLine);
    }
    for (int i = 0; i < OptionCount; i++) {
        char shown[OptionShownSize];
        ShowOption(&Options[i], shown, sizeof shown);
        WriteChatLine("Status %s is Currently: %s", Options[i].Key, shown);
    }
    WriteChatLine("There are <%d> name(s) in your list of people to always trade with", TradeNameCount());
    WriteChatLine("%s", ChatSeparatorLine);
}
