/* Failed writes and a killed writer: the settings file is always the old
 * file or the new one, byte for byte, and the plug-in carries on. These
 * tests link the plug-in's library with the simulated host, to reach the
 * fault seam of the INI layer. */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "command/autotrade_command.h"
#include "config/ini_profile.h"
#include "plugin/lifecycle.h"
#include "plugin_fixture.h"

namespace {

int FailingStep = -1;
int FailingCall = -1;
int Calls = 0;

/* Fails the step FailingStep, or the FailingCall-th call of a rewrite's
 * steps (reads fail in a test of their own). */
int FailHook(IniStep step)
{
    if (step > IniStepRename)
        return (int)step == FailingStep;
    Calls++;
    return (int)step == FailingStep || Calls == FailingCall;
}

class SettingsFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::Reset(dir.path());
        IniForget();
        PluginAttach();
        PluginInitialize();
        Type("bob");
        Type("alice");
    }
    void TearDown() override
    {
        IniFailHook = nullptr;
        FailingStep = FailingCall = -1;
        PluginShutdown();
        PluginDetach();
    }
    void Type(const std::string& args)
    {
        std::vector<char> buffer(args.begin(), args.end());
        buffer.resize(args.size() + 2048, '\0');
        AutoTradeCommand(nullptr, buffer.data());
    }
    std::string File() const { return test::ReadFile(dir.file("Kestrin.ini")); }
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename() != "Kestrin.ini")
                names.push_back(e.path().filename().string());
        return names;
    }
    std::vector<std::string> List()
    {
        sim::ClearEvents();
        Type("list");
        return sim::Texts(sim::EventKind::Chat);
    }

    test::TempDir dir;
};

const char* const Changes[] = {"carl", "remove bob", "report", "delay 20", "off"};

TEST_F(SettingsFaults, EachStepOfARewriteFailingLeavesTheOldFile)
{
    static const char* const steps[] = {"open", "write", "flush", "close", "rename"};
    for (int step = IniStepOpen; step <= IniStepRename; step++) {
        for (const char* change : Changes) {
            SCOPED_TRACE(std::string(steps[step]) + " fails during '" + change + "'");
            std::string before = File();
            std::vector<std::string> listBefore = List();
            FailingStep = step;
            IniFailHook = FailHook;
            Type(change);
            IniFailHook = nullptr;
            FailingStep = -1;
            EXPECT_EQ(File(), before);
            EXPECT_TRUE(Leftovers().empty());
            EXPECT_EQ(List(), listBefore) << "memory holds what the file holds";
        }
    }
    /* The plug-in carries on: with the fault gone the next change lands. */
    Type("carl");
    EXPECT_NE(File().find("Name2=carl"), std::string::npos);
}

TEST_F(SettingsFaults, AnyOneFailedCallLeavesAWholeFile)
{
    /* The n-th seam call fails, for every n a sequence of changes makes. */
    for (int n = 1; n <= 40; n++) {
        SCOPED_TRACE(n);
        Calls = 0;
        FailingCall = n;
        IniFailHook = FailHook;
        for (const char* change : Changes) {
            std::string before = File();
            int callsBefore = Calls;
            Type(change);
            bool failedHere = callsBefore < n && Calls >= n;
            if (failedHere) {
                EXPECT_EQ(File(), before) << "during '" << change << "'";
            }
        }
        IniFailHook = nullptr;
        FailingCall = -1;
        /* Whatever failed, the file is a settings file with the names whole. */
        std::string file = File();
        EXPECT_NE(file.find("[Settings]"), std::string::npos);
        EXPECT_NE(file.find("=alice"), std::string::npos);
        EXPECT_TRUE(Leftovers().empty());
        /* Back to the start for the next n. */
        Type("remove carl");
        Type("bob");
        Type("on");
    }
}

/* A writer killed at random moments in the middle of rewriting leaves the
 * old file or the new one, never a mixture. */
TEST(SettingsKill, AKilledWriterLeavesTheOldOrTheNewFile)
{
    test::TempDir dir;
    std::string path = dir.file("Kestrin.ini");
    std::string big(20000, 'x');
    IniForget();
    IniWriteString("Names", "Name0", "a", path.c_str());
    std::string a = test::ReadFile(path);
    IniWriteString("Names", "Name0", big.c_str(), path.c_str());
    std::string b = test::ReadFile(path);
    std::mt19937 rng(7);
    for (int round = 0; round < 40; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            IniForget();
            for (int i = 0;; i++)
                IniWriteString("Names", "Name0", i % 2 ? "a" : big.c_str(), path.c_str());
        }
        usleep(200 + rng() % 3000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::string now = test::ReadFile(path);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
}

} /* namespace */

namespace {

/* A load that cannot read the file whole (it cannot be opened, the read
 * ends short, no memory for it) keeps the options and list in memory,
 * writes nothing and tells the player once; the file read again, all is
 * as before. */
TEST_F(SettingsFaults, AFailedReadKeepsTheListAndOptions)
{
    Type("off");
    Type("reject");
    std::string file = File();
    std::vector<std::string> list = List();
    static const IniStep steps[] = {IniStepReadOpen, IniStepRead, IniStepReadMemory};
    for (IniStep step : steps) {
        SCOPED_TRACE((int)step);
        FailingStep = step;
        IniFailHook = FailHook;
        sim::ClearEvents();
        Type("reload");
        Type("reload");
        std::vector<std::string> chat = sim::Texts(sim::EventKind::Chat);
        EXPECT_EQ(std::count_if(chat.begin(), chat.end(),
                                [](const std::string& l) { return l.find("Cannot read") != std::string::npos; }),
                  1)
            << "told once";
        sim::ClearEvents();
        Type("report");
        chat = sim::Texts(sim::EventKind::Chat);
        ASSERT_EQ(chat.size(), 1u) << "the refused toggle says why";
        EXPECT_NE(chat[0].find("Cannot read"), std::string::npos);
        sim::ClearEvents();
        Type("carl");
        chat = sim::Texts(sim::EventKind::Chat);
        ASSERT_EQ(chat.size(), 1u) << "the refused add says why";
        EXPECT_NE(chat[0].find("Cannot read"), std::string::npos);
        EXPECT_EQ(File(), file) << "nothing written";
        IniFailHook = nullptr;
        FailingStep = -1;
        EXPECT_EQ(List(), list);
        sim::ClearEvents();
        Type("");
        std::vector<std::string> status = sim::Texts(sim::EventKind::Chat);
        ASSERT_GE(status.size(), 7u);
        EXPECT_EQ(status[2], "Status AutoAcceptEveryone is Currently: \arOFF");
        /* The refused toggle changed nothing in memory either. */
        EXPECT_EQ(status[3], "Status ReportTradeReject is Currently: \agON");
        Type("reload");
        EXPECT_EQ(List(), list);
        EXPECT_EQ(File(), file);
    }
}

} /* namespace */
