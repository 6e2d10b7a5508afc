/* A load that could not take the file is tried again on later frames even
 * when the file looks the same as when it failed, and a file that changes
 * while a load reads it is not taken from that read. The plug-in's library
 * with the simulated host, to reach the INI layer's fault seam, which
 * makes a read fail or lets a write land in the middle of one. */
#include <algorithm>
#include <fstream>

#include "library_command.h"
#include "plugin/lifecycle.h"
#include "plugin_fixture.h"
#include "profile/ini_profile.h"

namespace {

bool FailReads = false;
/* What lands in the file at HookPath, in place, at the next read step,
 * once. */
std::string WriteDuringRead;
std::string HookPath;

int Hook(IniStep step)
{
    if (step == IniStepRead && !WriteDuringRead.empty()) {
        std::string text;
        text.swap(WriteDuringRead);
        std::ofstream(HookPath, std::ios::binary | std::ios::trunc) << text;
    }
    return FailReads && step == IniStepReadOpen;
}

const char Accept[] = "/nomodkey /notify tradewnd TRDW_Trade_Button leftmouseup ";
const char Popup[] = "/popup Manually accept or reject";

class LoadRetry : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::Reset(dir.path());
        IniForget();
        HookPath = Path();
        Put("AutoAcceptEveryone=FALSE");
        PluginAttach();
        PluginInitialize();
        IniFailHook = Hook;
    }
    void TearDown() override
    {
        IniFailHook = nullptr;
        FailReads = false;
        WriteDuringRead.clear();
        PluginShutdown();
        PluginDetach();
    }
    std::string Path() const { return dir.file("Kestrin.ini"); }
    void Type(const std::string& args) { test::TypeIntoLibrary(args); }
    static std::string Text(const std::string& acceptLine)
    {
        return "[Settings]\r\n" + acceptLine +
               "\r\nReportTradeReject=FALSE\r\nEchoTradeInfo=FALSE\r\nAllowGoldandLowerDump=TRUE\r\nAutoReject=FALSE\r\n";
    }
    /* A whole file in normal form, saved a while ago. */
    void Put(const std::string& acceptLine)
    {
        test::WriteFile(Path(), Text(acceptLine));
        test::DateBack(Path());
    }
    /* A stranger's trade, decided on one frame; the commands it ran. */
    std::vector<std::string> StrangerTrade()
    {
        sim::World& w = sim::Game();
        sim::OpenTrade(w, "Stranger");
        w.freeSlots = 20;
        w.hisSlots[0].present = true;
        w.hisSlots[0].name = "Gem";
        w.hisReady = true;
        sim::ClearEvents();
        sim::AdvanceClock(50);
        PluginPulse();
        std::vector<std::string> commands = sim::Texts(sim::EventKind::Command);
        w = sim::World();
        sim::AdvanceClock(50);
        PluginPulse();
        return commands;
    }
    test::TempDir dir;
};

/* Reads that fail leave memory and the file as they are and are told once;
 * the frames after try again although the file has not changed since, and
 * the first read that works takes it. */
TEST_F(LoadRetry, AFileThatCouldNotBeReadIsReadAgainWithoutChanging)
{
    Put("AutoAcceptEveryone=TRUE");
    std::string file = test::ReadFile(Path());
    FailReads = true;
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    std::vector<std::string> told = sim::Texts(sim::EventKind::Chat);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Cannot read"), std::string::npos) << told[0];
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_TRUE(sim::Texts(sim::EventKind::Chat).empty()) << "told once";
    EXPECT_EQ(test::ReadFile(Path()), file);
    FailReads = false;
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Accept}));
}

/* A frame that reads the file again once it can be read ends the run of
 * failed reads, although the file did not change: a later failure is told
 * again. */
TEST_F(LoadRetry, AFrameThatCanReadTheFileAgainEndsTheRunOfFailures)
{
    auto told = [] {
        std::vector<std::string> chat = sim::Texts(sim::EventKind::Chat);
        return std::count_if(chat.begin(), chat.end(),
                             [](const std::string& l) { return l.find("Cannot read") != std::string::npos; });
    };
    FailReads = true;
    sim::ClearEvents();
    Type("reload");
    EXPECT_EQ(told(), 1);
    FailReads = false;
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    FailReads = true;
    sim::ClearEvents();
    Type("reload");
    EXPECT_EQ(told(), 1) << "a new run of failures";
}

/* A write that lands while a load reads the file: that read is not taken
 * (the trade it was made for is decided with memory as it was) and nothing
 * is written; the next trade reads the file again and takes it. */
TEST_F(LoadRetry, AFileChangedWhileItIsReadIsReadAgain)
{
    Put("AutoAcceptEveryone=FALSE ");
    /* Longer than the file the read began on, so the read itself gets all
     * of it: only the looks around it can tell. */
    const std::string later = Text("AutoAcceptEveryone=TRUE") + "; saved again a moment later\r\n";
    WriteDuringRead = later;
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Popup}));
    EXPECT_TRUE(WriteDuringRead.empty()) << "the write landed during the load";
    EXPECT_TRUE(sim::Texts(sim::EventKind::Chat).empty()) << "read whole, nothing to tell";
    EXPECT_EQ(test::ReadFile(Path()), later) << "nothing written over it";
    EXPECT_EQ(StrangerTrade(), std::vector<std::string>({Accept}));
}

} /* namespace */
