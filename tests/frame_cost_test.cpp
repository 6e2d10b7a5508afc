/* What a frame and a decision cost the game, counted (not timed) with the
 * built module in the simulated host: expansions, the plug-in's own heap
 * allocations, file accesses and clock reads, and for a frame of a delay
 * that it makes no system call. */
#include <linux/seccomp.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "cost_counters.h"
#include "trade_fixture.h"

#include <cstdio>

using test::TradeTest;

namespace {

class FrameCost : public TradeTest {
protected:
    struct Cost {
        unsigned long expansions, allocations, files;
    };
    template <typename F>
    Cost Measure(F run)
    {
        unsigned long e = sim::ExpansionCount(), a = sim::PluginAllocations(), f = sim::PluginFileAccesses();
        run();
        return Cost{sim::ExpansionCount() - e, sim::PluginAllocations() - a, sim::PluginFileAccesses() - f};
    }
    void Pulse() { module.OnPulse(); }
    static std::string Hundred()
    {
        std::string names;
        for (int i = 0; i < 100; i++)
            names += "Name" + std::to_string(i) + "=name" + std::to_string(i) + "\n";
        return names;
    }
    /* A file last written an hour ago, loaded again: its stamp is settled,
     * so a look alone can tell it unchanged. */
    void Settle()
    {
        std::filesystem::last_write_time(iniPath(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        Type("/autotrade reload");
    }
    void Trade(const std::string& trader)
    {
        Open(trader);
        Put(9, "Item", false);
        W().hisReady = true;
    }
};

TEST_F(FrameCost, FramesAllocateNothingAndTouchNoFile)
{
    Configure("AutoDelay=20\n");
    Settle();
    Cost closed = Measure([&] { Pulse(); });
    EXPECT_EQ(closed.expansions, 1u);
    EXPECT_EQ(closed.allocations, 0u);
    EXPECT_EQ(closed.files, 0u);

    Open("Bob");
    Cost open = Measure([&] { Pulse(); });
    EXPECT_EQ(open.expansions, 14u);
    EXPECT_EQ(open.allocations, 0u);
    EXPECT_EQ(open.files, 0u);

    for (int t = 9; t <= 16; t++)
        Put(t, "Item " + std::to_string(t), t % 2 == 0, 5, 20, t == 9 ? 8 : 0);
    W().hisReady = true;
    Cost decision = Measure([&] { Pulse(); });
    EXPECT_LE(decision.expansions, 14u + 1 + 63 + 21 + 1)
        << "tests, name, evaluation, the offer as decided for the delayed accept, report time";
    EXPECT_EQ(decision.allocations, 0u);
    EXPECT_EQ(decision.files, 1u) << "one look at the unchanged settings file";

    /* While the delayed accept waits: the window test, the trader's name,
     * the player's own side (8 slots, 4 coin fields), the watched offer
     * (ready, 4 coins, 8 names, a stack count per item); one clock read. */
    unsigned long reads = sim::PluginClockReads();
    Cost waiting = Measure([&] { Pulse(); });
    EXPECT_EQ(waiting.expansions, 1u + 1 + 12 + 21);
    EXPECT_EQ(waiting.allocations, 0u);
    EXPECT_EQ(waiting.files, 0u);
    EXPECT_EQ(sim::PluginClockReads() - reads, 1u);

    /* The offer changes: cancelled at once, told in one chat line, the
     * clock not read. */
    W().hisSlots[0].name = "Swapped";
    reads = sim::PluginClockReads();
    Cost cancelled = Measure([&] { Pulse(); });
    EXPECT_LE(cancelled.expansions, 1u + 1 + 12 + 21);
    EXPECT_EQ(cancelled.allocations, 0u);
    EXPECT_EQ(cancelled.files, 0u);
    EXPECT_EQ(sim::PluginClockReads() - reads, 0u);
}

/* A delayed cancel's frames look at the window and the trader alone; after
 * the press the latched frames expand the fourteen tests. */
TEST_F(FrameCost, ADelayedCancelWatchesTheWindowAndTheTraderAlone)
{
    Configure("AutoDelay=20\nAllowGoldandLowerDump=FALSE\n");
    Open("Bob");
    Coin(0, 1);
    W().hisReady = true;
    unsigned long reads = sim::PluginClockReads();
    Pulse();
    EXPECT_EQ(sim::PluginClockReads() - reads, 1u) << "the deadline noted";
    ASSERT_TRUE(W().windowOpen) << "the cancel waits for its delay";
    reads = sim::PluginClockReads();
    Cost waiting = Measure([&] { Pulse(); });
    EXPECT_EQ(waiting.expansions, 2u);
    EXPECT_EQ(waiting.allocations, 0u);
    EXPECT_EQ(waiting.files, 0u);
    EXPECT_EQ(sim::PluginClockReads() - reads, 1u);
    /* Held open after the cancel, as a game that ignored it would. */
    sim::SetValue("${Window[tradewnd].Open}", "TRUE");
    Frames(40);
    ASSERT_EQ(Commands().back(), Cancel);
    reads = sim::PluginClockReads();
    Cost latched = Measure([&] { Pulse(); });
    EXPECT_EQ(latched.expansions, 14u);
    EXPECT_EQ(latched.allocations, 0u);
    EXPECT_EQ(sim::PluginClockReads() - reads, 0u);
}

/* A frame of the delay makes no system call at all: run in a child held to
 * read, write and exit by the kernel (seccomp's strict mode), which kills
 * it at any other call. The clock is the simulated one, as everywhere in
 * the tests; the platform's own (the vDSO, GetTickCount64) is no call
 * either. The host's heap is given room first, so that its own strings
 * need none. */
TEST_F(FrameCost, AFrameOfTheDelayMakesNoSystemCall)
{
    Configure("AutoDelay=150\n");
    Settle();
    Open("Bob");
    for (int t = 9; t <= 16; t++)
        Put(t, "Item " + std::to_string(t), t % 2 == 0, 5, 20);
    W().hisReady = true;
    sim::ClearEvents();
    Pulse();
    ASSERT_TRUE(Commands().empty()) << "the accept waits";
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        mallopt(M_TOP_PAD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        free(malloc(32 << 20));
        Pulse();
        if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
            _exit(4);
        for (int i = 0; i < 20; i++)
            Pulse();
        syscall(SYS_exit, Commands().empty() ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 4)
        GTEST_SKIP() << "the kernel offers no seccomp here: nothing was checked";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
}

/* A frame of an accept's delay formats nothing (its texts are constants,
 * copied); the frame of its deadline makes one look at the file, the one
 * a deciding frame makes, whether it presses or, the file having changed,
 * the accept is taken back and the trade decided again in that frame. */
TEST_F(FrameCost, AWaitingFrameFormatsNothingAndThePressFrameLooksOnce)
{
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the file changed" : "the file as loaded");
        Configure("AutoDelay=20\n" + std::string(Quiet));
        Settle();
        Open("Nessa");
        for (int t = 9; t <= 16; t++)
            Put(t, "Item " + std::to_string(t), t % 2 == 0, 5, 20);
        W().hisReady = true;
        sim::ClearEvents();
        unsigned long formats = sim::PluginFormats();
        Pulse();
        ASSERT_TRUE(Commands().empty()) << "the accept waits";
        EXPECT_EQ(sim::PluginFormats() - formats, 0u) << "a deciding frame that accepts composes no text either";
        formats = sim::PluginFormats();
        Cost waiting = Measure([&] { Frames(39); });
        EXPECT_EQ(sim::PluginFormats() - formats, 0u) << "a waiting frame composes nothing";
        EXPECT_EQ(waiting.files, 0u);
        EXPECT_EQ(waiting.allocations, 0u);
        if (changed) {
            /* Another client's change, the file left in normal form. */
            std::string text = Ini();
            text.replace(text.find("AutoAcceptEveryone=TRUE"), 23, "AutoAcceptEveryone=FALSE");
            SetIni(text);
        }
        unsigned long opens = sim::PluginFileOpens();
        formats = sim::PluginFormats();
        Cost press = Measure([&] { Frame(); });
        if (changed) {
            EXPECT_GE(sim::PluginFormats() - formats, 2u) << "the chat line and the new decision's tell, counted";
            EXPECT_EQ(sim::PluginFileOpens() - opens, 1u) << "one read of the changed file, for both";
            EXPECT_EQ(Commands(), std::vector<std::string>({"/tell Nessa I'm not interested in anything you have"}));
            /* The same look and read made by a deciding frame: the press
             * frame's new decision looks at the file no second time. */
            Frames(41);
            W().windowOpen = false;
            Frame();
            W() = sim::World();
            Frame();
            std::string again = Ini();
            again.replace(again.find("AutoDelay=20"), 12, "AutoDelay=21");
            SetIni(again);
            Open("Nessa");
            for (int t = 9; t <= 16; t++)
                Put(t, "Item " + std::to_string(t), t % 2 == 0, 5, 20);
            W().hisReady = true;
            Cost deciding = Measure([&] { Pulse(); });
            EXPECT_EQ(press.files, deciding.files) << "the press frame's files are a deciding frame's";
        } else {
            EXPECT_EQ(press.files, 1u) << "one look";
            EXPECT_EQ(press.allocations, 0u);
            EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
        }
        Unload();
        sim::Reset(dir.path());
    }
}

/* The deciding frame loads the file only when the look shows it changed,
 * and the load is one read of it; the next trade is back to one look. */
TEST_F(FrameCost, ADecidingFrameReadsTheFileOnlyWhenItChanged)
{
    Configure("AutoAcceptEveryone=FALSE\n" + std::string(Quiet));
    Settle();
    SetIni(test::Lf(test::ReadFile(iniPath())) + "[Names]\nName0=Bob\n");
    Trade("Bob");
    unsigned long opens = sim::PluginFileOpens(), renames = sim::PluginFileRenames();
    Cost changed = Measure([&] { Pulse(); });
    EXPECT_EQ(sim::PluginFileOpens() - opens, 1u) << "one read of the changed file";
    EXPECT_EQ(sim::PluginFileRenames() - renames, 0u) << "a file in normal form is not written";
    EXPECT_GT(changed.files, 1u);
    EXPECT_EQ(Commands().back(), Accept) << "Bob, written into the file by hand, is on the list";

    Frame();
    W().windowOpen = false;
    Frame();
    Settle();
    Trade("Bob");
    Cost unchanged = Measure([&] { Pulse(); });
    EXPECT_EQ(unchanged.files, 1u);
    EXPECT_EQ(unchanged.allocations, 0u);

    /* The file gone: the first deciding frame finds it so and says so;
     * while it stays gone, each later one is back to the one look. */
    Frame();
    W().windowOpen = false;
    Frame();
    std::remove(iniPath().c_str());
    Trade("Bob");
    Cost gone = Measure([&] { Pulse(); });
    EXPECT_GT(gone.files, 1u);
    for (int trade = 0; trade < 2; trade++) {
        SCOPED_TRACE(trade);
        Frame();
        W().windowOpen = false;
        Frame();
        Trade("Bob");
        sim::ClearEvents();
        Cost stillGone = Measure([&] { Pulse(); });
        EXPECT_EQ(stillGone.files, 1u);
        EXPECT_EQ(stillGone.allocations, 0u);
        EXPECT_EQ(Commands().back(), Accept) << "the list in memory still holds Bob";
    }
}

/* The module detached and attached again with the host's settings folder
 * moved: the deciding frame looks at the new file, not at the one the
 * first path named, so a settled file there is not read again and a hand
 * edit of it is. */
TEST_F(FrameCost, ADecidingFrameLooksAtTheFileOfTheSettingsPathOfTheMoment)
{
    Configure("AutoAcceptEveryone=FALSE\n" + std::string(Quiet));
    Settle();
    Trade("Bob");
    EXPECT_EQ(Measure([&] { Pulse(); }).files, 1u);
    W().windowOpen = false;
    Frame();

    test::TempDir moved;
    test::WriteFile(moved.file("Kestrin.ini"), "[Settings]\nAutoAcceptEveryone=FALSE\nEchoTradeInfo=FALSE\n"
                                               "[Names]\nName0=Bob\n");
    module.ShutdownPlugin();
    ASSERT_NE(module.DllMain, nullptr);
    module.DllMain(nullptr, 0, nullptr);
    sim::SetSettingsDirectory(moved.path());
    module.DllMain(nullptr, 1, nullptr);
    module.InitializePlugin();
    std::filesystem::last_write_time(moved.file("Kestrin.ini"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    Type("/autotrade reload");
    for (int trade = 0; trade < 2; trade++) {
        SCOPED_TRACE(trade);
        Trade("Bob");
        sim::ClearEvents();
        unsigned long opens = sim::PluginFileOpens();
        Cost settled = Measure([&] { Pulse(); });
        EXPECT_EQ(settled.files, 1u) << "one look, at the file of the new folder";
        EXPECT_EQ(sim::PluginFileOpens() - opens, 0u);
        ASSERT_FALSE(Commands().empty());
        EXPECT_EQ(Commands().back(), Accept) << "Bob is on the new file's list";
        W().windowOpen = false;
        Frame();
    }

    /* A hand edit there is still seen on the next decision. */
    std::string edited = test::ReadFile(moved.file("Kestrin.ini"));
    size_t bob = edited.find("Name0=Bob");
    ASSERT_NE(bob, std::string::npos);
    test::WriteFile(moved.file("Kestrin.ini"), edited.replace(bob, 9, "Name0=Carl"));
    Trade("Bob");
    sim::ClearEvents();
    Pulse();
    std::vector<std::string> commands = Commands();
    EXPECT_TRUE(std::find(commands.begin(), commands.end(), std::string(Accept)) == commands.end())
        << "Bob, taken off the list by hand, is not accepted";
}

TEST_F(FrameCost, ALoadOfAFileInNormalFormWritesNothing)
{
    Configure("");
    for (int i = 0; i < 100; i++)
        Type("/autotrade Name" + std::to_string(i));
    std::string before = Ini();
    sim::ClearEvents();
    unsigned long files = sim::PluginFileAccesses(), opens = sim::PluginFileOpens(),
                  renames = sim::PluginFileRenames();
    Type("/autotrade reload");
    unsigned long opened = sim::PluginFileOpens() - opens, renamed = sim::PluginFileRenames() - renames,
                  accessed = sim::PluginFileAccesses() - files;
    /* The file is read once (a reload always reads it again) and not
     * rewritten. File calls: the folder's lock (open, lock, unlock), a
     * look before and after the load, the read (open, fstat), and one look
     * for the whole load (both sections, every flag, 100 names). */
    EXPECT_EQ(opened, 1u);
    EXPECT_EQ(renamed, 0u);
    EXPECT_EQ(accessed, 3u + 2 + 2 + 1);
    EXPECT_EQ(Ini(), before);
}

/* Each command's file work with 100 names: its load under the lock, and
 * one rewrite (a look before it, the temporary file, the rename, a look at
 * the new file) for what it changes. */
TEST_F(FrameCost, EachCommandLooksOnceAndRewritesOnlyWhatChanges)
{
    struct Case {
        const char* command;
        unsigned long accesses, opens, renames;
        bool changesFile;
    };
    /* Every load: the folder's lock (open, lock, unlock), a look before
     * and after, the read (open, fstat) and one look for both sections. A
     * change adds the look that brings memory up to date, its rewrite, and
     * the read-back of the file from the disk; a refused add that look and
     * nothing else. The first change finds the file as a load left it,
     * written in the last moments, and loads it again; each later one finds
     * it as its own change left it and goes straight to the rewrite (which
     * then reads the file itself: open, fstat). */
    const Case cases[] = {
        {"/autotrade reload", 8, 1, 0, false},
        {"/autotrade load", 8, 1, 0, false},
        {"/autotrade report", 18, 3, 1, true},
        {"/autotrade off", 15, 3, 1, true},
        {"/autotrade on", 15, 3, 1, true},
        {"/autotrade on", 12, 2, 0, false}, /* already on: the write changes nothing */
        {"/autotrade delay 20", 15, 3, 1, true},
        {"/autotrade delay 900", 8, 1, 0, false},
        {"/autotrade remove name50", 18, 3, 1, true},
        {"/autotrade Newcomer", 15, 3, 1, true},
        {"/autotrade Newcomer", 4, 0, 0, false}, /* already on the list */
        {"/autotrade list", 0, 0, 0, false},
        {"/autotrade help", 0, 0, 0, false},
    };
    Configure("", Hundred());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string before = Ini();
        unsigned long files = sim::PluginFileAccesses(), opens = sim::PluginFileOpens(),
                      renames = sim::PluginFileRenames();
        Type(c.command);
        EXPECT_EQ(sim::PluginFileAccesses() - files, c.accesses);
        EXPECT_EQ(sim::PluginFileOpens() - opens, c.opens);
        EXPECT_EQ(sim::PluginFileRenames() - renames, c.renames);
        EXPECT_EQ(Ini() != before, c.changesFile);
    }
}

/* The first load reads the file once and writes back only the flags that
 * are not in normal form, each in its own rewrite. */
TEST_F(FrameCost, TheFirstLoadReadsOnceAndWritesOnlyFlagsNotInNormalForm)
{
    struct Case {
        bool file;
        std::string settings;
        unsigned long accesses, opens, renames;
    };
    const std::string normal = test::FlagLines({{"EchoTradeInfo", false}, {"AutoReject", false}});
    const std::string upper = "AutoAcceptEveryone=TRUE";
    std::string lowered = normal;
    lowered.replace(lowered.find(upper), upper.size(), "AutoAcceptEveryone=true");
    /* A hand-written section of four flags, one of them quoted: a rewrite
     * for each flag it lacks and one for the quoted one. */
    const std::string lacking =
        test::MissingFlagLines({"ReportTradeReject", "EchoTradeInfo", "AllowGoldandLowerDump", "AutoReject"});
    const unsigned long missing = (unsigned long)std::count(lacking.begin(), lacking.end(), '\n');
    const unsigned long flags = (unsigned long)test::ExpectedFlags().size();
    /* Each rewrite adds 4 file calls, an open and a rename to the load's,
     * and a load that rewrites looks once more at what it wrote. */
    const Case cases[] = {
        {true, normal + "AutoDelay=12\n", 8, 1, 0},
        {true, lowered, 13, 2, 1},
        {true, "ReportTradeReject=TRUE\nEchoTradeInfo=FALSE\nAllowGoldandLowerDump=TRUE\nAutoReject=\"TRUE\"\n",
         9 + 4 * (missing + 1), 1 + missing + 1, missing + 1},
        {false, "", 7 + 4 * flags, flags, flags}, /* no file: every flag created one by one */
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.settings : "no file");
        Unload();
        if (c.file)
            SetIni("[Settings]\n" + c.settings + "[Names]\n" + Hundred());
        else
            std::remove(iniPath().c_str());
        unsigned long files = sim::PluginFileAccesses(), opens = sim::PluginFileOpens(),
                      renames = sim::PluginFileRenames();
        Start();
        EXPECT_EQ(sim::PluginFileAccesses() - files, c.accesses);
        EXPECT_EQ(sim::PluginFileOpens() - opens, c.opens);
        EXPECT_EQ(sim::PluginFileRenames() - renames, c.renames);
    }
}

} /* namespace */
