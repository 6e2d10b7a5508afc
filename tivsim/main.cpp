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

#include "plugin_module.h"
#include "scenario.h"

namespace {

const char Usage[] =
    "usage: tivsim [options] SCENARIO...\n"
    "       tivsim [options] -i\n"
    "Plays each scenario file in the simulated host with the Kestrin plug-in loaded.\n"
    "\n"
    "  -i                 read directives from standard input, one a line\n"
    "  --expect           check the scenario's expect lines; stop at the first difference\n"
    "  --record           print the scenario with its expect lines made from this run\n"
    "  --module PATH      the plug-in module to load (default: Kestrin beside tivsim)\n"
    "  --settings DIR     the settings directory, which must exist (default: a new temporary one)\n"
    "  --replace-settings let the scenario's ini lines replace a Kestrin.ini already in DIR\n"
    "  --plain            no terminal colours (also when NO_COLOR is set or TERM is dumb)\n"
    "  --color            terminal colours even when not writing to a terminal\n"
    "  --debug            show the host's debug lines\n"
    "  --frame-ms N       simulated milliseconds per frame (default 50)\n"
    "  -h, --help         this text\n"
    "\n"
    "A scenario starts in game (state 5) with 10 free slots, all 10 top-level slots\n"
    "empty (no bags), no partial stacks, no trade window, the clock at 20:00:00\n"
    "and 50 ms a frame, and no Kestrin.ini (Kestrin writes its defaults) unless\n"
    "ini lines give one.\n"
    "\n"
    "Exit status: 0 played (and matched), 1 output differed from the expect lines,\n"
    "2 a bad scenario or option, 3 the module cannot be loaded as a plug-in.\n";

const char InteractiveHelp[] =
    "Type a directive a line; 'help' shows them, 'quit' (or end of input) ends.\n"
    "Kestrin looks at the trade window once a frame: after 'ready', give 'frame'.\n";

/* The first word of a line, without blanks around it. */
std::string Word(const std::string& line)
{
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
    if (noColor && *noColor)
        return false;
    if (term && strcmp(term, "dumb") == 0)
        return false;
    return isatty(1);
}

int ExitCode(sim::PlayResult r)
{
    switch (r) {
    case sim::PlayResult::Done: return 0;
    case sim::PlayResult::Mismatch: return 1;
    case sim::PlayResult::BadInput: return 2;
    case sim::PlayResult::BadModule: return 3;
    }
    return 2;
}

int Interactive(const sim::PlayOptions& options)
{
    sim::ScenarioPlayer player(options, stdout);
    bool prompt = isatty(0);
    if (prompt)
        fputs(InteractiveHelp, stdout);
    std::string line;
    int number = 0;
    for (;;) {
        if (prompt) {
            fputs("tivsim> ", stdout);
            fflush(stdout);
        }
        if (!std::getline(std::cin, line))
            break;
        number++;
        std::string word = Word(line);
        if (word == "quit" || word == "exit")
            break;
        if (word == "help") {
            fputs(InteractiveHelp, stdout);
            fputs(sim::DirectiveHelp, stdout);
            fflush(stdout);
            continue;
        }
        sim::PlayResult r = player.Line(line, "stdin", number);
        if (r == sim::PlayResult::BadModule) {
            fprintf(stderr, "tivsim: %s\n", player.Error().c_str());
            return 3;
        }
        if (r != sim::PlayResult::Done)
            fprintf(stderr, "tivsim: %s\n", player.Error().c_str());
        else if (word == "ready")
            fputs("(the trader is ready; Kestrin sees it on the next frame: give 'frame')\n", stdout);
        fflush(stdout);
    }
    sim::PlayResult r = player.Finish();
    if (r != sim::PlayResult::Done) {
        fprintf(stderr, "tivsim: %s\n", player.Error().c_str());
        return ExitCode(r);
    }
    return 0;
}

} /* namespace */

int main(int argc, char** argv)
{
    sim::PlayOptions options;
    options.modulePath = sim::DefaultPluginPath();
    options.color = ColorByDefault();
    bool interactive = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "tivsim: %s needs a value\n%s", name, Usage);
                exit(2);
            }
            return argv[++i];
        };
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
        } else if (a == "--module") {
            options.modulePath = value("--module");
        } else if (a == "--settings") {
            options.settingsDirectory = value("--settings");
            struct stat st;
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
            if (options.frameMs < 1 || options.frameMs > 1000 || n.find_first_not_of("0123456789") != std::string::npos) {
                fprintf(stderr, "tivsim: --frame-ms takes 1 to 1000\n");
                return 2;
            }
        } else if (!a.empty() && a[0] == '-') {
            fprintf(stderr, "tivsim: unknown option %s\n%s", a.c_str(), Usage);
            return 2;
        } else {
            files.push_back(a);
        }
    }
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
    for (const std::string& file : files) {
        if (files.size() > 1 && !options.record)
            printf("== %s\n", file.c_str());
        std::string error;
        size_t checked = 0;
        sim::PlayResult r = sim::PlayFile(file, options, stdout, &error, &checked);
        fflush(stdout);
        if (r != sim::PlayResult::Done) {
            fprintf(stderr, "tivsim: %s\n", error.c_str());
            return ExitCode(r);
        }
        if (options.expect && !options.record) {
            if (checked == 0)
                fprintf(stderr, "tivsim: %s: no expect lines to check\n", file.c_str());
            else
                fprintf(stderr, "tivsim: %s: %zu expect lines checked, all matched\n", file.c_str(), checked);
        }
    }
    return 0;
}
