/* Several game clients on one Kestrin.ini: two processes, each with the
 * built module loaded in the simulated host, on one settings folder. On the
 * Windows build they run under Wine with the platform's private-profile
 * functions. */
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "client_process.h"
#include "plugin_fixture.h"
#include "shared_settings_fixture.h"

#if defined(_WIN32)
#  include <windows.h>
#endif

namespace {

using test::Client;
using test::SharedSettings;


const char Accept[] = "/nomodkey /notify tradewnd TRDW_Trade_Button leftmouseup ";
const char Cancel[] = "/nomodkey /notify tradewnd TRDW_Cancel_Button leftmouseup ";

/* Client B was loaded before A added Bob; B's own add keeps Bob, and A's
 * next change keeps Carl. */
TEST_F(SharedSettings, ANameAddedInOneClientSurvivesTheOthersChange)
{
    std::string a = "start\ntouch " + Mark("a-up") + "\nwait " + Mark("b-up") + "\ntype /autotrade Bob\ntouch " +
                    Mark("a-added") + "\nwait " + Mark("b-added") + "\ntype /autotrade Dan\ntype /autotrade list\n";
    std::string b = "start\ntouch " + Mark("b-up") + "\nwait " + Mark("a-added") + "\ntype /autotrade Carl\ntouch " +
                    Mark("b-added") + "\n";
    auto logs = Play({a, b});
    EXPECT_EQ(Names(), (std::map<std::string, int>{{"bob", 1}, {"carl", 1}, {"dan", 1}}));
    std::vector<std::string> listed = Only(logs[0], "chat \aw-- '\at");
    EXPECT_EQ(listed, std::vector<std::string>({"bob\aw'", "carl\aw'", "dan\aw'"}));
}

/* A name one client adds is honoured by the other's next trade, and a
 * name one removes is refused there, without a reload. */
TEST_F(SharedSettings, TheOthersListCountsAtTheNextTrade)
{
    SetIni("[Settings]\nAutoAcceptEveryone=FALSE\nAutoReject=TRUE\nEchoTradeInfo=FALSE\nReportTradeReject=FALSE\n");
    std::string a = "start\ntouch " + Mark("a-up") + "\ntrade Tova\ntouch " + Mark("a-first") + "\nwait " +
                    Mark("b-added") + "\ntrade Tova\ntouch " + Mark("a-second") + "\nwait " + Mark("b-removed") +
                    "\ntrade Tova\n";
    std::string b = "wait " + Mark("a-up") + "\nstart\nwait " + Mark("a-first") + "\ntype /autotrade Tova\ntouch " +
                    Mark("b-added") + "\nwait " + Mark("a-second") + "\ntype /autotrade remove tova\ntouch " +
                    Mark("b-removed") + "\n";
    auto logs = Play({a, b});
    EXPECT_EQ(Only(logs[0], "command "), std::vector<std::string>({Cancel, Accept, Cancel}));
}

/* The settings folder spelled other ways that name the same folder, as
 * players' shortcuts and hosts spell it. */
std::vector<std::pair<std::string, std::string>> Spellings(const std::string& folder)
{
#if defined(_WIN32)
    std::string back = folder;
    std::replace(back.begin(), back.end(), '/', '\\');
    std::string upper = back, forward = back, doubled = back;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return (char)toupper((unsigned char)c); });
    std::replace(forward.begin(), forward.end(), '\\', '/');
    doubled.insert(doubled.find_last_of('\\'), "\\");
    char shortName[MAX_PATH] = "";
    GetShortPathNameA(back.c_str(), shortName, sizeof shortName);
    return {{"a trailing \\.", back + "\\."}, {"upper case", upper}, {"forward slashes", forward},
            {"the 8.3 name", shortName}, {"a doubled separator", doubled}};
#else
    std::string parent = folder.substr(0, folder.find_last_of('/'));
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    return {{"a trailing /.", folder + "/."}, {"a doubled separator", parent + "//" + name},
            {"a step up and back", folder + "/../" + name}};
#endif
}

