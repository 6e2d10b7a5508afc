/*
 * tivsim: plays Kestrin in the simulated host without the game.
 *
 *   tivsim [options] SCENARIO...
 *   tivsim [options] -i
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#ifdef TIVSIM_LINE_EDITING
#include <readline/history.h>
#include <readline/readline.h>
#endif

#include "plugin_module.h"
#include "scenario.h"

namespace {

const char Usage[] =
    "usage: tivsim [options] SCENARIO...\n"
    "       tivsim [options] -i\n"
    "Plays each scenario file in the simulated host with the Kestrin plug-in loaded.\n"
    "\n"
    "  -i                 read directives from standard input, one a line; there 'help'\n"
    "                     lists the directives and 'quit' (or end of input) ends\n"
    "  --expect           check the scenario's expect lines (kinds: chat, command, tell,\n"
    "                     popup, trade, file, debug); a file stops at its first difference,\n"
    "                     -i shows each difference and goes on\n"
    "  --record           print the scenario with its expect lines made from this run\n"
    "                     (not with --expect)\n"
    "  --module PATH      the plug-in module to load (default: Kestrin beside tivsim)\n"
    "  --settings DIR     the settings directory, which must exist (default: a new temporary one)\n"
    "  --replace-settings let the scenario's ini lines replace a Kestrin.ini already in DIR\n"
    "  --plain            no terminal colours (also when NO_COLOR is set or TERM is dumb)\n"
    "  --color            terminal colours even when not writing to a terminal\n"
    "  --debug            show the host's debug lines\n"
    "  --time             start each output line with the simulated time it happened at,\n"
    "                     such as 20:00:03.150 (the host's clock: 20:00:00.000 at the start,\n"
    "                     whatever 'time' makes the game's clock show)\n"
    "  --frame-ms N       simulated milliseconds per frame (default 50)\n"
    "  -h, --help         this text\n"
    "\n"
    "A scenario starts in game (state 5) with 10 free slots, all 10 top-level slots\n"
    "empty (no bags), no partial stacks, no trade window, the clock at 20:00:00\n"
    "and 50 ms a frame, and no Kestrin.ini (Kestrin writes its defaults) unless\n"
    "ini lines give one. A scenario file is checked whole before it plays: one\n"
    "with mistakes plays nothing, and each mistake is shown with its line.\n"
    "Output that no expect line names is reported at the line of the directive\n"
    "that made it.\n"
    "\n"
    "In popup mode (AutoReject off, a stranger not accepted) with ReportTradeReject\n"
    "on, Kestrin hands the game a command line of one blank where a tell would go;\n"
    "the game does nothing with it, and it shows as a command line with nothing\n"
    "after it (in a scenario: 'expect command ' and that blank).\n"
    "\n"
    "Exit status: 0 played (and matched), 1 output differed from the expect lines,\n"
    "2 a bad scenario or option, 3 the module cannot be loaded as a plug-in.\n";

const char InteractiveHelp[] =
    "Type a directive a line; 'help' shows them, 'quit' (or end of input) ends.\n"
    "Kestrin looks at the trade window once a frame: after 'ready', give 'frame'.\n";

/* The first word of a line, without blanks around it. */
std::string Word(const std::string& line)
{
    // A carriage return counts as a blank, so a line with Windows line ends gives the same word.
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return "";
    size_t end = line.find_first_of(" \t\r", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

/* Colours by default only on a terminal that asks for none of the
 * conventions against them. */
bool ColorByDefault()
{
    const char* noColor = getenv("NO_COLOR");
    const char* term = getenv("TERM");
    // An empty NO_COLOR counts as not set.
    if (noColor && *noColor)
        return false;
    if (term && strcmp(term, "dumb") == 0)
        return false;
    // Descriptor 1 is standard output, where the play's output goes; errors on standard error
    // don't enter into it.
    return isatty(1);
}

/* Each mistake on a line of its own, the lines that explain one indented. */
void PrintError(const std::string& error)
{
    size_t start = 0;
    // The test lets start equal the size, so an empty error still prints one line with the prefix
    // alone. "a\n  b" prints "tivsim: a" and then "  b" without a prefix.
    while (start <= error.size()) {
        size_t end = error.find('\n', start);
        std::string line = error.substr(start, end == std::string::npos ? std::string::npos : end - start);
        fprintf(stderr, "%s%s\n", line.rfind("  ", 0) == 0 ? "" : "tivsim: ", line.c_str());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// The codes rise with how serious the result is, which main relies on when it keeps the largest
// over several files.
int ExitCode(sim::PlayResult r)
{
    switch (r) {
    case sim::PlayResult::Done: return 0;
    case sim::PlayResult::Mismatch: return 1;
    case sim::PlayResult::BadInput: return 2;
    case sim::PlayResult::BadModule: return 3;
    }
    // Reached only by a value outside the enumeration, which is treated as bad input.
    return 2;
}

/* One typed line: with line editing and history on a terminal where the
 * system's library is there, plain reading otherwise. */
bool ReadLine(bool prompt, std::string* line)
{
#ifdef TIVSIM_LINE_EDITING
    if (prompt) {
        // readline returns memory the caller has to free, or null at the end of input. The text is
        // copied into line before it is freed.
        char* typed = readline("tivsim> ");
        if (!typed)
            return false;
        *line = typed;
        // Empty lines are kept out of the history.
        if (*typed)
            add_history(typed);
        free(typed);
        return true;
    }
#endif
    if (prompt) {
        fputs("tivsim> ", stdout);
        // The prompt has no newline, so it could stay in the buffer while the program waits for
        // input.
        fflush(stdout);
    }
    return (bool)std::getline(std::cin, *line);
}

// Feeds standard input to one ScenarioPlayer, a line at a time, until quit, exit or the end of
// input, then finishes the play and turns the result into an exit status. options is a copy, so
// setting keepGoing doesn't reach the caller.
int Interactive(sim::PlayOptions options)
{
    options.keepGoing = true;
    sim::ScenarioPlayer player(options, stdout);
    // Tests standard input, so directives piped in get neither the prompt nor the opening help.
    bool prompt = isatty(0);
    if (prompt)
        fputs(InteractiveHelp, stdout);
    std::string line;
    int number = 0;
    for (;;) {
        if (!ReadLine(prompt, &line))
            break;
        // Counts every line read, blank ones and help included, so the numbers passed to the
        // player agree with the lines of the input.
        number++;
        // Input piped from a file may begin with a UTF-8 byte order mark, which would otherwise
        // become part of the first directive's name.
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        std::string word = Word(line);
        if (word == "quit" || word == "exit")
            break;
        // Answered here and not passed on, so asking for help leaves the play as it was.
        if (word == "help") {
            fputs(InteractiveHelp, stdout);
            fputs(sim::DirectiveHelp, stdout);
            fflush(stdout);
            continue;
        }
        sim::PlayResult r = player.Line(line, "stdin", number);
        // Without the plug-in no later line could play, so this ends the session; other errors are
        // shown and the next line is read.
        if (r == sim::PlayResult::BadModule) {
            PrintError(player.Error());
            return 3;
        }
        // A line that fails doesn't set the exit status by itself; that comes from Finish and,
        // with --expect, from the number of differences.
        if (r != sim::PlayResult::Done)
            PrintError(player.Error());
        else if (word == "ready")
            fputs("(the trader is ready; Kestrin sees it on the next frame: give 'frame')\n", stdout);
        // Output may go to a pipe, where it is held back; flushing after each line lets whoever
        // drives the program see the answer before sending the next directive.
        fflush(stdout);
    }
    // The play has to be finished before the totals are read, since Finish can still report a
    // result of its own.
    sim::PlayResult r = player.Finish();
    fflush(stdout);
    if (r != sim::PlayResult::Done) {
        PrintError(player.Error());
        return ExitCode(r);
    }
    // Differences and the count of checked lines are reported only when expect lines were asked to
    // be checked.
    if (!options.expect)
        return 0;
    if (player.Differences() == 0) {
        fprintf(stderr, "tivsim: stdin: %zu expect lines checked, all matched\n", player.Checked());
        return 0;
    }
    fprintf(stderr, "tivsim: stdin: %zu expect lines matched, %zu differences\n", player.Checked(),
            player.Differences());
    return 1;
}

/* The outcome of one file in a line: what a run over several files ends with. */
std::string FileOutcome(sim::PlayResult r, const std::string& error, size_t checked, bool expect)
{
    // Only the first line of the error goes into the summary; find gives npos for a one-line
    // error, and substr then takes it whole.
    std::string first = error.substr(0, error.find('\n'));
    switch (r) {
    case sim::PlayResult::Done:
        if (!expect)
            return "played";
        return checked == 0 ? "no expect lines to check" : std::to_string(checked) + " expect lines checked, all matched";
    case sim::PlayResult::Mismatch:
        return "differs after " + std::to_string(checked) + " matched expect lines: " + first;
    case sim::PlayResult::BadInput: {
        // Each newline stands for one further line of the error, so "a\nb\nc" becomes "bad
        // scenario: a (and 2 more)".
        size_t more = 0;
        for (char c : error)
            more += c == '\n';
        return "bad scenario: " + first + (more ? " (and " + std::to_string(more) + " more)" : "");
    }
    case sim::PlayResult::BadModule:
        return "the module cannot be loaded";
    }
    return "?";
}

} /* namespace */

// Reads the options, rejects combinations that can't work together, then either hands over to
// Interactive or plays the files in order. The exit status is the most serious one that came up.
int main(int argc, char** argv)
{
    sim::PlayOptions options;
    // The defaults are set before the options are read, so that --module, --plain and --color can
    // override them; of the two colour options, the last one given wins.
    options.modulePath = sim::DefaultPluginPath();
    options.color = ColorByDefault();
    bool interactive = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Takes the argument after an option and moves i past it, so the loop doesn't read the
        // value as an option or a file. The next argument is taken whatever it looks like, even
        // with a dash in front; when there is none, the program ends with status 2.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "tivsim: %s needs a value (tivsim --help lists the options)\n", name);
                exit(2);
            }
            return argv[++i];
        };
        // Acts as soon as it is met: later arguments aren't looked at, while a mistake in an
        // earlier one has already ended the program.
        if (a == "-h" || a == "--help") {
            fputs(Usage, stdout);
            fputs("\n", stdout);
            fputs(sim::DirectiveHelp, stdout);
            return 0;
        } else if (a == "-i") {
            interactive = true;
        } else if (a == "--expect") {
            options.expect = true;
        } else if (a == "--record") {
            options.record = true;
        } else if (a == "--plain") {
            options.color = false;
        } else if (a == "--color") {
            options.color = true;
        } else if (a == "--debug") {
            options.debug = true;
        } else if (a == "--time") {
            options.time = true;
        } else if (a == "--module") {
            options.modulePath = value("--module");
        } else if (a == "--settings") {
            options.settingsDirectory = value("--settings");
            struct stat st;
            // Checked while the options are read, so a wrong folder is reported before any
            // scenario starts.
            if (stat(options.settingsDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                fprintf(stderr, "tivsim: --settings %s: no such folder (make it first, or leave out --settings)\n",
                        options.settingsDirectory.c_str());
                return 2;
            }
        } else if (a == "--replace-settings") {
            options.replaceSettings = true;
        } else if (a == "--frame-ms") {
            std::string n = value("--frame-ms");
            options.frameMs = atoi(n.c_str());
            // atoi stops at the first character that isn't a digit and would read "50x" as 50, so
            // the text is checked for other characters as well. An empty value reads as 0 and
            // fails the lower limit.
            if (options.frameMs < 1 || options.frameMs > 1000 || n.find_first_not_of("0123456789") != std::string::npos) {
                fprintf(stderr, "tivsim: --frame-ms takes 1 to 1000\n");
                return 2;
            }
        } else if (!a.empty() && a[0] == '-') {
            fprintf(stderr, "tivsim: unknown option %s (tivsim --help lists the options)\n", a.c_str());
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (options.record && options.expect) {
        fprintf(stderr, "tivsim: --record writes new expect lines and --expect checks the old ones: give one of them\n");
        return 2;
    }
    // The recorded output is itself a scenario, and colour codes would become part of its text.
    // This comes after the loop so that it also overrides --color.
    if (options.record)
        options.color = false;
    if (interactive) {
        if (!files.empty()) {
            fprintf(stderr, "tivsim: -i reads standard input; give no scenario files with it\n");
            return 2;
        }
        return Interactive(options);
    }
    if (files.empty()) {
        fputs(Usage, stderr);
        return 2;
    }
    /* Every file plays, whatever the one before it did; several end with a
     * line for each. */
    int status = 0;
    std::vector<std::string> outcomes;
    for (const std::string& file : files) {
        // The heading is left out when recording, as it would end up among the lines of the
        // recorded scenario.
        if (files.size() > 1 && !options.record)
            printf("== %s\n", file.c_str());
        std::string error;
        size_t checked = 0;
        sim::PlayResult r = sim::PlayFile(file, options, stdout, &error, &checked);
        // Standard output is written out before anything goes to standard error, so that a file's
        // messages follow its output when both go to the same place.
        fflush(stdout);
        if (r != sim::PlayResult::Done)
            PrintError(error);
        else if (options.expect && !options.record && files.size() == 1)
            fprintf(stderr, "tivsim: %s: %s\n", file.c_str(), FileOutcome(r, error, checked, true).c_str());
        outcomes.push_back(file + ": " + FileOutcome(r, error, checked, options.expect));
        // Files that end with 1, 0 and 2 give 2: a later success doesn't hide an earlier failure.
        if (ExitCode(r) > status)
            status = ExitCode(r);
        // The module is the same for every file, so the remaining ones would fail in the same way.
        // This leaves before the closing list is printed.
        if (r == sim::PlayResult::BadModule)
            return status;
    }
    if (files.size() > 1 && !options.record) {
        fflush(stdout);
        fprintf(stderr, "tivsim: %zu files:\n", files.size());
        for (const std::string& outcome : outcomes)
            fprintf(stderr, "  %s\n", outcome.c_str());
    }
    return status;
}
