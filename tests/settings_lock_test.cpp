/* The lock that several clients share on one settings folder, held here
 * by the test itself as another client would hold it: no settings work is
 * done without it. Natively the lock is the folder's advisory lock. How
 * long the lock is waited for is measured on a clock the test drives, so
 * that a slow machine cannot change the answer. */
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <utility>

#include "trade_fixture.h"
#include "virtual_clock.h"

namespace {

/* Another client holding the lock on a folder. */
class HeldLock {
public:
    explicit HeldLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY))
    {
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
    }
    ~HeldLock() { Release(); }
    bool held() const { return held_; }
    void Release()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool held_ = false;
};

class SettingsLock : public test::TradeTest {
protected:
    const std::string Busy = "\arKestrin\aw::\ayKestrin.ini is busy in another client; nothing changed.";
    const char* Start0 =
        "AutoAcceptEveryone=FALSE\nAutoReject=TRUE\nReportTradeReject=FALSE\nEchoTradeInfo=FALSE\nAutoDelay=4\n";
    /* Every flag off, as the plug-in holds them before its first load. */
    static test::FlagValues AllOff()
    {
        test::FlagValues off;
        for (const std::string& key : test::FlagKeys())
            off[key] = false;
        return off;
    }
};

/* Each change, and a reload, refused with one line: the file and memory
 * as they were. With the lock back, the change lands. */
TEST_F(SettingsLock, ACommandThatCannotHaveTheLockChangesNothingAndSaysSo)
{
    Configure(Start0, "Name0=bob\n");
    std::string file = test::ReadFile(iniPath());
    std::vector<std::string> status = Status();
    {
        HeldLock other(dir.path());
        ASSERT_TRUE(other.held());
        const char* typed[] = {"/autotrade carl", "/autotrade remove bob", "/autotrade report", "/autotrade on",
                               "/autotrade delay 20", "/autotrade delay 0"};
        for (const char* t : typed) {
            SCOPED_TRACE(t);
            EXPECT_EQ(Say(t), std::vector<std::string>({Busy}));
            EXPECT_EQ(test::ReadFile(iniPath()), file);
            EXPECT_EQ(Status(), status);
        }
        EXPECT_EQ(Say("/autotrade reload"), std::vector<std::string>({"\arKestrin\aw::\ayReloading options.", Busy}));
    }
    EXPECT_EQ(Say("/autotrade carl"),
              std::vector<std::string>({"Adding \ay< carl >\ax to list of people you'll always trade with"}));
    EXPECT_EQ(Say("/autotrade report"), std::vector<std::string>({"ReportTradeReject is now: \agON"}));

    /* The lock is given back on every path: another process can take it. */
    Type("/autotrade carl");
    Type("/autotrade remove nobody");
    Type("/autotrade delay 999");
    Type("/autotrade reload");
    Type("/autotrade   ");
    int free = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(flock(free, LOCK_EX | LOCK_NB), 0);
    close(free);
}

/* A file changed by another client while it holds the lock is not read
 * by a deciding frame: the trade is decided with what memory holds, and
 * the frame after the lock is given back reads the file. */
TEST_F(SettingsLock, ADecidingFrameDoesNotReadWhileTheLockIsHeld)
{
    Configure(Start0, "Name0=bob\n");
    HeldLock other(dir.path());
    ASSERT_TRUE(other.held());
    SetIni(std::string("[Settings]\n") + Start0 + "[Names]\nName0=bob\nName1=tova\n");
    Open("Tova");
    Put(9, "Gem");
    Decide();
    Frames(8);
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel})) << "not on the list that memory holds";
    W() = sim::World();
    Frame();
    other.Release();
    Open("Tova");
    Put(9, "Gem");
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
}

/* InitializePlugin that cannot have the lock keeps the start-up state
 * (every option off: a stranger gets the popup, nobody is accepted) and
 * loads on the first frame that can have it. */