/* A Settings section in normal form, so that no load writes to it. */
const std::string Flags = test::NormalIni({{"AutoAcceptEveryone", false},
                                           {"ReportTradeReject", false},
                                           {"EchoTradeInfo", false},
                                           {"AllowGoldandLowerDump", false}}) +
                          "AutoDelay=5\n";

/* Two clients, the folder spelled differently in each, adding fifty names
 * and forty-nine as fast as they can (with the name already there, the
 * list's 100): every name lands in the file exactly once, the name already
 * there stays, and no flag changes. */
TEST_F(SharedSettings, FiftyNamesFromEachOfTwoClientsAllLandOnceWhateverTheSpelling)
{
    const std::vector<std::pair<std::string, std::string>> spellings = Spellings(Settings());
    for (size_t round = 0; round < spellings.size(); round++) {
        const auto& spelling = spellings[round];
        SCOPED_TRACE(spelling.first + ": " + spelling.second);
        ASSERT_NE(spelling.second, Settings());
        SetIni(Flags + "[Names]\nName0=keeper\n");
        std::string n = std::to_string(round);
        std::string a, b;
        std::map<std::string, int> expected{{"keeper", 1}};
        FiftyAndFortyNineAdds(n, &a, &b, &expected);
        auto logs = Play({a, b}, 240, {Settings(), spelling.second});
        EXPECT_EQ(Names(), expected);
        EXPECT_EQ(Only(logs[0], "chat Adding").size(), 50u) << "each add told once";
        EXPECT_EQ(Only(logs[1], "chat Adding").size(), 49u) << "each add told once";
        EXPECT_EQ(test::Lf(Ini()).substr(0, Flags.size()), Flags);
    }
}

/* Another client holds the lock (and changes the file meanwhile) while two
 * clients type commands and trade: each refused command is told, nothing
 * is written without the lock, trades are decided with what memory holds;
 * with the lock back, the file as the holder left it counts and a change
 * lands on it. (A frame deciding while another client is at work decides
 * with memory too: B trades only once A is done.) */
TEST_F(SharedSettings, AClientHoldingTheLockStopsEveryOthersSettingsWork)
{
    SetIni(Flags + "[Names]\nName0=bob\n");
    std::string a = "start\ntouch " + Mark("a-up") + "\nwait " + Mark("held") +
                    "\ntype /autotrade carl\ntype /autotrade report\ntrade Bob\ntrade Tova\ntouch " + Mark("a-done") +
                    "\nwait " + Mark("released") + "\ntype /autotrade carl\ntrade Tova\ntouch " + Mark("a-final") + "\n";
    std::string b = "wait " + Mark("a-up") + "\nstart\ntouch " + Mark("b-up") + "\nwait " + Mark("held") +
                    "\ntype /autotrade remove bob\ntype /autotrade on\ntype /autotrade delay 9\ntype /autotrade reload\n"
                    "trade Stranger\ntouch " + Mark("b-done") + "\nwait " + Mark("released") + "\nwait " + Mark("a-final") +
                    "\ntrade Tova\n";
    std::string spelled = Spellings(Settings())[0].second;
    Client holder("settings_lock_holder",
                  {spelled, Mark("b-up"), Mark("held"), Mark("released"), "Name1=tova", Mark("a-done"), Mark("b-done")});
    auto logs = Play({a, b});
    EXPECT_EQ(holder.Finish(120), 0) << "the holder found the file as it left it (5: written without the lock)";

    const std::string busy = "\arKestrin\aw::\ayKestrin.ini is busy in another client; nothing changed.";
    std::string delayed = Cancel;
    EXPECT_EQ(logs[0], std::vector<std::string>({"chat " + busy, "chat " + busy, std::string("command ") + Accept,
                                                 "command " + delayed,
                                                 "chat Adding \ay< carl >\ax to list of people you'll always trade with",
                                                 std::string("command ") + Accept}));
    EXPECT_EQ(logs[1], std::vector<std::string>({"chat " + busy, "chat " + busy, "chat " + busy,
                                                 "chat \arKestrin\aw::\ayReloading options.", "chat " + busy,
                                                 "command " + delayed, std::string("command ") + Accept}));
    EXPECT_EQ(Names(), (std::map<std::string, int>{{"bob", 1}, {"tova", 1}, {"carl", 1}}));
    EXPECT_EQ(test::Lf(Ini()).substr(0, Flags.size()), Flags);
}

