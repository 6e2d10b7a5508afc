/* The lock that several clients share on one settings folder: a client
 * that cannot have it within 100 ms goes on without it. Natively the lock
 * is the folder's advisory lock, which the test takes itself. How long the
 * lock is waited for is measured on a clock the test drives, so that a slow
 * machine cannot change the answer. */
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include "plugin_fixture.h"
#include "virtual_clock.h"

using test::PluginTest;

namespace {

class SettingsLock : public PluginTest {
protected:
    /* Another client's hold on the lock. */
    int HoldLock()
    {
        int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
        return fd;
    }
};

const int64_t Ms = 1000000;

TEST_F(SettingsLock, AClientThatCannotHaveTheLockGoesOnWithoutIt)
{
    Start();
    int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0) << "another client holds the lock";
    auto start = std::chrono::steady_clock::now();
    Type("/autotrade bob");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(held);
    EXPECT_GE(seconds, 0.09) << "it waited for the lock";
    EXPECT_LT(seconds, 5.0) << "and did not stall the game";
    EXPECT_NE(Ini().find("[Names]\nName0=bob\n"), std::string::npos) << Ini();

    /* The lock is given back on every path: another process can take it. */
    int other = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    Type("/autotrade carl");
    Type("/autotrade carl");
    Type("/autotrade remove nobody");
    Type("/autotrade delay 999");
    Type("/autotrade reload");
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

/* A busy lock is waited for 100 ms of the lock's clock, not less and not
 * much more: a longer wait stalls the game on every command while another
 * client works. */
TEST_F(SettingsLock, ABusyLockIsWaitedForAHundredMilliseconds)
{
    Start();
    int held = HoldLock();
    int64_t waited;
    {
        test::VirtualClock clock;
        Type("/autotrade reload");
        waited = clock.Elapsed();
    }
    close(held);
    EXPECT_GE(waited, 100 * Ms);
    EXPECT_LE(waited, 101 * Ms);
}

/* A lock given back while a client waits for it is taken at once (within
 * the wait's short step), and the change is made under it. */
TEST_F(SettingsLock, ALockGivenBackIsTakenAtOnce)
{
    Start();
    int held = HoldLock();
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
             int held = HoldLock();
             Type("/autotrade reload");
             close(held);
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

} /* namespace */
#endif
