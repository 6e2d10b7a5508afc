/* Failed writes and a killed writer: the settings file is always the old
 * file or the new one, byte for byte, and the plug-in carries on. These
 * tests link the plug-in's library with the simulated host, to reach the
 * fault seam of the INI layer. */
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "profile/ini_profile.h"
#include "plugin/lifecycle.h"
#include "library_command.h"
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
    void Type(const std::string& args) { test::TypeIntoLibrary(args); }
    std::string File() const { return test::ReadFile(dir.file("Kestrin.ini")); }
    std::vector<std::string> Leftovers() const { return test::BesideIni(dir.path()); }
    std::vector<std::string> List()
    {
        sim::ClearEvents();
        Type("list");
        return sim::Texts(sim::EventKind::Chat);
    }
    /* The options and the list's size, as /autotrade shows them. */
    std::vector<std::string> Status()
    {
        sim::ClearEvents();
        Type("");
        std::vector<std::string> lines = sim::Texts(sim::EventKind::Chat);
        const size_t shown = 2 + test::StatusLines().size();
        return std::vector<std::string>(lines.begin() + std::min<size_t>(2, lines.size()),
                                        lines.begin() + std::min<size_t>(shown, lines.size()));
    }

    test::TempDir dir;
};

const char* const Changes[] = {"carl", "remove bob", "report", "delay 20", "off"};

/* Each step fails as it would on a real system (the rename is one that
 * the system refuses): the file on disk, the folder and what the plug-in
 * holds in memory are as before the change. */
TEST_F(SettingsFaults, EachStepOfARewriteFailingLeavesTheOldFile)
{
    static const char* const steps[] = {"open", "write", "flush", "close", "rename"};
    for (int step = IniStepOpen; step <= IniStepRename; step++) {
        for (const char* change : Changes) {
            SCOPED_TRACE(std::string(steps[step]) + " fails during '" + change + "'");
            std::string before = File();
            std::vector<std::string> listBefore = List(), statusBefore = Status();
            unsigned long rewrites = IniStats.rewrites;
            FailingStep = step;
            IniFailHook = FailHook;
            Type(change);
            IniFailHook = nullptr;
            FailingStep = -1;
            EXPECT_EQ(File(), before);
            EXPECT_TRUE(Leftovers().empty());
            EXPECT_EQ(IniStats.rewrites, rewrites) << "no rewrite counted";
            EXPECT_EQ(List(), listBefore) << "memory holds what the file holds";
            EXPECT_EQ(Status(), statusBefore);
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

/* A writer killed at spread moments in the middle of rewriting leaves the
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
    for (int round = 0; round < 40; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            IniForget();
            for (int i = 0;; i++)
                IniWriteString("Names", "Name0", i % 2 ? "a" : big.c_str(), path.c_str());
        }
        usleep(200 + 75 * round); /* spread over a few rewrites */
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
        ASSERT_GE(status.size(), 2 + test::StatusLines().size());
        EXPECT_EQ(test::FindStatusLine(status, "AutoAcceptEveryone"), "Status AutoAcceptEveryone is Currently: \arOFF");
        /* The refused toggle changed nothing in memory either. */
        EXPECT_EQ(test::FindStatusLine(status, "ReportTradeReject"), "Status ReportTradeReject is Currently: \agON");
        Type("reload");
        EXPECT_EQ(List(), list);
        EXPECT_EQ(File(), file);
    }
}

} /* namespace */