/* Three clients adding names to a file that holds 2 MB of other sections:
 * every name lands once and every other section stays whole. */
TEST_F(SharedSettings, ThreeClientsOnALargeFileLoseNothing)
{
    std::string extra;
    for (int s = 0; extra.size() < 2 * 1024 * 1024; s++) {
        extra += "[Extra" + std::to_string(s) + "]\n";
        for (int k = 0; k < 10; k++)
            extra += "Key" + std::to_string(k) + "=" + std::string(90, (char)('a' + (s + k) % 26)) + "\n";
    }
    SetIni(Flags + extra + "[Names]\nName0=keeper\n");
    std::string prefix = test::Lf(Ini()).substr(0, Flags.size() + extra.size() + 8);
    std::vector<std::string> scripts;
    std::map<std::string, int> expected{{"keeper", 1}};
    for (int c = 0; c < 3; c++) {
        std::string script = "start\ntouch " + Mark("up" + std::to_string(c)) + "\n";
        for (int other = 0; other < 3; other++)
            script += "wait " + Mark("up" + std::to_string(other)) + "\n";
        for (int i = 0; i < 10; i++) {
            std::string name = "c" + std::to_string(c) + "n" + std::to_string(i);
            script += "retry /autotrade " + name + "\n";
            expected[name] = 1;
        }
        scripts.push_back(script);
    }
    Play(scripts, 600);
    EXPECT_EQ(Names(), expected);
    std::string now = test::Lf(Ini());
    EXPECT_TRUE(now.compare(0, prefix.size(), prefix) == 0) << "the other sections whole, the Names section last";
}

/* Both clients toggle the same flag once, at the same moment, round after
 * round: each toggle flips what the file holds then, so each round ends
 * with the flag as it began, one client told ON and the other OFF. */
TEST_F(SharedSettings, TwoTogglesAtOnceAreTwoFlips)
{
    SetIni(Flags + "[Names]\nName0=bob\n");
    std::string a = "start\n", b = "start\n";
    const int rounds = 5;
    for (int r = 0; r < rounds; r++) {
        std::string n = std::to_string(r);
        a += "touch " + Mark("a" + n) + "\nwait " + Mark("b" + n) + "\ntype /autotrade report\ntouch " +
             Mark("a-done" + n) + "\nwait " + Mark("b-done" + n) + "\n";
        b += "touch " + Mark("b" + n) + "\nwait " + Mark("a" + n) + "\ntype /autotrade report\ntouch " +
             Mark("b-done" + n) + "\nwait " + Mark("a-done" + n) + "\n";
    }
    auto logs = Play({a, b});
    std::vector<std::string> saidA = Only(logs[0], "chat ReportTradeReject is now: ");
    std::vector<std::string> saidB = Only(logs[1], "chat ReportTradeReject is now: ");
    ASSERT_EQ(saidA.size(), (size_t)rounds);
    ASSERT_EQ(saidB.size(), (size_t)rounds);
    for (int r = 0; r < rounds; r++)
        EXPECT_NE(saidA[r], saidB[r]) << "round " << r;
    EXPECT_EQ(Flag("ReportTradeReject"), "FALSE");
}

/* Two clients toggling a flag each, 300 times at once: every toggle is
 * told, either as a flip or as refused because the other client held the
 * file too long (a slow disk makes that happen; it changes nothing). The
 * flips each client is told alternate, neither changes the other's flag or
 * any name, and each flag ends as its client's flips leave it. Then, with
 * the other client done, one more toggle each is a flip, whatever the
 * machine. What the test forbids: a flip told but not stored, a refusal
 * that changed something, a toggle told nothing. */
