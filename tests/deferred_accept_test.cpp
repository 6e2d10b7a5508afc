/* A press that waits on its delay is kept by Kestrin, not by the host: it
 * is pressed only in the window it was decided for, with the trader, the
 * trader's offer and the player's own empty side as they were decided,
 * and the line handed over is the plain one, on the first frame at or past
 * the deadline. An accept whose window changes is cancelled at once, told
 * to the player and to nobody else. */
#include <stdint.h>
#include <string.h>

#include <functional>

#include "trade_fixture.h"

using test::TradeTest;

namespace {

std::string ChangedLine(const std::string& what, const std::string& trader)
{
    return what + " \ay< " + trader + " >\ax changed during the delay; the trade was cancelled.";
}

class DeferredAccept : public TradeTest {
protected:
    /* Nessa offers a stack of arrows, a lantern and coin; Kestrin accepts
     * with a delay of two seconds, 40 frames: nothing is handed over yet. */
    void AcceptWithDelay(const std::string& extraSettings = "")
    {
        Configure("AutoDelay=20\n" + extraSettings + Quiet);
        Open("Nessa", 10, 2);
        Put(9, "Arrow", true, 15, 20);
        Put(11, "Lantern");
        Coin(3, 0, 0, 0);
        Decide();
        ASSERT_TRUE(Commands().empty()) << "nothing left with the host";
        sim::ClearEvents();
    }
    /* The player's own side as the game shows it after a trade. */
    bool NothingGiven() { return W().given.empty() && W().givenMoney[0] == 0 && W().givenMoney[3] == 0; }
    void Restart()
    {
        Unload();
        sim::Reset(dir.path());
    }
};

/* Each kind of change, the trader pressing Trade again within the same
 * frame as a scripted client can: cancelled on the next frame, exactly
 * once, with one chat line, and nothing pressed when the delay is over. */
TEST_F(DeferredAccept, EachKindOfChangeIsCancelledOnTheNextFrame)
{
    const std::string offer = "The offer from", mine = "Your side of the trade with";
    struct Case {
        const char* what;
        std::function<void(sim::World&)> change;
        const std::string& line;
    } cases[] = {
        {"the trader takes back Trade", [](sim::World& w) { w.hisReady = false; }, offer},
        {"platinum", [](sim::World& w) { w.hisMoney[0] = 2; }, offer},
        {"gold", [](sim::World& w) { w.hisMoney[1] = 1; }, offer},
        {"silver", [](sim::World& w) { w.hisMoney[2] = 1; }, offer},
        {"copper", [](sim::World& w) { w.hisMoney[3] = 9; }, offer},
        {"an item's name", [](sim::World& w) { w.hisSlots[2].name = "Rusty Lantern"; }, offer},
        {"a stack count", [](sim::World& w) { w.hisSlots[0].stack = 16; }, offer},
        {"an item put into an empty slot", [](sim::World& w) { w.hisSlots[7] = sim::Item{true, "Rock"}; }, offer},
        {"an item taken out", [](sim::World& w) { w.hisSlots[2] = sim::Item(); }, offer},
        {"the player's first slot", [](sim::World& w) { w.mySlots[0] = sim::Item{true, "Fine Steel Sword"}; }, mine},
        {"the player's last slot", [](sim::World& w) { w.mySlots[7] = sim::Item{true, "Fine Steel Sword"}; }, mine},
        {"the player's platinum", [](sim::World& w) { w.myMoney[0] = 500; }, mine},
        {"the player's gold", [](sim::World& w) { w.myMoney[1] = 1; }, mine},
        {"the player's silver", [](sim::World& w) { w.myMoney[2] = 1; }, mine},
        {"the player's copper", [](sim::World& w) { w.myMoney[3] = 1; }, mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcceptWithDelay();
        Frame();
        EXPECT_TRUE(Commands().empty()) << "nothing changed yet";
        c.change(W());
        Frame();
        EXPECT_EQ(Commands(), std::vector<std::string>({Cancel})) << "the plain cancel, at once";
        EXPECT_EQ(Chat(), std::vector<std::string>({ChangedLine(c.line, "Nessa")}));
        EXPECT_TRUE(Tells().empty());
        EXPECT_EQ(sim::Texts(sim::EventKind::Trade),
                  std::vector<std::string>({"trade with Nessa cancelled: everything returned"}));
        sim::ClearEvents();
        Frames(60);
        EXPECT_TRUE(sim::Texts(sim::EventKind::Trade).empty()) << "nothing is traded";
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(Chat().empty());
        EXPECT_TRUE(NothingGiven());
        Restart();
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
    for (int i = 0; i < 50; i++) {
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
    Frames(40);
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
}

/* A trader offers a nail and presses Trade; the player puts a sword and
 * 500p on their own side and the trader presses again before the next
 * frame. The sword and the coin stay. */
TEST_F(DeferredAccept, ThePlayersOwnSideIsNeverGivenAway)
{
    Configure("AutoDelay=50\n" + std::string(Quiet));
    Open("Quill");
    Put(9, "Rusty Nail");
    Decide();
    Frames(20);
    sim::PutItem(W(), true, 0, sim::Item{true, "Fine Steel Sword"});
    int64_t coin[4] = {500, 0, 0, 0};
    sim::SetCoins(W(), true, coin);
    sim::SetTraderReady(W(), true);
    sim::ClearEvents();
    Frames(100);
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel}));
    EXPECT_EQ(sim::Texts(sim::EventKind::Trade),
              std::vector<std::string>({"trade with Quill cancelled: everything returned"}));
    EXPECT_TRUE(NothingGiven());
    EXPECT_EQ(W().purse[0], 0);
}

/* The window of a press closes and another trader opens one. Seen closed:
 * the press is gone, and the new window is decided by the usual rules
 * alone. Swapped between two frames: the name tells, nothing is pressed
 * in it, and it is left to the player. Accepts and cancels alike. */
TEST_F(DeferredAccept, NothingIsPressedInAWindowKestrinDidNotDecide)
{
    struct Case {
        const char* what;
        const char* settings;
        bool seenClosed;
        std::vector<std::string> chat;
    } cases[] = {
        {"accept, closed and seen closed", "", true, {}},
        {"accept, swapped between two frames", "", false,
         {"The trade with \ay< Quill >\ax was closed during the delay; nothing was pressed in the next window."}},
        {"cancel, closed and seen closed", "AllowGoldandLowerDump=FALSE\nReportTradeReject=FALSE\n", true, {}},
        {"cancel, swapped between two frames", "AllowGoldandLowerDump=FALSE\nReportTradeReject=FALSE\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure("AutoDelay=20\n" + std::string(c.settings) + Quiet);
        Open("Quill");
        Put(9, "Gem");
        Coin(0, 1);
        Decide();
        Frames(10);
        sim::CancelTrade(W());
        if (c.seenClosed)
            Frame();
        /* Rook's window, the same offer, and the player's sword and 100p. */
        Open("Rook");
        Put(9, "Gem");
        Coin(0, 1);
        W().mySlots[0] = sim::Item{true, "Fine Steel Sword"};
        W().myMoney[0] = 100;
        W().hisReady = true;
        sim::ClearEvents();
        Frames(60);
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(Chat(), c.chat);
        EXPECT_TRUE(W().windowOpen) << "left to the player";
        /* The player takes the sword and coin back: a window seen closed is
         * decided afresh; one swapped unseen stays with the player. */
        W().mySlots[0] = sim::Item();
        W().myMoney[0] = 0;
        sim::ClearEvents();
        Frame();
        EXPECT_TRUE(Commands().empty()) << "a decision of Rook's own waits on its own delay";
        Frames(40);
        EXPECT_EQ(Commands().size(), c.seenClosed ? 1u : 0u);
        EXPECT_TRUE(NothingGiven());
        Restart();
    }
}

/* The change that lands in the very frame the delay ends is seen by the
 * check made in that frame, right before the press. */
TEST_F(DeferredAccept, TheCheckAndThePressAreOneMoment)
{
    AcceptWithDelay();
    Frames(39);
    EXPECT_TRUE(Commands().empty());
    W().hisSlots[0].stack = 1;
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel}));
    EXPECT_EQ(Chat(), std::vector<std::string>({ChangedLine("The offer from", "Nessa")}));
}

