/* What a frame and a decision cost the game, counted (not timed) with the
 * built module in the simulated host: expansions, the plug-in's own heap
 * allocations and file accesses. */
#include "cost_counters.h"
#include "trade_fixture.h"

#include <cstdio>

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
    static std::string Hundred()
    {
        std::string names;
        for (int i = 0; i < 100; i++)
            names += "Name" + std::to_string(i) + "=name" + std::to_string(i) + "\n";
        return names;
    }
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
     * for the whole load (both sections, the five flags, 100 names). */
    EXPECT_EQ(opened, 0u);
    EXPECT_EQ(renamed, 0u);
    EXPECT_EQ(accessed, 1u);
    EXPECT_EQ(Ini(), before);
}

/* Each command's file work with 100 names: one look for its load, and one
 * rewrite (a look before it, the temporary file, the rename, a look at the
 * new file) for what it changes. */
TEST_F(FrameCost, EachCommandLooksOnceAndRewritesOnlyWhatChanges)
{
    struct Case {
        const char* command;
        unsigned long accesses, opens, renames;
        bool changesFile;
    };
    const Case cases[] = {
        {"/autotrade reload", 1, 0, 0, false},
        {"/autotrade load", 1, 0, 0, false},
        {"/autotrade report", 5, 1, 1, true},
        {"/autotrade off", 5, 1, 1, true},
        {"/autotrade on", 5, 1, 1, true},
        {"/autotrade on", 2, 0, 0, false}, /* already on: the write changes nothing */
        {"/autotrade delay 20", 5, 1, 1, true},
        {"/autotrade delay 900", 1, 0, 0, false},
        {"/autotrade remove name50", 5, 1, 1, true},
        {"/autotrade Newcomer", 5, 1, 1, true},
        {"/autotrade Newcomer", 0, 0, 0, false}, /* already on the list */
        {"/autotrade list", 0, 0, 0, false},
        {"/autotrade help", 0, 0, 0, false},
    };
    Configure("", Hundred());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string before = Ini();
        unsigned long files = sim::PluginFileAccesses(), opens = sim::PluginFileOpens(),
                      renames = sim::PluginFileRenames();
        Type(c.command);
        EXPECT_EQ(sim::PluginFileAccesses() - files, c.accesses);
        EXPECT_EQ(sim::PluginFileOpens() - opens, c.opens);
        EXPECT_EQ(sim::PluginFileRenames() - renames, c.renames);
        EXPECT_EQ(Ini() != before, c.changesFile);
    }
}

/* The first load reads the file once and writes back only the flags that
 * are not in normal form, each in its own rewrite. */
TEST_F(FrameCost, TheFirstLoadReadsOnceAndWritesOnlyFlagsNotInNormalForm)
{
    struct Case {
        const char* settings;
        unsigned long accesses, opens, renames;
    };
    const Case cases[] = {
        {"AutoAcceptEveryone=TRUE\nReportTradeReject=TRUE\nEchoTradeInfo=FALSE\nAllowGoldandLowerDump=TRUE\n"
         "AutoReject=FALSE\nAutoDelay=12\n",
         2, 1, 0},
        {"AutoAcceptEveryone=true\nReportTradeReject=TRUE\nEchoTradeInfo=FALSE\nAllowGoldandLowerDump=TRUE\n"
         "AutoReject=FALSE\n",
         6, 2, 1},
        {"ReportTradeReject=TRUE\nEchoTradeInfo=FALSE\nAllowGoldandLowerDump=TRUE\nAutoReject=\"TRUE\"\n", 10, 3, 2},
        {nullptr, 21, 5, 5}, /* no file: the five flags created one by one */
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no file");
        Unload();
        if (c.settings)
            SetIni(std::string("[Settings]\n") + c.settings + "[Names]\n" + Hundred());
        else
            std::remove(iniPath().c_str());
        unsigned long files = sim::PluginFileAccesses(), opens = sim::PluginFileOpens(),
                      renames = sim::PluginFileRenames();
        Start();
        EXPECT_EQ(sim::PluginFileAccesses() - files, c.accesses);
        EXPECT_EQ(sim::PluginFileOpens() - opens, c.opens);
        EXPECT_EQ(sim::PluginFileRenames() - renames, c.renames);
    }
}

} /* namespace */