TEST_F(SharedSettings, TogglingOptionsInTwoClientsLosesNothing)
{
    const test::FlagValues start = {{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}, {"AutoReject", false}};
    SetIni(test::NormalIni(start) + "AutoDelay=7\n[Names]\nName0=bob\nName1=carl\n");
    const int toggles = 300;
    const char* typed[2] = {"type /autotrade report\n", "type /autotrade echo\n"};
    std::string a = "start\ntouch " + Mark("a-up") + "\nwait " + Mark("b-up") + "\n";
    std::string b = "start\ntouch " + Mark("b-up") + "\nwait " + Mark("a-up") + "\n";
    for (int i = 0; i < toggles; i++) {
        a += typed[0];
        b += typed[1];
    }
    a += "touch " + Mark("a-done") + "\nwait " + Mark("b-done") + "\n" + typed[0] + "touch " + Mark("a-alone") + "\n";
    b += "touch " + Mark("b-done") + "\nwait " + Mark("a-alone") + "\n" + typed[1] + "type /autotrade list\n";
    const char* key[2] = {"ReportTradeReject", "EchoTradeInfo"};
    const bool began[2] = {Flag(key[0]) == "TRUE", Flag(key[1]) == "TRUE"};
    auto logs = Play({a, b}, 240);
    ASSERT_EQ(logs.size(), 2u);
    const std::string busy = "chat \arKestrin\aw::\ayKestrin.ini is busy in another client; nothing changed.";
    for (int c = 0; c < 2; c++) {
        SCOPED_TRACE(std::string("client ") + (c == 0 ? "a, " : "b, ") + key[c]);
        const std::string flipped = std::string("chat ") + key[c] + " is now: ";
        std::vector<std::string> told;
        for (const std::string& line : logs[c])
            if (line.rfind(flipped, 0) == 0 || line == busy)
                told.push_back(line);
        ASSERT_EQ(told.size(), (size_t)toggles + 1) << "each toggle told, as a flip or as refused";
        EXPECT_NE(told.back(), busy) << "the toggle made alone is a flip";
        bool on = began[c];
        int refused = 0;
        for (size_t i = 0; i < told.size(); i++) {
            if (told[i] == busy) {
                refused++;
                continue;
            }
            on = !on;
            ASSERT_EQ(told[i], flipped + (on ? "\agON" : "\arOFF")) << "toggle " << i + 1;
        }
        EXPECT_EQ(Flag(key[c]), on ? "TRUE" : "FALSE") << "as the flips told leave it";
        printf("%s: %d toggles refused as the file was busy\n", key[c], refused);
    }
    for (const test::ExpectedFlag& f : test::ExpectedFlags()) {
        if (f.key != std::string(key[0]) && f.key != std::string(key[1])) {
            EXPECT_EQ(Flag(f.key), test::FlagValue(start, f) ? "TRUE" : "FALSE") << f.key;
        }
    }
    EXPECT_EQ(Flag("AutoDelay"), "7");
    EXPECT_EQ(Names(), (std::map<std::string, int>{{"bob", 1}, {"carl", 1}}));
    EXPECT_EQ(Only(logs[1], "chat \aw-- '\at"), std::vector<std::string>({"bob\aw'", "carl\aw'"}));
}

/* A client killed at spread moments while it toggles an option of a 1 MB
 * file again and again leaves the file as it was before a toggle or after
 * it, byte for byte; the next client to start removes the temporaries of
 * clients no longer running, and only theirs. */