/* Unchanged, the accept is pressed on the first frame at its deadline,
 * with the line of an immediate accept; with 30 ms frames the deadline
 * falls between two frames and the later one presses. */
TEST_F(DeferredAccept, AnUnchangedOfferIsPressedOnTheFirstFrameAtItsDeadline)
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
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    EXPECT_EQ(sim::Texts(sim::EventKind::Trade),
              std::vector<std::string>({"trade with Nessa completed: 15 x Arrow, Lantern; 3p; free slots now 8"}));
    EXPECT_TRUE(Chat().empty());
    Restart();

    Configure("AutoDelay=1\n" + std::string(Quiet));
    Open("Nessa");
    W().hisReady = true;
    for (int frame = 1; frame <= 4; frame++) {
        SCOPED_TRACE(frame);
        sim::ClearEvents();
        sim::AdvanceClock(30);
        module.OnPulse();
        /* Decided at 30 ms, due at 130 ms: frames at 60, 90 and 120 wait. */
        EXPECT_TRUE(Commands().empty());
    }
    sim::AdvanceClock(30);
    module.OnPulse();
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
}

/* Leaving the world, stopping the plug-in or unloading it drops the press:
 * nothing is pressed afterwards, even in the same window. */
TEST_F(DeferredAccept, NothingIsPressedAfterAZoneAShutdownOrAnUnload)
{
    for (const char* what : {"a frame out of the world", "shut down", "unloaded and loaded again"}) {
        SCOPED_TRACE(what);
        AcceptWithDelay();
        Frames(5);
        if (strcmp(what, "a frame out of the world") == 0) {
            sim::SetGameState(3);
            Frame();
            sim::SetGameState(5);
        } else if (strcmp(what, "shut down") == 0) {
            module.ShutdownPlugin();
        } else {
            Unload();
            Start();
            /* Not ready again: a fresh plug-in would decide the window anew. */
            W().hisReady = false;
        }
        sim::ClearEvents();
        Frames(60);
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(Chat().empty());
        EXPECT_TRUE(W().windowOpen) << "left to the player";
        Restart();
    }
}

