/*
 * TivMain's services, as the plug-in imports them, and the records the
 * simulated host keeps of every call.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/tivmain.h"
#include "sim_host.h"

extern "C" {
TIVMAIN_API int32_t gGameState;
TIVMAIN_API char gszINIPath[260];
}

namespace sim {

// Above zero while a host service runs; the cost counters read it to tell the host's work from the
// plug-in's. It is a depth and not a flag, so that leaving an inner guard doesn't end an outer
// one.
int HostCallDepth;

namespace {

enum { HostBufferSize = 2048 };

// Declared first in each exported service, it covers the whole body, and its destructor lowers the
// depth on every way out, early returns included.
struct InHost {
    InHost() { HostCallDepth++; }
    ~InHost() { HostCallDepth--; }
};

struct Registered {
    TivCommandHandler handler;
    CommandRegistration args;
};

// A line that /timed put off: due is in milliseconds of the host clock, and order tells apart
// lines due at the same moment.
struct Timed {
    int64_t due;
    uint64_t order;
    std::string line;
};

struct HostState {
    std::vector<Event> events;
    std::vector<ArgCall> argCalls;
    // Keys are whole expressions with their "${" and "}", as Expand passes them to Value.
    std::map<std::string, std::string> values;
    std::map<std::string, Registered> commands;
    std::vector<Timed> timed;
    uint64_t timedOrder = 0;
    World world;
    unsigned long expansions = 0;
    bool recordExpressions = false;
    std::vector<std::string> expressions;
    int64_t clock = 0;
    unsigned long clockReads = 0;
};

// Added to the host clock for what the plug-in reads: 50 ms after a Reset, ReadPluginClock returns
// 5000000050.
const uint64_t PluginClockStart = 5000000000ull;

// The state is built on first use, so it is ready even when a caller runs during the program's
// static initialization.
HostState& State()
{
    static HostState state;
    return state;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

std::string Format(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::string Format(const char* format, va_list args)
{
    // Formatting uses up a va_list, so the measuring pass works on a copy and leaves args for the
    // real pass. The buffer is one longer than the measured length, for the terminator, which the
    // returned string leaves out.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(NULL, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return "";
    std::vector<char> text((size_t)n + 1);
    vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), (size_t)n);
}

// Stamps the event with the clock as it stands now, so a line put off by /timed carries the time
// it ran and not the time it was queued.
void Record(EventKind kind, const std::string& text, int color = 0, std::vector<long> fixed = {})
{
    State().events.push_back(Event{kind, text, color, std::move(fixed), State().clock});
}

/* Finds the "}" that closes the "${" at open, nested expressions counted. */
size_t Closing(const std::string& s, size_t open)
{
    // In "${A[${B}]}" the depth goes to 1 and 2, the first "}" brings it back to 1, and the last
    // one brings it to 0 and gives the index returned. Without a match the result is npos.
    int depth = 0;
    for (size_t i = open; i < s.size(); i++) {
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '{') {
            depth++;
            i++;
        } else if (s[i] == '}') {
            if (--depth == 0)
                return i;
        }
    }
    return std::string::npos;
}

std::string Value(const std::string& expression)
{
    HostState& h = State();
    // Inner expressions are resolved first, so the record shows the final form: with B reading x,
    // "${A[${B}]}" leaves "${B}" and then "${A[x]}".
    if (h.recordExpressions)
        h.expressions.push_back(expression);
    // A value given through SetValue wins over the one ModelValue works out from the world.
    auto set = h.values.find(expression);
    if (set != h.values.end())
        return set->second;
    return ModelValue(h.world, expression, h.clock);
}

