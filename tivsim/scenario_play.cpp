/*
 * Playing a scenario: the plug-in started with the ini lines' file, each
 * directive run in turn with the frames it lets pass, and the warnings of
 * trades Kestrin could not see.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "play_summary.h"
#include "scenario.h"
#include "scenario_words.h"
#include "settings_file_view.h"
#include "sim_host.h"
#include "temp_directory.h"
#include "trade_model.h"

namespace sim {

namespace {

/* The watcher takes up a trade when the window is open, the player's side
 * is empty and the trader has pressed Trade. */
bool AtDecidingPoint(const World& w)
{
    if (!w.windowOpen || !w.hisReady)
        return false;
    for (const Item& item : w.mySlots)
        if (item.present)
            return false;
    for (int64_t coin : w.myMoney)
        if (coin != 0)
            return false;
    return true;
}

} /* namespace */

// Uses the settings directory given, or makes a temporary one and marks it as owned. The directory
// is settled first because Reset takes it.
ScenarioPlayer::ScenarioPlayer(const PlayOptions& options, FILE* out) : options_(options), out_(out)
{
    directory_ = options.settingsDirectory;
    if (directory_.empty()) {
        directory_ = MakeTemporaryDirectory("tivsim-");
        ownDirectory_ = true;
    }
    Reset(directory_);
    Game().freeSlots = StartingFreeSlots;
}