namespace {

/* A client killed at each step of a change, one step a run: the options,
 * the delay, an add, a remove, and a whole new file written for a file
 * that went away. The file is then the old one or the new one byte for
 * byte, and the temporary the killed client left is removed when the next
 * client starts. */
int KillAtCall = -1;
int KillCalls = 0;
int KillHook(IniStep)
{
    if (++KillCalls == KillAtCall)
        kill(getpid(), SIGKILL);
    return 0;
}

class SettingsKillPoints : public ::testing::Test {
protected:
    static std::vector<std::string> Leftovers(const std::string& folder) { return test::BesideIni(folder); }
    /* Runs change in a client process that is killed at seam call n (0:
     * never); returns how many seam calls the change made. */
    int Run(const std::string& change, int n)
    {
        pid_t child = fork();
        if (child == 0) {
            sim::Reset(dir.path());
            IniForget();
            PluginAttach();
            PluginInitialize();
            if (change == "gone")
                remove(dir.file("Kestrin.ini").c_str());
            KillCalls = 0;
            KillAtCall = n;
            IniFailHook = KillHook;
            std::string typed = change == "gone" ? "gold" : change;
            std::vector<char> buffer(typed.begin(), typed.end());
            buffer.resize(buffer.size() + 2048, '\0');
            AutoTradeCommand(nullptr, buffer.data());
            _exit(KillCalls > 250 ? 250 : KillCalls);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    test::TempDir dir;
};

TEST_F(SettingsKillPoints, AClientKilledAtAnyStepLeavesTheOldFileOrTheNew)
{
    /* In normal form: the client's load writes nothing before its change. */
    const std::string start = test::NormalIni({{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}}, "\r\n") +
                              "AutoDelay=3\r\n[Names]\r\nName0=bob\r\nName1=alice\r\n";
    int runs = 0, leftBehind = 0;
    for (const char* change : {"report", "delay 20", "carl", "remove bob", "gone"}) {
        SCOPED_TRACE(change);
        test::WriteFile(dir.file("Kestrin.ini"), start);
        int calls = Run(change, 0);
        ASSERT_GT(calls, 0);
        std::string changed = test::ReadFile(dir.file("Kestrin.ini"));
        ASSERT_NE(changed, start);
        for (int n = 1; n <= calls; n++) {
            SCOPED_TRACE("killed at seam call " + std::to_string(n));
            test::WriteFile(dir.file("Kestrin.ini"), start);
            EXPECT_EQ(Run(change, n), -1) << "killed";
            runs++;
            std::string now = test::ReadFile(dir.file("Kestrin.ini"));
            if (std::string(change) == "gone")
                EXPECT_TRUE(now == changed || !test::FileExists(dir.file("Kestrin.ini"))) << now;
            else
                EXPECT_TRUE(now == start || now == changed) << now;
            leftBehind += !Leftovers(dir.path()).empty();
            /* The next client starts: the killed one's temporary goes. */
            sim::Reset(dir.path());
            IniForget();
            PluginAttach();
            PluginInitialize();
            PluginShutdown();
            PluginDetach();
            EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>());
        }
    }
    EXPECT_GE(runs, 20);
    EXPECT_GT(leftBehind, 0) << "some kills came between a temporary's creation and its rename";
}

/* A small file system of its own, for a full disk and a read-only folder
 * made for real; root only (tests run as root in CI). */
class SettingsDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.file("disk");
        std::filesystem::create_directory(folder);
        if (mount("kestrin", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
        mounted = true;
        std::string names;
        for (int i = 0; i < 20; i++)
            names += "Name" + std::to_string(i) + "=trader" + std::to_string(i) + "\r\n";
        test::WriteFile(folder + "/Kestrin.ini",
                        test::NormalIni({{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}}, "\r\n") +
                            "[Notes]\r\nText=" + std::string(60000, 'n') + "\r\n[Names]\r\n" + names);
        sim::Reset(folder);
        IniForget();
        PluginAttach();
        PluginInitialize();
    }
    void TearDown() override
    {
        if (!mounted)
            return;
        PluginShutdown();
        PluginDetach();
        umount2(folder.c_str(), MNT_DETACH);
    }
    std::vector<std::string> Say(const std::string& args) { return test::SayToLibrary(args); }
    /* Every change refused with the one line, the file and memory as they
     * were, nothing left beside the file. */
    void ExpectNothingSaved()
    {
        std::string file = test::ReadFile(folder + "/Kestrin.ini");
        std::vector<std::string> status = Say(""), list = Say("list");
        const std::string notSaved = "\arKestrin\aw::\ayCould not write " + test::ShownIniPath(folder) + "; nothing changed.";
        for (const char* change : {"report", "on", "gold", "delay 30", "carl", "remove trader3"}) {
            SCOPED_TRACE(change);
            EXPECT_EQ(Say(change), std::vector<std::string>({notSaved}));
            EXPECT_EQ(test::ReadFile(folder + "/Kestrin.ini"), file);
            EXPECT_EQ(Say(""), status);
            EXPECT_EQ(Say("list"), list);
            std::vector<std::string> left;
            for (auto& e : std::filesystem::directory_iterator(folder))
                if (e.path().filename() != "Kestrin.ini" && e.path().filename() != "filler")
                    left.push_back(e.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>());
        }
    }
    test::TempDir dir;
    std::string folder;
    bool mounted = false;
};

TEST_F(SettingsDisk, AFullDiskSavesNothingAndSaysSo)
{
    /* Fill what is left of the disk. */
    FILE* filler = fopen((folder + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::string block(4096, 'f');
    while (fwrite(block.data(), 1, block.size(), filler) == block.size() && fflush(filler) == 0) {
    }
    fclose(filler);
    ExpectNothingSaved();
    /* Room again: the change lands. */
    remove((folder + "/filler").c_str());
    EXPECT_EQ(Say("report"), std::vector<std::string>({"ReportTradeReject is now: \arOFF"}));
}

TEST_F(SettingsDisk, AReadOnlyFolderSavesNothingAndSaysSo)
{
    ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    ExpectNothingSaved();
    ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, "size=256k"), 0);
    EXPECT_EQ(Say("carl"), std::vector<std::string>({"Adding \ay< carl >\ax to list of people you'll always trade with"}));
}

} /* namespace */
