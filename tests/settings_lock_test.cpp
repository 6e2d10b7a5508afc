/* The lock that several clients share on one settings folder, held here
 * by the test itself as another client would hold it: no settings work is
 * done without it. Natively the lock is the folder's advisory lock. */
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "trade_fixture.h"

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
    EXPECT_EQ(Commands(), std::vector<std::string>({std::string("/timed 4 ") + Cancel}))
        << "not on the list that memory holds";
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
    EXPECT_EQ(Status()[0], "Status AutoAcceptEveryone is Currently: \arOFF");
    Open("Stranger");
    Put(9, "Gem");
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({"/popup Manually accept or reject"}));
    EXPECT_EQ(test::ReadFile(iniPath()), file) << "nothing written without the lock";
    W() = sim::World();
    other.Release();
    Frame();
    EXPECT_EQ(Status()[0], "Status AutoAcceptEveryone is Currently: \agON");
    EXPECT_EQ(Status()[2], "Status EchoTradeInfo is Currently: \arOFF");
}

} /* namespace */
#endif
