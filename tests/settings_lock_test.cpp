/* The lock that several clients share on one settings folder: a client
 * that cannot have it within 100 ms goes on without it. Natively the lock
 * is the folder's advisory lock, which the test takes itself. */
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

#include "plugin_fixture.h"

using test::PluginTest;

namespace {

class SettingsLock : public PluginTest {};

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

} /* namespace */
#endif
