/*
 * Scenarios: small text files of directives that play an evening in the
 * simulated host, one directive a line. See the README for the format.
 */
#ifndef TIVSIM_SCENARIO_H
#define TIVSIM_SCENARIO_H

#include <stdio.h>

#include <string>
#include <vector>

#include "directive_help.h"
#include "plugin_module.h"

namespace sim {

/* The world a scenario starts in, unless it says otherwise: in game, 10 free
 * slots, all 10 top-level slots empty (no bags yet), no partial stacks, no
 * trade window, the clock at 20:00:00. */
const int StartingFreeSlots = 10;

struct PlayOptions {
    std::string modulePath;
    std::string settingsDirectory; /* empty: a temporary one */
    bool expect = false;  /* compare the expect lines */
    bool record = false;  /* print the scenario with its expect lines refreshed */
    bool debug = false;   /* show debug lines */
    bool time = false;    /* each output line starts with the simulated time */
    bool color = false;   /* render colour codes for a terminal */
    bool replaceSettings = false; /* ini lines may replace a file in settingsDirectory */
    bool keepGoing = false; /* -i: a difference is shown and comparing goes on */
    int frameMs = 50;
};

/* Why a scenario stopped. */
enum class PlayResult { Done, Mismatch, BadInput, BadModule };

class ScenarioPlayer {
public:
    ScenarioPlayer(const PlayOptions& options, FILE* out);
    ~ScenarioPlayer();

    /* Checks one line without playing anything: its form, and what the
     * lines checked before it allow. */
    PlayResult Check(const std::string& text, const std::string& source, int number);
    /* Forgets what Check has seen, so that the lines can be played. */
    void RestartChecks();
    /* Debug lines are compared with expect lines only when on. */
    void CompareDebug(bool on) { compareDebug_ = on; }
    /* Checks and runs one directive; number and source name the line in
     * messages. */
    PlayResult Line(const std::string& text, const std::string& source, int number);
    /* Ends the scenario: checks what is left to expect, stops the plug-in,
     * prints the summary. */
    PlayResult Finish();
    const std::string& Error() const { return error_; }
    /* Expect lines matched so far. */
    size_t Checked() const { return checked_; }
    /* Differences shown and gone past (keepGoing only). */
    size_t Differences() const { return differences_; }

private:
    struct ParsedLine {
        std::string line;  /* as written, without its CR */
        std::string text;  /* without its comment */
        std::vector<std::string> words;
        bool comment = false;
        bool expect = false;
        std::string kind, expected;
    };
    PlayResult Parse(const std::string& raw, const std::string& source, int number, ParsedLine* p);
    /* With apply false only the line's own form and the checks' state are
     * looked at; with it true the directive runs. */
    PlayResult Directive(const std::vector<std::string>& words, const std::string& rest, bool apply);
    /* Frames pass; each notes what the watcher would see first. */
    void Frames(long long count);
    /* Warns of a trade Kestrin would decide that closed before a frame ran. */
    void WatchDecidingPoint();
    void Warn(const std::string& text);
    PlayResult Difference(const std::string& text);
    PlayResult Expect(const std::string& kind, const std::string& text);
    /* A difference in the output of the directive last run: told once, and
     * its other lines are not compared. */
    PlayResult Differs(const std::string& text);
    PlayResult CheckNothingPending();
    /* A directive is about to run: its output starts. */
    void StartOutput();
    /* Whether the output line at index shows an option: a status line
     * ("Status KEY is Currently: ...") or a line of the file's [Settings]. */
    bool OptionLine(size_t index) const;
    PlayResult StartPlugin();
    void Flush();
    /* Shows one output line and keeps it to be matched by expect lines. */
    void Emit(const std::string& kind, const std::string& text, int64_t clockMs);

    PlayOptions options_;
    FILE* out_;
    std::string error_;
    std::string where_;
    std::string ini_;
    int iniLine_ = 0; /* the first ini line */
    std::string directory_;
    bool ownDirectory_ = false;
    bool started_ = false;
    PluginModule module_;
    size_t seen_ = 0;
    std::vector<std::pair<std::string, std::string>> pending_;
    size_t matched_ = 0;
    /* An "expect ..." line: output may be passed over up to the line the
     * next expect line names, or to the end of the directive's output. */
    bool skipping_ = false;
    /* After "expect ...", option lines that no expect line names are passed
     * over to the end of the directive's output. */
    bool passOptions_ = false;
    bool outputDiffered_ = false;
    std::string outputWhere_; /* the line of the directive that made the output */
    size_t checked_ = 0;
    size_t differences_ = 0;
    bool compareDebug_ = false;
    bool expectNoted_ = false;
    int number_ = 0;
    /* What Check has seen: a directive other than ini, an open. */
    bool checkDirective_ = false;
    bool checkOpened_ = false;
    /* The free slots and empty top-level slots the scenario last gave, and
     * the lines that gave them (0: not given). */
    long long checkFree_ = 0, checkTop_ = 0;
    int checkFreeLine_ = 0, checkTopLine_ = 0;
    /* The watcher as the frames leave it: a trade it has decided in a
     * window it has not yet seen closed. */
    bool watcherDecided_ = false;
    int openLine_ = 0;
    /* The last trade line ("trade with X completed") and the line whose
     * directive made it: what closed the window, if a trade did. */
    std::string closedBy_;
    int closedLine_ = 0;
    /* The line where the window last became ready to decide, until a frame runs. */
    int readyLine_ = 0;
    std::string readyTrader_;
};

/* Plays a scenario file. Every line is checked before any is played: a
 * scenario with mistakes plays nothing, and error holds each mistake on a
 * line of its own. */
PlayResult PlayFile(const std::string& path, const PlayOptions& options, FILE* out, std::string* error,
                    size_t* checked = nullptr);

} /* namespace sim */

#endif
