/* A trade accepted with a delay: the host presses Trade later, on whatever
 * the window then holds. Any change to the trader's side before that
 * cancels the trade at once, told to the player and to nobody else. */
#include <string.h>

#include <functional>

#include "trade_fixture.h"

using test::TradeTest;

namespace {

const char* const TimedAccept = "/timed 20 /nomodkey /notify tradewnd TRDW_Trade_Button leftmouseup ";

std::string ChangedLine(const std::string& trader)
{
    return "The offer from \ay< " + trader + " >\ax changed during the delay; the trade was cancelled.";
}

class DeferredAccept : public TradeTest {
protected:
    /* Nessa offers two arrows stacks, a lantern and coin; Kestrin accepts
     * with a delay of two seconds. */
    void AcceptWithDelay(const std::string& extraSettings = "")
    {
        Configure("AutoDelay=20\n" + extraSettings + Quiet);
        Open("Nessa", 10, 2);
        Put(9, "Arrow", true, 15, 20);
        Put(11, "Lantern");
        Coin(3, 0, 0, 0);
        Decide();
        ASSERT_EQ(Commands(), std::vector<std::string>({TimedAccept}));
        sim::ClearEvents();
    }
};

/* Each kind of change, the trader pressing Trade again within the same frame
 * as a scripted client can: cancelled on the next frame, exactly once. */
TEST_F(DeferredAccept, EachKindOfChangeIsCancelledOnTheNextFrame)
{
    struct Case {
        const char* what;
        std::function<void(sim::World&)> change;
    } cases[] = {
        {"the trader takes back Trade", [](sim::World& w) { w.hisReady = false; }},
        {"platinum", [](sim::World& w) { w.hisMoney[0] = 2; }},
        {"gold", [](sim::World& w) { w.hisMoney[1] = 1; }},
        {"silver", [](sim::World& w) { w.hisMoney[2] = 1; }},
        {"copper", [](sim::World& w) { w.hisMoney[3] = 9; }},
        {"an item's name", [](sim::World& w) { w.hisSlots[2].name = "Rusty Lantern"; }},
        {"a stack count", [](sim::World& w) { w.hisSlots[0].stack = 16; }},
        {"an item put into an empty slot", [](sim::World& w) { w.hisSlots[7] = sim::Item{true, "Rock"}; }},
        {"an item taken out", [](sim::World& w) { w.hisSlots[2] = sim::Item(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcceptWithDelay();
        Frame();
        EXPECT_TRUE(Commands().empty()) << "nothing changed yet";
        c.change(W());
        Frame();
        EXPECT_EQ(Commands(), std::vector<std::string>({Cancel})) << "the plain cancel, not deferred";
        EXPECT_EQ(Chat(), std::vector<std::string>({ChangedLine("Nessa")}));
        EXPECT_TRUE(Tells().empty());
        EXPECT_FALSE(W().windowOpen);
        EXPECT_EQ(sim::Texts(sim::EventKind::Trade),
                  std::vector<std::string>({"trade with Nessa cancelled: everything returned"}));
        /* The accept still waiting in the host lands on no window. */
        sim::ClearEvents();
        Frames(60);
        EXPECT_TRUE(sim::Texts(sim::EventKind::Trade).empty()) << "nothing is traded";
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(Chat().empty());
        Unload();
        sim::Reset(dir.path());
    }
}

/* Even a window the cancel does not close is not decided or cancelled
 * again, however the offer goes on changing. */
TEST_F(DeferredAccept, CancelledOnceAndNotDecidedAgainInTheSameWindow)
{
    AcceptWithDelay("ReportTradeReject=TRUE\n");
    W().hisMoney[3] = 1;
    Frame();
    ASSERT_EQ(Commands().size(), 1u);
    /* The window stays: the game did not act on the cancel. */
    W().windowOpen = true;
    W().trader = "Nessa";
    W().hisReady = true;
    sim::ClearEvents();
    for (int i = 0; i < 5; i++) {
        W().hisMoney[0] = 100 + i;
        Frame();
    }
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(Chat().empty());
    /* Closed, then a new window is decided afresh. */
    sim::CancelTrade(W());
    Frame();
    Open("Nessa");
    Put(9, "Arrow", true, 15, 20);
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({TimedAccept}));
}

TEST_F(DeferredAccept, AnUnchangedOfferIsAcceptedAfterTheDelay)
{
    AcceptWithDelay();
    /* Taken back and pressed again between two frames: nothing changed. */
    Frames(10);
    W().hisReady = false;
    W().hisReady = true;
    Frames(29);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(W().windowOpen);
    Frame();
    EXPECT_EQ(sim::Texts(sim::EventKind::Trade),
              std::vector<std::string>({"trade with Nessa completed: 15 x Arrow, Lantern; 3p; free slots now 8"}));
    EXPECT_TRUE(Chat().empty());
}

/* Outside the in-game state nothing is looked at; the change is found on
 * the first in-game frame, if the host has not pressed Trade by then. */
TEST_F(DeferredAccept, NotWatchedOutsideTheGame)
{
    AcceptWithDelay();
    sim::SetGameState(1);
    W().hisSlots[0].stack = 20;
    unsigned long before = sim::ExpansionCount();
    Frames(5);
    EXPECT_EQ(sim::ExpansionCount(), before);
    EXPECT_TRUE(Commands().empty());
    sim::SetGameState(5);
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel}));
}

