/* What a frame and a decision cost the game, counted (not timed) with the
 * built module in the simulated host: expansions, the plug-in's own heap
 * allocations and file accesses. */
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
};

TEST_F(FrameCost, FramesAllocateNothingAndTouchNoFile)
{
    Configure("AutoDelay=20\n");
    Cost closed = Measure([&] { Pulse(); });
    EXPECT_EQ(closed.expansions, 1u);
    EXPECT_EQ(closed.allocations, 0u);
    EXPECT_EQ(closed.files, 0u);

    Open("Bob");
    Cost open = Measure([&] { Pulse(); });
    EXPECT_EQ(open.expansions, 14u);
    EXPECT_EQ(open.allocations, 0u);
    EXPECT_EQ(open.files, 0u);

    for (int t = 9; t <= 16; t++)
        Put(t, "Item " + std::to_string(t), t % 2 == 0, 5, 20, t == 9 ? 8 : 0);
    W().hisReady = true;
    Cost decision = Measure([&] { Pulse(); });
    EXPECT_LE(decision.expansions, 14u + 1 + 63 + 21 + 1)
        << "tests, name, evaluation, the offer as decided for the deferred accept, report time";
    EXPECT_EQ(decision.allocations, 0u);
    EXPECT_EQ(decision.files, 0u);

    /* While the deferred accept waits: the window test, the watched offer
     * (ready, 4 coins, 8 names, a stack count per item), the other tests. */
    Cost watched = Measure([&] { Pulse(); });
    EXPECT_LE(watched.expansions, 1u + 21 + 13);
    EXPECT_EQ(watched.allocations, 0u);
    EXPECT_EQ(watched.files, 0u);

    /* The offer changes: cancelled at once, told in one chat line. */
    W().hisSlots[0].name = "Swapped";
    Cost cancelled = Measure([&] { Pulse(); });
    EXPECT_LE(cancelled.expansions, 1u + 21);
    EXPECT_EQ(cancelled.allocations, 0u);
    EXPECT_EQ(cancelled.files, 0u);
}

TEST_F(FrameCost, LatchedFramesWithoutAPendingAcceptExpandOnlyTheTests)
{
    Configure("AutoDelay=20\nAllowGoldandLowerDump=FALSE\n");
    Open("Bob");
    Coin(0, 1);
    W().hisReady = true;
    Pulse();
    ASSERT_TRUE(W().windowOpen) << "the cancel waits for its delay";
    Cost latched = Measure([&] { Pulse(); });
    EXPECT_EQ(latched.expansions, 14u);
    EXPECT_EQ(latched.allocations, 0u);
    EXPECT_EQ(latched.files, 0u);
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
    /* The file is neither read again nor rewritten: only looked at, once
     * for each of the 111 reads and writes of a load. */
    EXPECT_EQ(opened, 0u);
    EXPECT_EQ(renamed, 0u);
    EXPECT_EQ(accessed, 111u);
    EXPECT_EQ(Ini(), before);
}

} /* namespace */
