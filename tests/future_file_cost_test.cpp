/* A settings file dated in the future, counted with the built module in
 * the simulated host: a deciding frame over it, unchanged, reads its bytes
 * once for the look and loads nothing (no lock, no parse, no write), as it
 * would for a settled file; an edit is still loaded. */
#include <chrono>
#include <filesystem>

#include "cost_counters.h"
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class FutureFileCost : public TradeTest {
protected:
    void Trade(const std::string& trader)
    {
        Open(trader);
        Put(9, "Item", false);
        W().hisReady = true;
    }
    void EndTrade()
    {
        Frame();
        W().windowOpen = false;
        Frame();
    }
    void DateInTheFuture()
    {
        std::filesystem::last_write_time(iniPath(),
                                         std::filesystem::file_time_type::clock::now() + std::chrono::hours(24 * 365));
    }
};

TEST_F(FutureFileCost, AnUnchangedFileDatedInTheFutureIsNotLoadedByEachTrade)
{
    Configure("AutoAcceptEveryone=FALSE\n" + std::string(Quiet), "Name0=bob\n");
    DateInTheFuture();
    Type("/autotrade reload");
    for (int trade = 0; trade < 3; trade++) {
        SCOPED_TRACE(trade);
        Trade("Bob");
        unsigned long opens = sim::PluginFileOpens(), renames = sim::PluginFileRenames();
        unsigned long files = sim::PluginFileAccesses();
        module.OnPulse();
        /* The look (one stat), and the open that reads the bytes with its
         * check of what was opened; a load takes the lock and looks again
         * besides (9 calls). */
        EXPECT_EQ(sim::PluginFileAccesses() - files, 3u) << "no lock, no load";
        EXPECT_EQ(sim::PluginFileOpens() - opens, 1u) << "the look's one read of the bytes";
        EXPECT_EQ(sim::PluginFileRenames() - renames, 0u);
        EXPECT_EQ(Commands().back(), Accept);
        EndTrade();
    }
    /* The same size, the same date, another name: loaded. */
    std::string text = test::ReadFile(iniPath());
    text.replace(text.find("bob"), 3, "eve");
    test::WriteFile(iniPath(), text);
    DateInTheFuture();
    Trade("Eve");
    module.OnPulse();
    EXPECT_EQ(Commands().back(), Accept) << "the edit is seen";
}

} /* namespace */