/* No watch after an immediate accept, a cancel or the popup: the offer
 * changes while the window stays open and nothing more is run or said, and
 * the latched frames expand the fourteen tests only. */
TEST_F(DeferredAccept, NoWatchAfterAnyOtherResponse)
{
    struct Case {
        const char* what;
        const char* settings;
        bool gold;
        const char* response;
    } cases[] = {
        {"immediate accept", "", false, Accept},
        {"immediate accept of a listed trader, delay set", "AutoDelay=20\nAutoAcceptEveryone=FALSE\n", false, Accept},
        {"deferred cancel", "AutoDelay=20\nAllowGoldandLowerDump=FALSE\nReportTradeReject=FALSE\n", true,
         "/timed 20 /nomodkey /notify tradewnd TRDW_Cancel_Button leftmouseup "},
        {"popup", "AutoDelay=20\nAutoAcceptEveryone=FALSE\nAutoReject=FALSE\nReportTradeReject=FALSE\n", false,
         "/popup Manually accept or reject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(std::string(c.settings) + Quiet, "Name0=nessa\n");
        /* The trader's button reads pressed while the game has not seen it:
         * the player's press alone does not complete the trade, so the
         * window stays open after an accept too. */
        Open(strcmp(c.response, "/popup Manually accept or reject") == 0 ? "Stranger" : "Nessa");
        Put(9, "Gem");
        Coin(0, c.gold ? 1 : 0);
        sim::SetValue("${Window[Tradewnd].HisTradeReady}", "TRUE");
        sim::ClearEvents();
        Frame();
        ASSERT_EQ(Commands(), std::vector<std::string>({c.response}));
        ASSERT_TRUE(W().windowOpen);
        sim::ClearEvents();
        W().hisSlots[0].name = "Pebble";
        W().hisMoney[3] = 7;
        unsigned long before = sim::ExpansionCount();
        Frames(5);
        EXPECT_EQ(sim::ExpansionCount() - before, 5u * 14);
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(Chat().empty());
        Unload();
        sim::Reset(dir.path());
    }
}

/* The simulated game as these tests rely on it: any change to either side
 * takes back both presses of Trade, and the trade completes only once both
 * sides have pressed it. */
TEST_F(DeferredAccept, TheGameTakesBackBothPressesOnAnyChange)
{
    Configure(Quiet);
    sim::World& w = W();
    Open("Nessa");
    Put(9, "Gem");
    sim::SetTraderReady(w, true);
    EXPECT_EQ(sim::PressTradeButton(w), "trade with Nessa completed: Gem; free slots now 19");

    Open("Nessa");
    sim::PressTradeButton(w);
    EXPECT_TRUE(w.myReady);
    EXPECT_TRUE(w.windowOpen) << "waits for the trader";
    sim::Item gem{true, "Gem"};
    sim::PutItem(w, false, 0, gem);
    EXPECT_FALSE(w.myReady);
    sim::SetTraderReady(w, true);
    EXPECT_TRUE(w.windowOpen) << "the player's press was taken back";
    sim::PutItem(w, false, 0, gem);
    EXPECT_TRUE(w.hisReady) << "putting the same item back is no change";
    int64_t coins[4] = {0, 0, 0, 4};
    sim::SetCoins(w, true, coins);
    EXPECT_FALSE(w.hisReady) << "the player's own side counts too";
    sim::PressTradeButton(w);
    EXPECT_EQ(sim::SetTraderReady(w, true), "trade with Nessa completed: Gem; free slots now 19");
}

} /* namespace */
