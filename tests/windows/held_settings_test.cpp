/* Kestrin.ini opened by another program, on the Windows build under the
 * real DLL: held without read sharing at start and during a change, and
 * opened for a few milliseconds again and again (with every sharing and
 * with none) while the player makes a hundred changes. The other program
 * is tests/windows/file_holder.cpp, or this test's own handle where the
 * hold is to last. */
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "client_process.h"
#include "file_hold.h"
#include "import_redirect.h"
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class HeldSettings : public TradeTest {
protected:
    std::set<std::string> Leftovers() const
    {
        std::set<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename() != "Kestrin.ini" && e.path().extension() != ".mark")
                names.insert(e.path().filename().string());
        return names;
    }
    static size_t CountOf(const std::vector<std::string>& lines, const std::string& part)
    {
        return (size_t)std::count_if(lines.begin(), lines.end(),
                                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    void AwaitFile(const std::string& path)
    {
        for (int i = 0; i < 6000 && !test::FileExists(path); i++)
            Sleep(10);
        ASSERT_TRUE(test::FileExists(path)) << path;
    }
    /* The player's file: a stranger is not welcome, Bob is. */
    const std::string Players = test::NormalIni({{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}}) +
                                "[Names]\nName0=bob\n";
};

/* Held without read sharing when the client starts: the platform's read
 * would give nothing, as for a missing file; Kestrin tells the player once
 * it cannot read the file, writes nothing, and a stranger's trade is not
 * accepted. Once free, a load reads the player's list and options. */
TEST_F(HeldSettings, HeldWithoutSharingAtStartAcceptsNoStrangerAndWritesNothing)
{
    SetIni(Players);
    test::FileHold hold(iniPath(), 0); /* no sharing at all */
    ASSERT_TRUE(hold.Held());
    sim::ClearEvents();
    Start();
    EXPECT_EQ(CountOf(Chat(), "Cannot read " + test::ShownIniPath(dir.path())), 1u);
    Open("Tova");
    Put(9, "Item");
    Decide();
    for (const std::string& command : Commands())
        EXPECT_NE(command, Accept) << "a stranger's trade accepted";
    W().windowOpen = false;
    Frame();
    hold.Release();
    EXPECT_EQ(Ini(), Players) << "nothing written";

    Type("/autotrade reload");
    EXPECT_EQ(StatusOf("AutoAcceptEveryone"), test::StatusLine("AutoAcceptEveryone", false));
    EXPECT_EQ(NameCount(), test::NameCountLine(1));
    Open("Bob");
    Put(9, "Item");
    Decide();
    EXPECT_EQ(Commands().back(), Accept);
    EXPECT_EQ(Ini(), Players);
}

/* Held, during a change, longer than a command waits: the change is
 * refused and told, the file is as it was, no copy is left beside it;
 * once free, the same change lands. */
TEST_F(HeldSettings, HeldLongerThanTheCommandWaitsRefusesTheChangeAndLeavesNothing)
{
    SetIni(Players);
    Start();
    {
        test::FileHold hold(iniPath(), 0); /* no sharing at all */
        ASSERT_TRUE(hold.Held());
        std::vector<std::string> said = Say("/autotrade echo");
        EXPECT_EQ(CountOf(said, "EchoTradeInfo is now"), 0u);
        EXPECT_GE(CountOf(said, "Could not write") + CountOf(said, "Cannot read"), 1u);
    }
    EXPECT_EQ(Ini(), Players);
    EXPECT_EQ(Leftovers(), std::set<std::string>());
    std::vector<std::string> said = Say("/autotrade echo");
    EXPECT_EQ(CountOf(said, "EchoTradeInfo is now"), 1u);
    EXPECT_NE(Ini().find("EchoTradeInfo=TRUE"), std::string::npos);
}

/* Another program holds the file without sharing for a moment (100 ms,
 * less than a command waits) just as a change is made: the change waits
 * it out and lands. */
TEST_F(HeldSettings, AMomentsHoldDuringAChangeIsWaitedOut)
{
    SetIni(Players);
    Start();
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        std::string ready = dir.file("ready" + std::to_string(round) + ".mark");
        test::Client holder("file_holder", {iniPath(), "hold", "100", ready});
        AwaitFile(ready);
        std::vector<std::string> said = Say("/autotrade echo");
        EXPECT_EQ(CountOf(said, "EchoTradeInfo is now"), 1u);
        EXPECT_EQ(CountOf(said, "Could not write") + CountOf(said, "Cannot read"), 0u) << ::testing::PrintToString(said);
        EXPECT_EQ(holder.Finish(60), 0);
    }
    EXPECT_NE(Ini().find("EchoTradeInfo=TRUE"), std::string::npos) << "three flips";
    EXPECT_EQ(Leftovers(), std::set<std::string>());
}

