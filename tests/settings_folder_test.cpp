/* The settings folder itself: a folder that goes away under a running
 * client is told once, by a frame as by a command, and memory stands; a
 * lock refused later is told as busy again; a settings file in the root
 * folder has a folder all the same. */
#include <filesystem>

#include "other_client.h"
#include "trade_fixture.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sched.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace {

using test::OtherClientLock;

const char* const Busy = "\arKestrin\aw::\ayKestrin.ini is busy in another client; nothing changed.";

std::string GoneLine(const std::string& folder)
{
    return "\arKestrin\aw::\ay" + test::ShownIniPath(folder) +
           " is gone; keeping your options and list, and writing nothing until it is back.";
}

class SettingsFolder : public test::TradeTest {
protected:
    std::string Sub() const { return dir.file("settings"); }
    /* Started on a folder of its own that holds a file refusing strangers,
     * with bob on the list. */
    void StartInSub()
    {
        std::filesystem::create_directory(Sub());
        test::WriteFile(Sub() + "/Kestrin.ini",
                        "[Settings]\r\nAutoAcceptEveryone=FALSE\r\nEchoTradeInfo=FALSE\r\nReportTradeReject=FALSE\r\n"
                        "[Names]\r\nName0=bob\r\n");
        sim::SetSettingsDirectory(Sub());
        Start();
        ASSERT_TRUE(Chat().empty());
    }
    void Trade(const std::string& trader)
    {
        W() = sim::World();
        Frame();
        Open(trader);
        Put(9, "Gem");
        Decide();
    }
};

/* A deciding frame that finds the folder gone tells the player once and
 * settles: its trade and the later ones are decided by the options and
 * list in memory, with no line more; once the folder is back with a file,
 * the next deciding frame loads that file. */
TEST_F(SettingsFolder, AFrameWithTheFolderGoneTellsItOnceAndSettles)
{
    StartInSub();
    std::filesystem::remove_all(Sub());
    sim::ClearEvents();
    Trade("Bob");
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    EXPECT_EQ(Chat(), std::vector<std::string>({GoneLine(Sub())}));
    for (const char* trader : {"Stranger", "Bob", "Stranger"}) {
        SCOPED_TRACE(trader);
        Trade(trader);
        EXPECT_EQ(Commands(), std::vector<std::string>({std::string(trader) == "Bob" ? Accept : Cancel}));
        EXPECT_TRUE(Chat().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(Sub())) << "nothing written while the folder is gone";

    std::filesystem::create_directory(Sub());
    /* Written whole: a file that lacks an option the last load found would
     * be taken for one an editor is still saving. */
    test::WriteFile(Sub() + "/Kestrin.ini",
                    test::WholeSettings({{"AutoAcceptEveryone", true}, {"EchoTradeInfo", false}}, {}, "\r\n"));
    Trade("Stranger");
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
}

/* After one change refused because the folder was gone, the folder comes
 * back and another client holds its lock: that refusal is told as busy,
 * not as a folder gone; with the lock free the change lands. */
TEST_F(SettingsFolder, AfterTheFolderWasGoneABusyLockIsToldAsBusy)
{
    StartInSub();
    std::filesystem::remove_all(Sub());
    EXPECT_EQ(Say("/autotrade report"), std::vector<std::string>({GoneLine(Sub())}));
    std::filesystem::create_directory(Sub());
    test::WriteFile(Sub() + "/Kestrin.ini",
                    test::WholeSettings({{"EchoTradeInfo", false}, {"ReportTradeReject", false}}, {}, "\r\n"));
    {
        OtherClientLock other(Sub());
        ASSERT_TRUE(other.held());
        test::LockWaitClock clock(module.handle);
        EXPECT_EQ(Say("/autotrade report"), std::vector<std::string>({Busy}));
        EXPECT_EQ(Say("/autotrade bob"), std::vector<std::string>({Busy}));
    }
    EXPECT_EQ(Say("/autotrade report"), std::vector<std::string>({"ReportTradeReject is now: \agON"}));
}

#if !defined(_WIN32)
/* What the child's run found, written to fd. */
void Report(int fd, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        std::string text = line + "\n";
        if (write(fd, text.data(), text.size()) < 0)
            break;
    }
}

/* Makes dir the root of this process, as a user's own namespace allows
 * without root's rights where the process has none. False where the
 * system allows neither. */
bool RootAt(const std::string& dir)
{
    if (getuid() != 0) {
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        test::WriteFile("/proc/self/setgroups", "deny");
        test::WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        test::WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    return chroot(dir.c_str()) == 0 && chdir("/") == 0;
}

/* A host whose settings directory is the root folder ("" natively: the
 * file is "/Kestrin.ini") has the root as its folder: the start loads,
 * and a change locks and lands, neither told as a folder gone. Played in
 * a child process whose root is the test's own folder, so that nothing is
 * written at the machine's root. */
TEST_F(SettingsFolder, AFileInTheRootFolderHasAFolder)
{
    sim::SetSettingsDirectory("");
    Load();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        if (!RootAt(dir.path()))
            _exit(77);
        sim::ClearEvents();
        module.InitializePlugin();
        Type("/autotrade report");
        Type("/autotrade bob");
        Report(out[1], Chat());
        _exit(0);
    }
    close(out[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, (size_t)n);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "this system lets a test make no root folder of its own";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(said, "ReportTradeReject is now: \arOFF\nAdding \ay< bob >\ax to list of people you'll always trade with\n");
    EXPECT_EQ(Ini(), test::NormalIni({{"ReportTradeReject", false}}) + "[Names]\nName0=bob\n");
}
#else
/* A host whose settings directory is a drive's root ("C:", so the file is
 * "C:\Kestrin.ini") has that root as its folder: the start loads, and a
 * change locks and lands, neither told as a folder gone. Under Wine the
 * drive is the test's own prefix, so no machine's root is written. */
TEST_F(SettingsFolder, AFileInADrivesRootHasAFolder)
{
    const std::string file = "C:\\Kestrin.ini";
    DeleteFileA(file.c_str());
    sim::SetSettingsDirectory("C:");
    Start();
    EXPECT_TRUE(Chat().empty());
    EXPECT_EQ(Say("/autotrade report"), std::vector<std::string>({"ReportTradeReject is now: \arOFF"}));
    EXPECT_EQ(Say("/autotrade bob"),
              std::vector<std::string>({"Adding \ay< bob >\ax to list of people you'll always trade with"}));
    EXPECT_EQ(test::Lf(test::ReadFile(file)), test::NormalIni({{"ReportTradeReject", false}}) + "[Names]\nName0=bob\n");
    Unload();
    DeleteFileA(file.c_str());
}
#endif

} /* namespace */
