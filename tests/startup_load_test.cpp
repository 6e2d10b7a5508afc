/* The load that InitializePlugin could not make, because another client
 * held the lock, and that a later frame or a change takes up: the trade
 * of that frame is decided with what it loaded, a file that load made is
 * the file (not one gone), and a start that fails for want of the folder
 * is not told as a busy lock. Natively and with the DLL under Wine. */
#include <filesystem>

#include "other_client.h"
#include "trade_fixture.h"

namespace {

using test::OtherClientLock;

const char* const StartBusy =
    "\arKestrin\aw::\ayKestrin.ini is busy in another client; all options stay off until it is read.";

class StartupLoad : public test::TradeTest {
protected:
    /* InitializePlugin while another client holds the lock: the load is
     * left for later (its wait on the test's clock). */
    void StartWhileBusy()
    {
        OtherClientLock other(dir.path());
        ASSERT_TRUE(other.held());
        Load();
        test::LockWaitClock clock(module.handle);
        module.InitializePlugin();
        ASSERT_EQ(Chat(), std::vector<std::string>({StartBusy}));
        sim::ClearEvents();
    }
};

/* The frame that takes the load up decides its trade with the options
 * that load gave, not with every option off: a stranger is accepted by a
 * file that accepts everyone, refused by one that refuses strangers. */
TEST_F(StartupLoad, TheFrameThatTakesUpTheLoadDecidesWithItsOptions)
{
    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> commands;
    } cases[] = {
        {"everyone accepted", "AutoAcceptEveryone=TRUE\nEchoTradeInfo=FALSE\nReportTradeReject=FALSE\n", {Accept}},
        {"strangers refused", "AutoAcceptEveryone=FALSE\nAutoReject=TRUE\nEchoTradeInfo=FALSE\nReportTradeReject=FALSE\n",
         {Cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetIni("[Settings]\n" + c.settings);
        StartWhileBusy();
        Open("Stranger");
        Put(9, "Gem");
        Decide();
        EXPECT_EQ(Commands(), c.commands) << "not the popup of every option off";
        EXPECT_TRUE(Chat().empty());
        Unload();
        sim::Reset(dir.path());
    }
}

/* A change typed while the start's load is still pending takes it up
 * first; where there was no file, that load makes it, and the change is a
 * change of that file: no "was gone" line, and nothing written but the
 * file a first load makes with the change in it. */
TEST_F(StartupLoad, AChangeThatTakesUpTheLoadFindsTheFileThatLoadMade)
{
    struct Case {
        const char* typed;
        std::vector<std::string> said;
        std::string file;
    } cases[] = {
        {"/autotrade report", {"ReportTradeReject is now: \arOFF"}, test::NormalIni({{"ReportTradeReject", false}})},
        {"/autotrade bob", {"Adding \ay< bob >\ax to list of people you'll always trade with"},
         test::NormalIni() + "[Names]\nName0=bob\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::filesystem::remove(iniPath());
        StartWhileBusy();
        ASSERT_FALSE(test::FileExists(iniPath())) << "nothing written without the lock";
        EXPECT_EQ(Say(c.typed), c.said);
        EXPECT_EQ(Ini(), c.file);
        Unload();
        sim::Reset(dir.path());
    }
}

/* Without the settings folder there is no lock to wait for: the start is
 * not told as busy, takes the defaults at once, and its frames try no
 * load (a trade is decided by the defaults). */
TEST_F(StartupLoad, AStartWithoutTheFolderIsNotToldAsBusy)
{
    std::string absent = dir.file("absent");
    sim::SetSettingsDirectory(absent);
    Start();
    EXPECT_TRUE(Chat().empty());
    EXPECT_EQ(Status(), test::StatusLines());
    Open("Stranger");
    Put(9, "Gem");
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    EXPECT_FALSE(std::filesystem::exists(absent));
}

} /* namespace */