ScenarioPlayer::~ScenarioPlayer()
{
    // The handle is still set when the play stopped before Finish unloaded the plug-in. Unloading
    // comes before the directory is removed, and a directory the caller gave is left in place.
    if (module_.handle)
        UnloadPlugin(&module_);
    if (ownDirectory_ && !directory_.empty()) {
        // With an error code given, a removal that fails does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

void ScenarioPlayer::Warn(const std::string& text)
{
    // Output and warnings go to different streams; flushing out_ first keeps their order when both
    // end up on one terminal.
    fflush(out_);
    fprintf(stderr, "tivsim: %s\n", text.c_str());
    fflush(stderr);
}

PlayResult ScenarioPlayer::StartPlugin()
{
    // Set before anything can fail, so that a failed start is not tried a second time.
    started_ = true;
    if (!ini_.empty()) {
        if (!RegularOrAbsent(directory_ + "/Kestrin.ini")) {
            error_ = directory_ + "/Kestrin.ini: not a regular file; the ini lines cannot be written to it";
            return PlayResult::BadInput;
        }
        struct stat st;
        std::string path = directory_ + "/Kestrin.ini";
        // A file in the temporary directory may be replaced freely, while one in a directory the
        // caller named needs replaceSettings. The file has to be written before InitializePlugin
        // is called below.
        if (!ownDirectory_ && !options_.replaceSettings && stat(path.c_str(), &st) == 0) {
            // where_ ends in a colon and the current line number. Cutting at the last colon keeps
            // colons within the path, and the first ini line's number takes the place of the
            // current one.
            error_ = where_.substr(0, where_.rfind(':')) + ":" + std::to_string(iniLine_) +
                     ": the ini lines would replace " + path +
                     ", which exists: give --replace-settings to let them, or leave out --settings";
            return PlayResult::BadInput;
        }
        std::ofstream file(directory_ + "/Kestrin.ini", std::ios::binary | std::ios::trunc);
        file << ini_;
    }
    std::string why;
    if (!LoadPlugin(options_.modulePath, &module_, &why)) {
        error_ = why;
        return PlayResult::BadModule;
    }
    module_.InitializePlugin();
    return PlayResult::Done;
}

// Plays one line. An expect line is compared with the output kept so far; any other directive
// first settles the output of the one before, then starts its own, runs, and has its events
// flushed into it.
PlayResult ScenarioPlayer::Line(const std::string& raw, const std::string& source, int number)
{
    PlayResult r = Check(raw, source, number);
    if (r != PlayResult::Done)
        return r;
    ParsedLine p;
    Parse(raw, source, number, &p);
    if (p.expect) {
        if (!options_.expect) {
            if (options_.keepGoing && !expectNoted_)
                Warn(where_ + ": note: expect lines are compared only with --expect (tivsim --expect -i); "
                              "this one and later ones are not");
            expectNoted_ = true;
            return PlayResult::Done;
        }
        return Expect(p.kind, p.expected);
    }
    if (options_.record)
        fprintf(out_, "%s\n", p.line.c_str());
    // Comments leave before CheckNothingPending, so they may stand between a directive and its
    // expect lines.
    if (p.comment)
        return PlayResult::Done;
    r = CheckNothingPending();
    if (r != PlayResult::Done)
        return r;
    StartOutput();
    // ini lines are only gathered. The first directive of another kind starts the plug-in, and
    // StartPlugin then writes them all at once.
    if (p.words[0] == "ini") {
        if (!iniLine_)
            iniLine_ = number_;
        ini_ += AfterFirstWord(p.text) + "\r\n";
        return PlayResult::Done;
    }
    if (!started_) {
        r = StartPlugin();
        if (r != PlayResult::Done)
            return r;
    }
    r = Directive(p.words, AfterFirstWord(p.text), true);
    if (r != PlayResult::Done)
        return r;
    WatchDecidingPoint();
    Flush();
    return PlayResult::Done;
}

void ScenarioPlayer::Frames(long long count)
{
    for (long long i = 0; i < count; i++) {
        const World& world = Game();
        // Judged on the world before OnPulse runs, as the plug-in is about to find it. An open
        // window that is not at the deciding point leaves the flag alone, so a trade already taken
        // up stays so.
        if (!world.windowOpen)
            watcherDecided_ = false;
        else if (AtDecidingPoint(world))
            watcherDecided_ = true;
        // A frame is about to run, so the plug-in gets to see the trade and the warning about an
        // unseen one no longer applies.
        readyLine_ = 0;
        AdvanceClock(options_.frameMs);
        module_.OnPulse();
    }
}

void ScenarioPlayer::WatchDecidingPoint()
{
    const World& world = Game();
    if (readyLine_ && !world.windowOpen) {
        Warn(where_.substr(0, where_.rfind(':')) + ":" + std::to_string(readyLine_) + ": warning: the trade with " +
             readyTrader_ + " was ready here, but its window closed at line " + std::to_string(number_) +
             " before any frame ran: Kestrin never saw it (give 'frame' after 'ready')");
        readyLine_ = 0;
    }
    if (AtDecidingPoint(world) && !watcherDecided_) {
        // The first line at which the trade was ready is kept; later directives do not move it.
        // The trader's name is copied because the warning may be given after the window has
        // closed.
        if (!readyLine_) {
            readyLine_ = number_;
            readyTrader_ = world.trader;
        }
    } else {
        readyLine_ = 0;
    }
}

PlayResult ScenarioPlayer::Finish()
{
    PlayResult r = CheckNothingPending();
    if (r != PlayResult::Done)
        return r;
    // The same warning for a trade still waiting when the scenario ends. It has to come before
    // ShutdownPlugin, as no more frames will run.
    if (readyLine_) {
        Warn(where_.substr(0, where_.rfind(':')) + ":" + std::to_string(readyLine_) + ": warning: the trade with " +
             readyTrader_ + " was ready here, but the scenario ended before any frame ran: Kestrin never saw it"
                            " (give 'frame' after 'ready')");
        readyLine_ = 0;
    }
    // A scenario of nothing but ini lines has not started the plug-in yet; starting it here still
    // writes the file and finds a module that does not load.
    if (!started_) {
        r = StartPlugin();
        if (r != PlayResult::Done)
            return r;
    }
    // The function lives in the module, so it has to be called before the module is unloaded.
    module_.ShutdownPlugin();
    UnloadPlugin(&module_);
    if (options_.record)
        return PlayResult::Done;
    // Shows the events made during shutdown. A recording has returned above, so it holds neither
    // these nor the summary.
    Flush();

    PrintSummary(out_, directory_ + "/Kestrin.ini");
    return PlayResult::Done;
}

} /* namespace sim */