TEST_F(SharedSettings, AClientKilledInTheMiddleOfAChangeLeavesTheOldFileOrTheNew)
{
    std::string extra;
    for (int s = 0; extra.size() < 1024 * 1024; s++)
        extra += "[Extra" + std::to_string(s) + "]\nKey=" + std::string(200, (char)('a' + s % 26)) + "\n";
    SetIni(Flags + extra + "[Names]\nName0=bob\n");
    std::string before = Ini();
    Play({"start\ntype /autotrade report\n"});
    std::string after = Ini();
    ASSERT_NE(after, before);

    /* Temporaries of a client that has ended, and of one still running. */
    test::WriteFile(dir.file("idle.txt"), "wait " + Mark("never") + "\n");
    Client ended("settings_client", {Settings(), dir.file("none.txt"), dir.file("none.log")});
    EXPECT_EQ(ended.Finish(60), 2) << "no script: it ends at once";
    Client running("settings_client", {Settings(), dir.file("idle.txt"), dir.file("idle.log")});
    auto temporary = [&](long process) {
        char name[64];
        snprintf(name, sizeof name, "Kestrin.ini.kestrin-%lx-3", (unsigned long)process);
        return std::string(name);
    };
    test::WriteFile(Settings() + "/" + temporary(ended.Id()), "half");
    test::WriteFile(Settings() + "/" + temporary(running.Id()), "half");
    /* Another file's, of the same length of name, made by the ended one. */
    std::string other = "Kestrel.ini" + temporary(ended.Id()).substr(11);
    test::WriteFile(Settings() + "/" + other, "mine");
    Play({"start\n"});
    std::vector<std::string> kept = Leftovers();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<std::string>({other, temporary(running.Id())}));
    running.Kill();
    std::filesystem::remove(Settings() + "/" + other);

    for (int k = 0; k < 24; k++) {
        SCOPED_TRACE("kill " + std::to_string(k));
        std::string script = "start\ntouch " + Mark("ready" + std::to_string(k)) + "\n";
        for (int i = 0; i < 400; i++)
            script += "type /autotrade report\n";
        test::WriteFile(dir.file("toggler.txt"), script);
        Client toggler(Settings(), dir.file("toggler.txt"), dir.file("toggler.log"));
        AwaitMark("ready" + std::to_string(k));
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 2750 * k));
        toggler.Kill();
        std::string now = Ini();
        ASSERT_TRUE(now == before || now == after) << now.size() << " bytes";
        Play({"start\n"});
        EXPECT_EQ(Leftovers(), std::vector<std::string>()) << "removed at the next start";
    }
}

/* Another client turns accepting everyone off while this client's accept
 * of a stranger waits on its delay: the frame of the deadline, which looks
 * at the file, finds the change; no accept is pressed, the stranger is
 * decided again under the file's options (cancelled after a delay of its
 * own), told in one line. The same client's change of the delay alone
 * leaves the accept to be pressed at its deadline. */
TEST_F(SharedSettings, AnotherClientsChangeReachesAWaitingPress)
{
    struct Case {
        const char* typed;
        std::vector<std::string> chat, atTheDeadline, later;
    } cases[] = {
        {"/autotrade off",
         {"The accept for \ay< Nessa >\ax was not pressed: the options or the list changed during the delay, and "
          "the trade is decided again."},
         {},
         {Cancel}},
        {"/autotrade delay 150", {}, {Accept}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetIni("[Settings]\nAutoDelay=20\nEchoTradeInfo=FALSE\nReportTradeReject=FALSE\n");
        sim::Reset(Settings());
        sim::PluginModule module;
        std::string error;
        ASSERT_TRUE(sim::LoadPlugin(sim::DefaultPluginPath(), &module, &error)) << error;
        module.InitializePlugin();
        auto frames = [&](int n) {
            for (int i = 0; i < n; i++) {
                sim::AdvanceClock(50);
                module.OnPulse();
            }
        };
        sim::World& w = sim::Game();
        sim::OpenTrade(w, "Nessa");
        w.freeSlots = 20;
        w.hisSlots[0].present = true;
        w.hisSlots[0].name = "Gem";
        w.hisReady = true;
        sim::ClearEvents();
        frames(11);
        ASSERT_TRUE(sim::Texts(sim::EventKind::Command).empty()) << "the accept waits";
        Play({"start\ntype " + std::string(c.typed) + "\n"});
        frames(29);
        EXPECT_TRUE(sim::Texts(sim::EventKind::Command).empty()) << "memory stands until the deadline's look";
        frames(1);
        EXPECT_EQ(sim::Texts(sim::EventKind::Chat), c.chat);
        EXPECT_EQ(sim::Texts(sim::EventKind::Command), c.atTheDeadline);
        sim::ClearEvents();
        frames(40);
        EXPECT_EQ(sim::Texts(sim::EventKind::Command), c.later);
        module.ShutdownPlugin();
        sim::UnloadPlugin(&module);
    }
}

} /* namespace */
