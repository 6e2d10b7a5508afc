/* What a load takes from Kestrin.ini and what it leaves for later: a file
 * caught in the middle of a save (written in place a moment ago, empty or
 * cut short), a file that is there but cannot be read, and a settings path
 * that cannot be used at all. None of them is ever taken for an empty file
 * or answered with the defaults, which accept everyone; each is read again
 * later. The built module in the simulated host, on both builds. */
#include <filesystem>
#include <memory>
#if !defined(_WIN32)
#  include <sys/stat.h>
#  include <time.h>

#  include "virtual_clock.h"
#endif

#include "trade_fixture.h"

namespace {

class LoadRules : public test::TradeTest {
protected:
    /* Every flag off: a stranger gets the popup. */
    static test::FlagValues AllOff()
    {
        test::FlagValues off;
        for (const test::ExpectedFlag& f : test::ExpectedFlags())
            off[f.key] = false;
        return off;
    }
    static std::string OffFile() { return test::NormalIni(AllOff()) + "[Names]\nName0=bob\n"; }
    /* A file "written a moment ago" is one the wall clock finds less than
     * the file clock's step (two seconds) old: a machine that stalls that
     * long between a write and the look meant to find it fresh would find
     * it stood. Natively the wall clock is held at each write's own time
     * from here on, moved only by the loads' sleeps and readings; Windows
     * builds run on the system's clock. */
    void HoldWallClockAtWrites()
    {
#if !defined(_WIN32)
        heldClock.reset(new test::VirtualClock);
#endif
    }
    /* The file written in place this moment, as an editor writes it. */
    void WriteNow(const std::string& lf)
    {
        std::string crlf;
        for (char c : lf)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        test::WriteFile(iniPath(), crlf);
#if !defined(_WIN32)
        struct stat st;
        if (heldClock && stat(iniPath().c_str(), &st) == 0)
            heldClock->PinWallClock(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
#endif
    }
#if !defined(_WIN32)
    std::unique_ptr<test::VirtualClock> heldClock;
#endif
    /* What a stranger's trade is answered with. */
    std::vector<std::string> StrangerTrade()
    {
        Open("Stranger");
        Put(9, "Gem");
        Decide();
        std::vector<std::string> commands = Commands();
        W() = sim::World();
        Frame();
        return commands;
    }
    static constexpr const char* Popup = "/popup Manually accept or reject";
    std::string Kept() const
    {
        return "\arKestrin\aw::\ay" + test::ShownIniPath(dir.path()) +
               " is still being written; keeping your options and list, and writing nothing.";
    }
};

/* A file emptied a moment ago may be an editor's save caught between
 * emptying and writing: memory stays, nothing is written, a change is
 * refused with one line. Once it has stood unchanged (its time an hour
 * back here), it is the player's empty file: the defaults, written back. */
TEST_F(LoadRules, AFileJustEmptiedIsLeftUntilItHasStood)
{
    HoldWallClockAtWrites();
    SetIni(OffFile());
    Start();
    WriteNow("");
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup})) << "memory kept";
    EXPECT_EQ(Ini(), "") << "nothing written";
    EXPECT_EQ(Say("/autotrade report"), std::vector<std::string>({Kept()}));
    EXPECT_EQ(Say("/autotrade carl"), std::vector<std::string>({Kept()}));
    EXPECT_EQ(Ini(), "");
    EXPECT_EQ(StatusOf("AutoAcceptEveryone"), test::StatusLine("AutoAcceptEveryone", false));

    /* Stood by its time; a frame sees it so once and leaves it (the system
     * gives a file just emptied its new time a moment after its size), a
     * command looks again after a short wait of its own and takes it. */
    test::DateBack(iniPath());
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_EQ(Say("/autotrade reload"), std::vector<std::string>({"\arKestrin\aw::\ayReloading options."}));
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Accept})) << "an empty file: every option at its default";
    EXPECT_EQ(Ini(), test::NormalIni());
    EXPECT_EQ(NameCount(), test::NameCountLine(0));
}

#if !defined(_WIN32)
/* An empty file with an old time is taken only once this client has seen
 * it unchanged for 50 ms by its own clock (the test's here): frames before
 * that leave it, whatever its time says. */
TEST_F(LoadRules, AnEmptyFileWithAnOldTimeIsTakenOnlyOnceSeenSoFor50ms)
{
    SetIni(OffFile());
    Start();
    test::VirtualClock clock;
    WriteNow("");
    test::DateBack(iniPath());
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup})) << "first seen";
    struct timespec step = {0, 40 * 1000000};
    nanosleep(&step, NULL);
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup})) << "seen so for 40 ms";
    EXPECT_EQ(Ini(), "");
    nanosleep(&step, NULL);
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Accept})) << "seen so for 80 ms: taken";
    EXPECT_EQ(Ini(), test::NormalIni());
}
#endif

/* A file written a moment ago that lacks flags the last load found in
 * normal form (an in-place save cut short) is left alone as well; a whole
 * file written in the same moment is taken at once. */
