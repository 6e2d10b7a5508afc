/* How long each kind of settings work waits for another client's lock,
 * pinned from both sides on a clock the test drives: a start waits two
 * seconds (it runs once, and a start that gives up early keeps every
 * option off), a typed command a quarter of a second, a frame two
 * milliseconds (a longer wait stalls the game on every frame while
 * another client works). Natively and with the DLL under Wine. */
#include <functional>

#include "other_client.h"
#include "trade_fixture.h"
#if !defined(_WIN32)
#  include "virtual_clock.h"
#endif

namespace {

using test::Ms;
using test::OtherClientLock;

const char* const StartBusy =
    "\arKestrin\aw::\ayKestrin.ini is busy in another client; all options stay off until it is read.";
const char* const Busy = "\arKestrin\aw::\ayKestrin.ini is busy in another client; nothing changed.";

class SettingsWait : public test::TradeTest {
protected:
    /* Nanoseconds the module waited for the lock while run ran. */
    int64_t Waited(const std::function<void()>& run)
    {
        test::LockWaitClock clock(module.handle);
        run();
        return clock.Elapsed();
    }
    /* A trade the next frame decides: a stranger's gem. */
    void ReadyTrade()
    {
        Open("Stranger");
        Put(9, "Gem");
        W().hisReady = true;
        sim::ClearEvents();
    }
};

/* Every kind of settings work, with the lock busy the whole time: how
 * long it waits, not less and not much more. */
TEST_F(SettingsWait, EachKindOfWorkWaitsItsOwnTimeForABusyLock)
{
    struct Case {
        const char* what;
        std::function<void()> before; /* with the lock free */
        std::function<void()> run;    /* with the lock held */
        int64_t ms;
        std::vector<std::string> chat;
        std::vector<std::string> commands; /* a frame decides with memory */
    };
    const Case cases[] = {
        {"InitializePlugin", [this] { Load(); }, [this] { module.InitializePlugin(); }, 2000, {StartBusy}, {}},
        {"a typed change", [this] { Start(); }, [this] { Type("/autotrade report"); }, 250, {Busy}, {}},
        {"a typed reload", [this] { Start(); }, [this] { Type("/autotrade reload"); }, 250,
         {"\arKestrin\aw::\ayReloading options.", Busy}, {}},
        {"a deciding frame, the file changed by another client",
         [this] {
             Start();
             ReadyTrade();
         },
         [this] {
             SetIni("[Settings]\nAutoAcceptEveryone=FALSE\n");
             Frame();
         },
         2, {}, {Accept}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetIni("[Settings]\nEchoTradeInfo=FALSE\n");
        c.before();
        {
            OtherClientLock other(dir.path());
            ASSERT_TRUE(other.held());
            sim::ClearEvents();
            int64_t waited = Waited(c.run);
            EXPECT_GE(waited, c.ms * Ms);
            EXPECT_LE(waited, c.ms * Ms + Ms);
            EXPECT_EQ(Chat(), c.chat);
            EXPECT_EQ(Commands(), c.commands);
        }
        Unload();
        sim::Reset(dir.path());
    }
}

/* A start left for later is taken up by each frame with a frame's short
 * wait, once a frame, also when the frame decides a trade and the file
 * looks changed: memory decides that trade. */
TEST_F(SettingsWait, AFrameTriesTheLoadLeftAtStartOnceWithAFramesWait)
{
    SetIni("[Settings]\nEchoTradeInfo=FALSE\n");
    OtherClientLock other(dir.path());
    ASSERT_TRUE(other.held());
    Load();
    Waited([this] { module.InitializePlugin(); });
    ASSERT_EQ(Chat(), std::vector<std::string>({StartBusy}));
    struct Case {
        const char* what;
        bool trade;
    } cases[] = {{"a frame with no trade", false}, {"a deciding frame", true}, {"a frame after it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.trade)
            ReadyTrade();
        int64_t waited = Waited([this] { Frame(); });
        EXPECT_GE(waited, 2 * Ms);
        EXPECT_LE(waited, 3 * Ms) << "one try of the lock in a frame, not two";
        if (c.trade) {
            EXPECT_EQ(Commands(), std::vector<std::string>({"/popup Manually accept or reject"}))
                << "decided with every option off";
        }
    }
}

#if !defined(_WIN32)
/* A lock given back late in the start's wait is still taken, and the file
 * loaded at start: the wait is one of two seconds, not a try after a
 * short one. */
TEST_F(SettingsWait, ALockGivenBackLateInTheStartsWaitIsTaken)
{
    SetIni("[Settings]\nEchoTradeInfo=FALSE\nAutoAcceptEveryone=FALSE\n");
    struct Case {
        const char* what;
        int64_t givenBack;
        bool loaded;
    } cases[] = {
        {"given back after 1.99 s", 1990 * Ms, true},
        {"given back after 2.01 s", 2010 * Ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = std::make_unique<OtherClientLock>(dir.path());
        ASSERT_TRUE(other->held());
        Load();
        sim::ClearEvents();
        {
            test::VirtualClock clock;
            clock.DuringSleep([&](int64_t from, int64_t to) {
                if (other && from < c.givenBack && to >= c.givenBack)
                    other.reset();
            });
            module.InitializePlugin();
        }
        other.reset();
        if (c.loaded) {
            EXPECT_TRUE(Chat().empty());
            EXPECT_EQ(Status(), test::StatusLines({{"EchoTradeInfo", false}, {"AutoAcceptEveryone", false}}));
        } else {
            EXPECT_EQ(Chat(), std::vector<std::string>({StartBusy}));
        }
        Unload();
        sim::Reset(dir.path());
    }
}
#endif

} /* namespace */