/* A program that opens the file for 3 ms every 5 ms, as scanners and
 * indexers do, with every sharing and with none, during a hundred changes:
 * not one fails, and each is in the file. */
TEST_F(HeldSettings, AFileOpenedAgainAndAgainNeverFailsAChange)
{
    for (const char* mode : {"flicker-shared", "flicker-exclusive"}) {
        SCOPED_TRACE(mode);
        SetIni(Players);
        Start();
        std::string ready = dir.file(std::string(mode) + "-ready.mark");
        std::string stop = dir.file(std::string(mode) + "-stop.mark");
        test::Client holder("file_holder", {iniPath(), mode, ready, stop});
        AwaitFile(ready);
        std::vector<std::string> said;
        for (int i = 0; i < 100; i++) {
            std::vector<std::string> chat = Say(i % 10 == 9 ? "/autotrade delay " + std::to_string(i) : "/autotrade echo");
            said.insert(said.end(), chat.begin(), chat.end());
        }
        test::WriteFile(stop, "");
        EXPECT_EQ(holder.Finish(60), 0) << "the other program opened the file";
        EXPECT_EQ(CountOf(said, "Could not write") + CountOf(said, "Cannot read"), 0u);
        EXPECT_EQ(CountOf(said, "EchoTradeInfo is now"), 90u);
        EXPECT_EQ(CountOf(said, "Delay is set to"), 10u);
        /* 90 flips: as it started. */
        EXPECT_NE(Ini().find("EchoTradeInfo=FALSE"), std::string::npos);
        EXPECT_NE(Ini().find("AutoDelay=99"), std::string::npos);
        EXPECT_NE(Ini().find("Name0=bob"), std::string::npos);
        EXPECT_EQ(Leftovers(), std::set<std::string>());
        Unload();
    }
}

/* What the DLL asked Sleep for, in all, while CountSleeps stands: the
 * pauses in which a read waits out another program's hold. */
long SleptMs;
VOID WINAPI CountedSleep(DWORD ms)
{
    SleptMs += (long)ms;
}

class CountSleeps {
public:
    explicit CountSleeps(void* module) : module_(module)
    {
        SleptMs = 0;
        sim::RedirectImport(module_, "Sleep", (void*)CountedSleep);
    }
    ~CountSleeps()
    {
        sim::RedirectImport(module_, "Sleep", (void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "Sleep"));
    }

private:
    void* module_;
};

/* A hand edit the deciding frame's look sees, while another program holds
 * the file without sharing: each read of the frame's load waits out the
 * hold no longer than a frame's share (never a command's quarter
 * second), and the frame decides with
 * what memory holds, and tells once that it cannot read the file. */
TEST_F(HeldSettings, ADecidingFrameWaitsOutAHoldOnlyForItsOwnShare)
{
    SetIni(Players);
    Start();
    test::WriteFile(iniPath(), Players + "Name1=tova\n");
    test::FileHold hold(iniPath(), 0); /* no sharing at all */
    ASSERT_TRUE(hold.Held());
    {
        CountSleeps sleeps(module.handle);
        Open("Bob");
        Put(9, "Item");
        Decide();
        /* A frame's 2 ms for each of the load's two section reads. */
        EXPECT_LE(SleptMs, 4L) << "a frame waits no longer than its share";
        EXPECT_GT(SleptMs, 0L) << "the hold is waited out for a moment";
    }
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    EXPECT_EQ(CountOf(Chat(), "Cannot read " + test::ShownIniPath(dir.path())), 1u);
}

} /* namespace */