TEST_F(LoadRules, AFileCutShortIsLeftUntilItHasStoodAndAWholeOneIsTakenAtOnce)
{
    HoldWallClockAtWrites();
    SetIni(OffFile());
    Start();
    const std::string cut = "[Settings]\nAutoAcceptEveryone=FALSE\nReportTradeReject=FA";
    WriteNow(cut);
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_EQ(Ini(), cut);
    EXPECT_EQ(Say("/autotrade reload"),
              std::vector<std::string>({"\arKestrin\aw::\ayReloading options.", Kept()}));
    EXPECT_EQ(NameCount(), test::NameCountLine(1)) << "the list kept too";

    /* The rest of the save lands: a whole file, taken at the next trade. */
    WriteNow(test::NormalIni(AllOff()) + "[Names]\nName0=bob\nName1=stranger\n");
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Accept})) << "now on the list";
    EXPECT_EQ(Say("/autotrade report"), std::vector<std::string>({"ReportTradeReject is now: \agON"}));
}

/* Started on a file written a moment ago and empty: the start-up state
 * (every option off) until the file has stood, then the defaults. */
TEST_F(LoadRules, AStartOnAFileJustEmptiedKeepsEveryOptionOff)
{
    HoldWallClockAtWrites();
    WriteNow("");
    Start();
    EXPECT_TRUE(Chat().empty()) << "a save in progress is over in a moment: nothing to tell";
    Frames(3);
    EXPECT_EQ(Status(), test::StatusLines(AllOff()));
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_EQ(Ini(), "");
    test::DateBack(iniPath());
    Type("/autotrade reload");
    EXPECT_EQ(Status(), test::StatusLines());
    EXPECT_EQ(Ini(), test::NormalIni());
}

/* Started on a file that is there but cannot be read (a folder in its
 * place): the start-up state, one line, nothing written; every frame tries
 * again without a word, and the first that can read it loads it. */
TEST_F(LoadRules, AStartOnAnUnreadableFileKeepsEveryOptionOffUntilItCanBeRead)
{
    std::filesystem::create_directory(iniPath());
    Start();
    EXPECT_EQ(Chat(), std::vector<std::string>({"\arKestrin\aw::\ayCannot read " + test::ShownIniPath(dir.path()) +
                                                "; keeping every option off until it can be read."}));
    sim::ClearEvents();
    Frames(5);
    EXPECT_TRUE(Chat().empty()) << "told once";
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_EQ(Status(), test::StatusLines(AllOff()));
    EXPECT_EQ(Say("/autotrade report").size(), 1u) << "a change refused with the same line";
    EXPECT_TRUE(std::filesystem::is_directory(iniPath())) << "nothing written";

    std::filesystem::remove(iniPath());
    SetIni("[Settings]\nAutoAcceptEveryone=FALSE\nAutoReject=TRUE\nEchoTradeInfo=FALSE\n");
    sim::ClearEvents();
    Frame();
    EXPECT_TRUE(Chat().empty());
    EXPECT_EQ(StatusOf("AutoReject"), test::StatusLine("AutoReject", true)) << "loaded on the next frame";
    EXPECT_EQ(StatusOf("ReportTradeReject"), test::StatusLine("ReportTradeReject", true));
}

/* A file that stops being readable while the game runs: memory stays, the
 * player is told once, nothing is written, and once it can be read again
 * the next trade loads it. */
TEST_F(LoadRules, AFileThatStopsBeingReadableKeepsMemoryAndIsReadAgainLater)
{
    SetIni(OffFile());
    Start();
    std::filesystem::remove(iniPath());
    std::filesystem::create_directory(iniPath());
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_EQ(Chat(), std::vector<std::string>({"\arKestrin\aw::\ayCannot read " + test::ShownIniPath(dir.path()) +
                                                "; keeping your options and list, and writing nothing."}));
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_TRUE(Chat().empty()) << "told once";
    EXPECT_TRUE(std::filesystem::is_directory(iniPath())) << "nothing written";
    std::filesystem::remove(iniPath());
    SetIni("[Settings]\nAutoAcceptEveryone=TRUE\n");
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Accept}));
}

/* A settings path that cannot be used at all (a folder name too long for
 * it): the start-up state and one line, never the defaults; a change is
 * refused with that line again, and no file is made. */
TEST_F(LoadRules, AnUnusablePathKeepsEveryOptionOff)
{
    std::string deep = dir.path();
    while (deep.size() < 260)
        deep += "/" + std::string(40, 'd');
    sim::SetSettingsDirectory(deep);
    Start();
    const std::string line = "\arKestrin\aw::\ayThe settings folder's name is too long: settings will not be read or saved.";
    EXPECT_EQ(Chat(), std::vector<std::string>({line}));
    Frames(3);
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_EQ(Say("/autotrade on"), std::vector<std::string>({line}));
    EXPECT_EQ(Say("/autotrade bob"), std::vector<std::string>({line}));
    EXPECT_EQ(Status(), test::StatusLines(AllOff()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} /* namespace */