/* Replaces each ${...}, innermost first; a value is not expanded again. */
std::string Expand(const std::string& s)
{
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '{') {
            size_t close = Closing(s, i);
            // A "${" that is never closed isn't an error: its "$" is copied like any other
            // character and the scan goes on behind it.
            if (close != std::string::npos) {
                std::string inner = Expand(s.substr(i + 2, close - i - 2));
                out += Value("${" + inner + "}");
                i = close + 1;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

void RunDue()
{
    HostState& h = State();
    for (;;) {
        // The earliest due time comes first, and among equals the one queued first. The search
        // starts afresh on each round, because running a line can queue another that is due
        // already.
        auto next = std::min_element(h.timed.begin(), h.timed.end(), [](const Timed& a, const Timed& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == h.timed.end() || next->due > h.clock)
            return;
        // The line is copied and its entry erased before it runs, since RunGameCommand may add to
        // the same vector and make the iterator invalid.
        std::string line = next->line;
        h.timed.erase(next);
        RunGameCommand(line);
    }
}

bool StartsWithWord(const std::string& line, const char* word, std::string* rest)
{
    size_t n = strlen(word);
    if (line.size() < n || strncasecmp(line.c_str(), word, n) != 0)
        return false;
    // The word must end at a blank or at the end of the line, so "/tells" isn't taken for "/tell".
    // Only one blank is removed, further ones stay in rest, and rest is left alone when the word
    // doesn't match.
    if (line.size() > n && line[n] != ' ')
        return false;
    *rest = line.size() > n ? line.substr(n + 1) : "";
    return true;
}

std::string TrimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} /* namespace */

const std::vector<Event>& Events()
{
    return State().events;
}

std::vector<std::string> Texts(EventKind kind)
{
    std::vector<std::string> out;
    for (const Event& e : State().events)
        if (e.kind == kind)
            out.push_back(e.text);
    return out;
}

// Forgets what was recorded but keeps values, commands, waiting lines and the clock, unlike Reset.
void ClearEvents()
{
    State().events.clear();
    State().argCalls.clear();
}

const std::vector<ArgCall>& ArgCalls()
{
    return State().argCalls;
}

void Note(EventKind kind, const std::string& text)
{
    Record(kind, text);
}

// Commands are dropped too, so the plug-in has to register again before Type can reach it.
// timedOrder runs on, which does no harm because the numbers are only compared with one another.
void Reset(const std::string& settingsDirectory)
{
    HostState& h = State();
    h.events.clear();
    h.argCalls.clear();
    h.values.clear();
    h.commands.clear();
    h.timed.clear();
    h.world = World();
    h.expansions = 0;
    h.expressions.clear();
    h.recordExpressions = false;
    h.clock = 0;
    h.clockReads = 0;
    gGameState = 5;
    SetSettingsDirectory(settingsDirectory);
}

void SetGameState(int32_t state)
{
    gGameState = state;
}

void SetSettingsDirectory(const std::string& dir)
{
    memset(gszINIPath, 0, sizeof gszINIPath);
    memcpy(gszINIPath, dir.data(), std::min(dir.size(), sizeof gszINIPath));
}

void SetValue(const std::string& expression, const std::string& value)
{
    State().values[expression] = value;
}

void ClearValues()
{
    State().values.clear();
}

World& Game()
{
    return State().world;
}

unsigned long ExpansionCount()
{
    return State().expansions;
}

const std::vector<std::string>& ExpandedExpressions()
{
    return State().expressions;
}

void RecordExpressions(bool on)
{
    State().recordExpressions = on;
}

std::vector<std::string> RegisteredCommands()
{
    std::vector<std::string> names;
    for (const auto& c : State().commands)
        names.push_back(c.first);
    return names;
}

bool Registration(const std::string& command, CommandRegistration* out)
{
    auto found = State().commands.find(Lower(command));
    if (found == State().commands.end())
        return false;
    *out = found->second.args;
    return true;
}

// True means that a registered plug-in command took the line. False covers both a line without a
// leading slash, which does nothing, and one passed on to the game, which may well have had an
// effect.
bool Type(const std::string& line)
{
    if (line.empty() || line[0] != '/')
        return false;
    size_t blank = line.find(' ');
    std::string word = Lower(line.substr(0, blank));
    auto found = State().commands.find(word);
    if (found == State().commands.end()) {
        RunGameCommand(line);
        return false;
    }
    std::string args = blank == std::string::npos ? "" : line.substr(blank + 1);
    // The handler gets a writable copy of at least HostBufferSize bytes; the zero fill supplies
    // the terminator after the copied arguments.
    std::vector<char> buffer(std::max<size_t>(HostBufferSize, args.size() + 1), '\0');
    memcpy(buffer.data(), args.data(), args.size());
    // No InHost guard is opened here, so what the handler allocates counts as the plug-in's own
    // unless a caller holds one.
    found->second.handler(nullptr, buffer.data());
    return true;
}

// Acts out the few game commands the simulation knows and ignores the rest without a record.
// Plug-in commands aren't looked up here; only Type does that.
void RunGameCommand(const std::string& line)
{
    HostState& h = State();
    std::string rest;
    if (StartsWithWord(line, "/timed", &rest)) {
        size_t blank = rest.find(' ');
        int tenths = atoi(rest.substr(0, blank).c_str());
        std::string command = blank == std::string::npos ? "" : rest.substr(blank + 1);
        // "/timed 10 /tell Bob hi" queues "/tell Bob hi" for 1000 ms from now, as a tenth is 100
        // ms. Nothing runs here, even with a delay of 0: the line waits for the next AdvanceClock.
        h.timed.push_back(Timed{h.clock + (int64_t)tenths * 100, h.timedOrder++, command});
        return;
    }
    if (StartsWithWord(line, "/nomodkey", &rest)) {
        // Strips the prefix and starts over, so any command known here can follow it.
        RunGameCommand(rest);
        return;
    }
    if (StartsWithWord(line, "/tell", &rest)) {
        Record(EventKind::Tell, rest);
        return;
    }
    if (StartsWithWord(line, "/popup", &rest)) {
        Record(EventKind::Popup, rest);
        return;
    }
    if (StartsWithWord(line, "/notify", &rest)) {
        // The whole rest must match one of the two button texts once case and trailing blanks are
        // removed; another target leaves outcome empty and records nothing.
        std::string target = Lower(TrimRight(rest));
        std::string outcome;
        if (target == "tradewnd trdw_trade_button leftmouseup")
            outcome = PressTradeButton(h.world);
        else if (target == "tradewnd trdw_cancel_button leftmouseup")
            outcome = CancelTrade(h.world);
        if (!outcome.empty())
            Record(EventKind::Trade, outcome);
    }
}

int64_t Clock()
{
    return State().clock;
}

void AdvanceClock(int64_t milliseconds)
{
    // The clock takes the whole step before anything runs: a line due at 1000 is recorded at 1030
    // when the step goes from 980 to 1030.
    State().clock += milliseconds;
    RunDue();
}

uint64_t ReadPluginClock()
{
    State().clockReads++;
    return PluginClockStart + (uint64_t)State().clock;
}

unsigned long PluginClockReads()
{
    return State().clockReads;
}

} /* namespace sim */

using sim::EventKind;

extern "C" {

TIVMAIN_API void AddCommand(const char* command, TivCommandHandler handler, int a, int b, int c)
{
    sim::InHost inHost;
    // Names are stored in lower case, as Type and Registration look them up, and adding a name
    // again replaces its handler.
    sim::State().commands[sim::Lower(command)] = sim::Registered{handler, sim::CommandRegistration{a, b, c}};
}

TIVMAIN_API void RemoveCommand(const char* command)
{
    sim::InHost inHost;
    sim::State().commands.erase(sim::Lower(command));
}

// Copies the nth word of src, counting from 1, and leaves dest empty when there are fewer words;
// quotes have no special meaning. The arguments a to e are recorded but don't change the result.
// As words are cut only at HostBufferSize - 1 characters, dest must have room for HostBufferSize.
TIVMAIN_API char* GetArg(char* dest, const char* src, int n, int a, int b, int c, int d, int e)
{
    sim::InHost inHost;
    sim::State().argCalls.push_back(sim::ArgCall{n, {a, b, c, d, e}});
    dest[0] = '\0';
    const char* p = src;
    for (int word = 1;; word++) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0')
            return dest;
        const char* end = p;
        while (*end && *end != ' ' && *end != '\t')
            end++;
        if (word == n) {
            size_t length = std::min<size_t>((size_t)(end - p), sim::HostBufferSize - 1);
            memcpy(dest, p, length);
            dest[length] = '\0';
            return dest;
        }
        p = end;
    }
}

TIVMAIN_API char* ParseMacroData(char* buffer)
{
    sim::InHost inHost;
    sim::State().expansions++;
    // The text is replaced in place, so buffer must hold HostBufferSize bytes however short the
    // text is; a longer result is cut to fit with its terminator.
    std::string text(buffer, strnlen(buffer, sim::HostBufferSize));
    std::string out = sim::Expand(text);
    size_t length = std::min<size_t>(out.size(), sim::HostBufferSize - 1);
    memcpy(buffer, out.data(), length);
    buffer[length] = '\0';
    return buffer;
}

TIVMAIN_API void HideDoCommand(void* player, const char* line, int a)
{
    sim::InHost inHost;
    // Recorded before it runs, so the Command event comes ahead of the Tell, Popup or Trade event
    // it causes. The player pointer is kept only as 1 or 0, for given or null.
    sim::Record(EventKind::Command, line, 0, {player ? 1L : 0L, (long)a});
    sim::RunGameCommand(line);
}

TIVMAIN_API void WriteChatColor(const char* line, int color, int filter)
{
    sim::InHost inHost;
    sim::Record(EventKind::ChatColor, line, color, {(long)color, (long)filter});
}

TIVMAIN_API void WriteChatf(const char* format, ...)
{
    // The guard also covers Format, so the two vsnprintf calls made there aren't counted as texts
    // the plug-in formatted.
    sim::InHost inHost;
    va_list args;
    va_start(args, format);
    sim::Record(EventKind::Chat, sim::Format(format, args));
    va_end(args);
}

TIVMAIN_API void DebugSpewAlways(const char* format, ...)
{
    sim::InHost inHost;
    va_list args;
    va_start(args, format);
    sim::Record(EventKind::Debug, sim::Format(format, args));
    va_end(args);
}

} /* extern "C" */
