/*
 * The simulated host: TivMain's services as Kestrin sees them, with a small
 * model of the trade window and the player's inventory behind the data
 * expressions. Tests and the tivsim program drive it through this API.
 */
#ifndef TIVSIM_SIM_HOST_H
#define TIVSIM_SIM_HOST_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "trade_model.h"

namespace sim {

enum class EventKind {
    Chat,     /* WriteChatf */
    ChatColor,/* WriteChatColor */
    Debug,    /* DebugSpewAlways */
    Command,  /* a line handed to HideDoCommand */
    Tell,     /* a /tell the game sent */
    Popup,    /* a /popup the game showed */
    Trade,    /* the game completed or cancelled a trade */
};

struct Event {
    EventKind kind;
    std::string text;
    int color; /* WriteChatColor only */
    /* The arguments the host's contract fixes, as the plug-in passed them:
     * WriteChatColor's colour and filter; HideDoCommand's player (0 for a
     * null pointer) and its last argument. Empty for other events. */
    std::vector<long> fixed;
    int64_t clock = 0; /* the host's clock when it happened */
};

/* Everything recorded since the last Reset, in order. */
const std::vector<Event>& Events();
/* The texts of one kind of event, in order. */
std::vector<std::string> Texts(EventKind kind);
void ClearEvents();
/* Every GetArg call since the last Reset or ClearEvents: the word asked
 * for and the five arguments after it. */
struct ArgCall {
    int word;
    std::vector<int> fixed;
};
const std::vector<ArgCall>& ArgCalls();
/* Records an event of the game's own, such as a trade the trader closed. */
void Note(EventKind kind, const std::string& text);

/* Forgets records, commands, expression values and the model; sets the
 * game state to 5 and the settings directory to dir. */
void Reset(const std::string& settingsDirectory);
void SetGameState(int32_t state);
void SetSettingsDirectory(const std::string& dir);

/* Expression values a test sets; they win over the model. Key is the whole
 * expression, "${...}" included. */
void SetValue(const std::string& expression, const std::string& value);
void ClearValues();

/* The game world behind the expressions. */
World& Game();

/* Above 0 while a host service runs: lets a counting allocator tell the
 * plug-in's own allocations from the host's. */
extern int HostCallDepth;

/* How many times ParseMacroData has run since the last Reset. */
unsigned long ExpansionCount();
/* Every expression expanded since the last Reset, in order. */
const std::vector<std::string>& ExpandedExpressions();
void RecordExpressions(bool on);

/* The slash commands registered now, by name. */
std::vector<std::string> RegisteredCommands();
struct CommandRegistration {
    int a, b, c;
};
bool Registration(const std::string& command, CommandRegistration* out);

/* Runs a typed line: a registered slash command is dispatched with the text
 * after the command word and its blank; any other line is run as a game
 * command (see RunGameCommand). Returns false for an unknown slash command. */
bool Type(const std::string& line);

/* What the game does with a command line: /tell, /popup, /timed and the
 * trade window's two buttons. Other lines are ignored. */
void RunGameCommand(const std::string& line);

/* The host's clock, in milliseconds of simulated time. */
int64_t Clock();
/* Advances the clock and runs /timed commands that fall due. */
void AdvanceClock(int64_t milliseconds);

/* The plug-in's monotonic clock, in milliseconds: the host's clock from a
 * start past 2^32 ms (some 58 days of uptime), so that a clock cut to 32
 * bits shows. The loaded module reads it in place of the platform's clock
 * (plugin_clock.h); each call counts as a read. */
uint64_t ReadPluginClock();
/* Reads since the last Reset. */
unsigned long PluginClockReads();

} /* namespace sim */

#endif