TEST_F(SettingsLock, AStartWhileTheLockIsHeldLoadsOnALaterFrame)
{
    SetIni(std::string("[Settings]\nAutoAcceptEveryone=TRUE\nAutoReject=TRUE\nEchoTradeInfo=FALSE\n"));
    std::string file = test::ReadFile(iniPath());
    HeldLock other(dir.path());
    ASSERT_TRUE(other.held());
    Start();
    EXPECT_EQ(Chat(), std::vector<std::string>(
                          {"\arKestrin\aw::\ayKestrin.ini is busy in another client; all options stay off until it is read."}));
    Frames(3);
    EXPECT_EQ(Status(), test::StatusLines(AllOff()));
    Open("Stranger");
    Put(9, "Gem");
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({"/popup Manually accept or reject"}));
    EXPECT_EQ(test::ReadFile(iniPath()), file) << "nothing written without the lock";
    W() = sim::World();
    other.Release();
    Frame();
    EXPECT_EQ(Status(), test::StatusLines({{"EchoTradeInfo", false}}));
}

const int64_t Ms = 1000000;

/* A busy lock is waited for a quarter of a second of the lock's clock by a
 * typed command, not less and not much more: a longer wait stalls the game
 * on every command while another client works. */
TEST_F(SettingsLock, ABusyLockIsWaitedForAQuarterOfASecond)
{
    Start();
    int64_t waited;
    {
        HeldLock other(dir.path());
        ASSERT_TRUE(other.held());
        test::VirtualClock clock;
        Type("/autotrade reload");
        waited = clock.Elapsed();
    }
    EXPECT_GE(waited, 250 * Ms);
    EXPECT_LE(waited, 251 * Ms);
}

/* A lock given back while a client waits for it is taken at once (within
 * the wait's short step), and the change is made under it. */
TEST_F(SettingsLock, ALockGivenBackIsTakenAtOnce)
{
    Start();
    int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const int64_t givenBack = 30 * Ms + 50000;
    int64_t done;
    {
        test::VirtualClock clock;
        clock.DuringSleep([&](int64_t from, int64_t to) {
            if (held >= 0 && from < givenBack && to >= givenBack) {
                close(held);
                held = -1;
            }
        });
        Type("/autotrade bob");
        done = clock.Elapsed();
    }
    ASSERT_EQ(held, -1) << "the client waited for the lock";
    EXPECT_GE(done, givenBack);
    EXPECT_LE(done - givenBack, 1 * Ms) << "taken within a millisecond of being given back";
    EXPECT_NE(Ini().find("[Names]\nName0=bob\n"), std::string::npos) << Ini();
}

/* Every descriptor open in this process, with the file it names. */
std::map<int, std::pair<dev_t, ino_t>> OpenDescriptors()
{
    std::map<int, std::pair<dev_t, ino_t>> open;
    for (int fd = 0; fd < 1024; fd++) {
        struct stat st;
        if (fstat(fd, &st) == 0)
            open[fd] = std::make_pair(st.st_dev, st.st_ino);
    }
    return open;
}

/* The plug-in closes what it opened, and only that: the host's own
 * descriptors (3 among them, the first one a host opens) stay open
 * whatever the plug-in did before it was unloaded. */
TEST_F(SettingsLock, UnloadingClosesOnlyWhatThePluginOpened)
{
    int own = -1;
    if (fcntl(3, F_GETFD) == -1) {
        own = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(own, 0);
        if (own != 3) {
            ASSERT_EQ(dup2(own, 3), 3);
            close(own);
        }
        own = 3;
    }
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"loaded and unloaded", [this] { Load(); }},
        {"started, commands typed",
         [this] {
             Start();
             Type("/autotrade bob");
             Type("/autotrade report");
             Type("/autotrade reload");
         }},
        {"the lock busy in another client",
         [this] {
             Start();
             HeldLock other(dir.path());
             Type("/autotrade reload");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = OpenDescriptors();
        ASSERT_EQ(before.count(3), 1u);
        c.run();
        Unload();
        EXPECT_EQ(OpenDescriptors(), before);
        sim::Reset(dir.path());
    }
    if (own >= 0)
        close(own);
}

/* The lock's folder descriptor is closed when the lock is given back, and
 * its number forgotten: the host may open a file under that number next,
 * and unloading the plug-in then closes nothing of the host's. */
TEST_F(SettingsLock, DescriptorsTheHostOpensAfterAChangeStayOpenAtUnload)
{
    Start();
    Type("/autotrade bob");
    Type("/autotrade report");
    /* Enough to take every number the plug-in's work has given back. */
    std::vector<int> hosts;
    for (int i = 0; i < 8; i++) {
        hosts.push_back(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(hosts.back(), 0);
    }
    Unload();
    for (int fd : hosts) {
        EXPECT_NE(fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " closed by the unload";
        close(fd);
    }
}

} /* namespace */
#endif
