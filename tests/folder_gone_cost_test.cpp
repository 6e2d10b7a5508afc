/* A settings folder gone under a running client costs a frame no more than
 * its one look once the loss is told: the deciding frame that finds it
 * gone settles, and later deciding frames do not try the lock again.
 * Counted (not timed) with the built module in the simulated host. */
#include <filesystem>

#include "cost_counters.h"
#include "trade_fixture.h"

namespace {

class FolderGoneCost : public test::TradeTest {
protected:
    std::string Sub() const { return dir.file("settings"); }
    /* File accesses of one deciding frame of a trade with trader. */
    unsigned long DecidingFrame(const std::string& trader)
    {
        W() = sim::World();
        Frame();
        Open(trader);
        Put(9, "Gem");
        W().hisReady = true;
        sim::ClearEvents();
        unsigned long before = sim::PluginFileAccesses();
        module.OnPulse();
        return sim::PluginFileAccesses() - before;
    }
};

TEST_F(FolderGoneCost, AFrameWithTheFolderGoneSettlesToOneLook)
{
    std::filesystem::create_directory(Sub());
    test::WriteFile(Sub() + "/Kestrin.ini",
                    "[Settings]\r\nAutoAcceptEveryone=FALSE\r\nEchoTradeInfo=FALSE\r\n[Names]\r\nName0=bob\r\n");
    sim::SetSettingsDirectory(Sub());
    Start();
    std::filesystem::remove_all(Sub());
    EXPECT_GT(DecidingFrame("Bob"), 1u) << "the frame that finds the folder gone tries it";
    EXPECT_EQ(Chat().size(), 1u) << "and tells it";
    for (int trade = 0; trade < 3; trade++) {
        SCOPED_TRACE(trade);
        EXPECT_EQ(DecidingFrame("Bob"), 1u) << "one look, no try of the lock";
        EXPECT_EQ(Commands(), std::vector<std::string>({Accept})) << "the list in memory still holds bob";
        EXPECT_TRUE(Chat().empty());
    }
}

} /* namespace */
