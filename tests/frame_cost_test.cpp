/* What a frame and a decision cost the game, counted (not timed) with the
 * built module in the simulated host: expansions, the plug-in's own heap
 * allocations and file accesses. */
#include <chrono>
#include <filesystem>

#include "cost_counters.h"
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class FrameCost : public TradeTest {
protected:
    struct Cost {
        unsigned long expansions, allocations, files;
    };
    template <typename F>
    Cost Measure(F run)
    {
        unsigned long e = sim::ExpansionCount(), a = sim::PluginAllocations(), f = sim::PluginFileAccesses();
        run();
        return Cost{sim::ExpansionCount() - e, sim::PluginAllocations() - a, sim::PluginFileAccesses() - f};
    }
    void Pulse() { module.OnPulse(); }
    /* A file last written an hour ago, loaded again: its stamp is settled,
     * so a look alone can tell it unchanged. */
    void Settle()
    {
        std::filesystem::last_write_time(iniPath(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        Type("/autotrade reload");
    }
    void Trade(const std::string& trader)
    {
        Open(trader);
        Put(9, "Item", false);
        W().hisReady = true;
    }
};

TEST_F(FrameCost, FramesAllocateNothingAndTouchNoFile)
{
    Configure("AutoDelay=20\n");
    Settle();
    Cost closed = Measure([&] { Pulse(); });
    EXPECT_EQ(closed.expansions, 1u);
    EXPECT_EQ(closed.allocations, 0u);
    EXPECT_EQ(closed.files, 0u);

    Open("Bob");
    Cost open = Measure([&] { Pulse(); });
    EXPECT_EQ(open.expansions, 7u);
    EXPECT_EQ(open.allocations, 0u);
    EXPECT_EQ(open.files, 0u);

    for (int t = 9; t <= 16; t++)
        Put(t, "Item " + std::to_string(t), t % 2 == 0, 5, 20, t == 9 ? 8 : 0);
    W().hisReady = true;
    Cost decision = Measure([&] { Pulse(); });
    EXPECT_LE(decision.expansions, 7u + 1 + 63 + 1) << "tests, name, evaluation, report time";
    EXPECT_EQ(decision.allocations, 0u);
    EXPECT_EQ(decision.files, 1u) << "one look at the unchanged settings file";

    Cost latched = Measure([&] { Pulse(); });
    EXPECT_LE(latched.expansions, 7u);
    EXPECT_EQ(latched.allocations, 0u);
    EXPECT_EQ(latched.files, 0u);
}

/* The deciding frame loads the file only when the look shows it changed,
 * and the load is one read of it; the next trade is back to one look. */
TEST_F(FrameCost, ADecidingFrameReadsTheFileOnlyWhenItChanged)
{
    Configure("AutoAcceptEveryone=FALSE\n" + std::string(Quiet));
    Settle();
    SetIni(test::Lf(test::ReadFile(iniPath())) + "[Names]\nName0=Bob\n");
    Trade("Bob");
    unsigned long opens = sim::PluginFileOpens(), renames = sim::PluginFileRenames();
    Cost changed = Measure([&] { Pulse(); });
    EXPECT_EQ(sim::PluginFileOpens() - opens, 1u) << "one read of the changed file";
    EXPECT_EQ(sim::PluginFileRenames() - renames, 0u) << "a file in normal form is not written";
    EXPECT_GT(changed.files, 1u);
    EXPECT_EQ(Commands().back(), Accept) << "Bob, written into the file by hand, is on the list";

    Frame();
    W().windowOpen = false;
    Frame();
    Settle();
    Trade("Bob");
    Cost unchanged = Measure([&] { Pulse(); });
    EXPECT_EQ(unchanged.files, 1u);
    EXPECT_EQ(unchanged.allocations, 0u);
}

TEST_F(FrameCost, ALoadOfAFileInNormalFormWritesNothing)
{
    Configure("");
    for (int i = 0; i < 100; i++)
        Type("/autotrade Name" + std::to_string(i));
    std::string before = Ini();
    sim::ClearEvents();
    unsigned long files = sim::PluginFileAccesses(), opens = sim::PluginFileOpens(),
                  renames = sim::PluginFileRenames();
    Type("/autotrade reload");
    unsigned long opened = sim::PluginFileOpens() - opens, renamed = sim::PluginFileRenames() - renames,
                  accessed = sim::PluginFileAccesses() - files;
    /* The file is read once (a reload always reads it again) and not
     * rewritten. File calls: the folder's lock (open, lock, unlock), a
     * look before and after the load, the read (open, fstat), and one look
     * for each of the 111 reads and writes of a load. */
    EXPECT_EQ(opened, 1u);
    EXPECT_EQ(renamed, 0u);
    EXPECT_EQ(accessed, 3u + 2 + 2 + 111);
    EXPECT_EQ(Ini(), before);
}

} /* namespace */