/* A cancel waits on its delay however the window changes, as long as it
 * is the decided trader's: refusing is safe whatever the offer became. A
 * frame of its delay looks at the window and the trader only. */
TEST_F(DeferredAccept, ADelayedCancelIsPressedWhateverTheOffer)
{
    Configure("AutoDelay=20\nAllowGoldandLowerDump=FALSE\n" + std::string(Quiet));
    Open("Quill");
    Put(9, "Gem");
    Coin(0, 1);
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({"/tell Quill Keep your chump change -- I only accept plat!"}));
    sim::ClearEvents();
    W().hisSlots[0].name = "Pebble";
    W().myMoney[3] = 7;
    unsigned long before = sim::ExpansionCount();
    Frames(39);
    EXPECT_EQ(sim::ExpansionCount() - before, 39u * 2) << "the window and the trader's name";
    EXPECT_TRUE(Commands().empty());
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel}));
    EXPECT_TRUE(Chat().empty());
}

/* No press waits after an immediate accept or the popup: the offer changes
 * while the window stays open and nothing more is run or said, and the
 * latched frames expand the fourteen tests only. */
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
        {"popup", "AutoDelay=20\nAutoAcceptEveryone=FALSE\nAutoReject=FALSE\nReportTradeReject=FALSE\n", false,
         "/popup Manually accept or reject"},
        {"popup after the evaluator refused",
         "AutoDelay=20\nAutoAcceptEveryone=FALSE\nAutoReject=FALSE\nReportTradeReject=FALSE\n"
         "AllowGoldandLowerDump=FALSE\n",
         true, "/popup Manually accept or reject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(std::string(c.settings) + Quiet, "Name0=nessa\n");
        /* The trader's button reads pressed while the game has not seen it:
         * the player's press alone does not complete the trade, so the
         * window stays open after an accept too. */
        Open(strcmp(c.response, Accept) == 0 ? "Nessa" : "Stranger");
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
        Frames(50);
        EXPECT_EQ(sim::ExpansionCount() - before, 50u * 14);
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(Chat().empty());
        Restart();
    }
}

/* The simulated game as these tests rely on it: any change to either side
 * takes back both presses of Trade, the trade completes only once both
 * sides have pressed it, and then the player's own side goes to the
 * trader. */
TEST_F(DeferredAccept, TheGameTakesBackBothPressesOnAnyChange)
{
    Configure(Quiet);
    sim::World& w = W();
    Open("Nessa");
    Put(9, "Gem");
    sim::SetTraderReady(w, true);
    EXPECT_EQ(sim::PressTradeButton(w), "trade with Nessa completed: Gem; no coin; free slots now 19");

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
    int64_t coins[4] = {500, 0, 0, 4};
    sim::SetCoins(w, true, coins);
    EXPECT_FALSE(w.hisReady) << "the player's own side counts too";
    sim::PutItem(w, true, 3, sim::Item{true, "Fine Steel Sword"});
    sim::PressTradeButton(w);
    EXPECT_EQ(sim::SetTraderReady(w, true),
              "trade with Nessa completed: Gem; no coin; you gave Fine Steel Sword, 500p 4c; free slots now 19");
    EXPECT_EQ(w.given, std::vector<std::string>({"Fine Steel Sword"}));
    EXPECT_EQ(w.purse[0], -500);
    EXPECT_EQ(w.givenMoney[3], 4);
}

/* Free slots stay inside the int's range, however far an offer that did
 * not fit takes them. */
TEST_F(DeferredAccept, TheGameHoldsFreeSlotsInRange)
{
    Configure(Quiet);
    sim::World& w = W();
    struct Case {
        int before;
        sim::Item item;
        int after;
    } cases[] = {
        {INT32_MIN, sim::Item{true, "Rock"}, INT32_MIN},
        {INT32_MIN, sim::Item{true, "Arrow", 0, true, 5, 1}, INT32_MIN},
        {INT32_MAX, sim::Item{true, "Sack", 6}, INT32_MAX},
        {3, sim::Item{true, "Rock"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.name);
        Open("Nessa", c.before);
        w.hisSlots[0] = c.item;
        sim::CompleteTrade(w);
        EXPECT_EQ(w.freeSlots, c.after);
    }
}

} /* namespace */
