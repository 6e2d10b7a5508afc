/* The watcher frame by frame: when a trade is decided, the latch, the
 * report, and a whole trade carried out in the model. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class Watcher : public TradeTest {};

TEST_F(Watcher, ExactReportOfACoinOnlyTrade)
{
    Configure("");
    Open("Bob", 12, 3);
    Coin(15, 4, 3, 2);
    W().timeText = "21:04:05";
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    EXPECT_EQ(Chat(), std::vector<std::string>({
                          "\ay====================\ax",
                          "\agTrade Information\ax",
                          "\ay====================\ax",
                          "Trade from: <Bob> at 21:04:05",
                          "Inventory Slots Available: 12",
                          "Top Level Inventory Slots Available: 3",
                          "\ay====================\ax",
                          "TotalInventorySpaceNeeded = 0",
                          "TotalBagsGivenToMe = 0",
                          "TotalPlatGivenToMe = 15",
                          "TotalGoldGivenToMe = 4",
                          "TotalSilverGivenToMe = 3",
                          "TotalCopperGivenToMe = 2",
                          "\ay====================\ax",
                          "\agTRADE ACCEPTED\ax",
                          "\ay====================\ax",
                      }));
}

TEST_F(Watcher, ReportComesAfterTheCommandsAndAcceptedAfterRefusedShowsNoReason)
{
    Configure("AllowGoldandLowerDump=FALSE\n");
    Open("Bob");
    Coin(0, 1);
    Decide();
    const std::vector<sim::Event>& events = sim::Events();
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0].kind, sim::EventKind::Command);
    EXPECT_EQ(events[1].kind, sim::EventKind::Trade) << "the cancel closed the window";
    EXPECT_EQ(events[2].kind, sim::EventKind::Command);
    EXPECT_EQ(events[3].kind, sim::EventKind::Tell);
    EXPECT_EQ(events[4].kind, sim::EventKind::Chat);
    Frame();
    Open("Bob");
    Coin(3);
    Decide();
    EXPECT_EQ(Tells(), std::vector<std::string>()) << "Rejected was cleared when the window closed";
    std::vector<std::string> chat = Chat();
    ASSERT_EQ(chat.size(), 16u);
    EXPECT_EQ(chat[14], "\agTRADE ACCEPTED\ax");
}

TEST_F(Watcher, ATradeIsDecidedOncePerWindow)
{
    /* A refusal with a delay: the window stays open until the cancel runs. */
    Configure(std::string("AutoDelay=20\nAllowGoldandLowerDump=FALSE\nReportTradeReject=FALSE\n") + Quiet);
    Open("Bob");
    Put(9, "Gem");
    Coin(0, 1);
    Frames(3);
    EXPECT_TRUE(Commands().empty()) << "not ready yet";
    Decide();
    EXPECT_TRUE(Commands().empty()) << "the cancel waits on its delay";
    /* The trader changes the offer and presses again during the delay. */
    Put(10, "Ruby");
    Coin(5);
    W().hisReady = false;
    Frame();
    W().hisReady = true;
    Frames(50);
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel})) << "only the decided cancel, after its delay";
    EXPECT_TRUE(Chat().empty());
}

TEST_F(Watcher, ANewWindowUnseenClosedIsNotDecided)
{
    Configure(Quiet);
    Open("Bob");
    Decide();
    ASSERT_EQ(Commands().size(), 1u);
    /* Closed and reopened between two frames. */
    Open("Carl");
    Decide();
    EXPECT_TRUE(Commands().empty());
    W().windowOpen = false;
    Frame();
    Open("Carl");
    Decide();
    EXPECT_EQ(Commands().size(), 1u);
}

/* Anything on the player's own side leaves the trade to the player: coin of
 * any kind, or an item in any one of the eight slots, the others empty. */
TEST_F(Watcher, ThePlayersOwnSideStopsTheDecision)
{
    Configure(Quiet);
    for (int kind = 0; kind < 4 + sim::TradeSlots; kind++) {
        SCOPED_TRACE(kind);
        Open("Bob");
        if (kind < 4)
            W().myMoney[kind] = 1;
        else
            W().mySlots[kind - 4] = sim::Item{true, "Lantern"};
        Decide();
        EXPECT_TRUE(Commands().empty());
        sim::CancelTrade(W());
        Frame();
    }
    Open("Bob");
    Decide();
    EXPECT_EQ(Commands().size(), 1u) << "an empty own side is decided";
}

TEST_F(Watcher, OutsideTheGameNothingIsDecidedOrReset)
{
    Configure(Quiet);
    Open("Bob");
    W().hisReady = true;
    sim::SetGameState(1);
    Frames(3);
    EXPECT_TRUE(Commands().empty());
    sim::SetGameState(5);
    Frame();
    ASSERT_EQ(Commands().size(), 1u);
    /* Decided, then the window closes while out of the game: still latched
     * for a new window until an in-game frame sees it closed. */
    sim::SetGameState(1);
    W().windowOpen = false;
    Frame();
    Open("Carl");
    sim::SetGameState(5);
    Decide();
    EXPECT_TRUE(Commands().empty());
}

/* A test passes on exactly "TRUE" or exactly "NULL", case and all. */
TEST_F(Watcher, ATestPassesOnlyOnExactlyTrueOrNull)
{
    Configure(Quiet);
    struct Case {
        const char* text;
        bool passes;
    } cases[] = {{"TRUE", true}, {"NULL", true}, {"FALSE", false}, {"0", false}, {"", false},
                 {"TRUE ", false}, {"True", false}, {"null", false}, {" NULL", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        Open("Bob");
        sim::SetValue("${Window[Tradewnd].HisTradeReady}", c.text);
        sim::ClearEvents();
        Frame();
        EXPECT_EQ(Commands().size(), c.passes ? 1u : 0u);
        sim::CancelTrade(W());
        Frame();
    }
}

TEST_F(Watcher, ExpansionsPerFrame)
{
    Configure(std::string("AutoDelay=10\n"));
    unsigned long before = sim::ExpansionCount();
    Frames(10);
    EXPECT_EQ(sim::ExpansionCount() - before, 10u) << "a closed window costs one expansion a frame";
    Open("Bob");
    before = sim::ExpansionCount();
    Frame();
    EXPECT_EQ(sim::ExpansionCount() - before, 14u) << "open, not ready: the fourteen tests";
    for (int t = 9; t <= 16; t++)
        Put(t, "Herb " + std::to_string(t), true, 1, 20);
    before = sim::ExpansionCount();
    Decide();
    /* 14 tests, the name, at most 63 for the evaluation, the offer as
     * decided (ready, 4 coins, 8 names, 8 stacks) for the delayed accept,
     * 1 for the time. */
    EXPECT_EQ(sim::ExpansionCount() - before, 14u + 1 + 63 + 21 + 1);
    /* A frame of the delay: the window, the trader's name, the player's
     * own side (8 slots, 4 coin fields), the offer as decided. */
    before = sim::ExpansionCount();
    Frame();
    EXPECT_EQ(sim::ExpansionCount() - before, 1u + 1 + 12 + 21) << "the decided window watched";
    Frames(20);
    ASSERT_FALSE(W().windowOpen) << "accepted";
    before = sim::ExpansionCount();
    Open("Carl");
    Put(9, "Gem");
    Decide();
    before = sim::ExpansionCount();
    Frame();
    EXPECT_EQ(sim::ExpansionCount() - before, 1u + 1 + 12 + 14) << "one item: one stack count watched";
}

TEST_F(Watcher, ExpressionsAreExpandedAsWrittenInTheirOrder)
{
    Configure("");
    Open("Bob");
    Put(9, "Sack", false, 1, 1, 6);
    Put(10, "Arrow", true, 5, 20);
    W().hisReady = true;
    sim::RecordExpressions(true);
    Frame();
    std::vector<std::string> expected = {
        "${Window[tradewnd].Open}",
        "${InvSlot[trade1].Item}",
        "${InvSlot[trade2].Item}",
        "${InvSlot[trade3].Item}",
        "${InvSlot[trade4].Item}",
        "${InvSlot[trade5].Item}",
        "${InvSlot[trade6].Item}",
        "${InvSlot[trade7].Item}",
        "${InvSlot[trade8].Item}",
        "${Window[Tradewnd].Child[TRDW_MyMoney0].Text.Equal[0]}",
        "${Window[Tradewnd].Child[TRDW_MyMoney1].Text.Equal[0]}",
        "${Window[Tradewnd].Child[TRDW_MyMoney2].Text.Equal[0]}",
        "${Window[Tradewnd].Child[TRDW_MyMoney3].Text.Equal[0]}",
        "${Window[Tradewnd].HisTradeReady}",
        "${Window[Tradewnd].Child[TRDW_HisName].Text}",
    };
    for (int i = 0; i < 4; i++)
        expected.push_back("${Window[Tradewnd].Child[TRDW_HisMoney" + std::to_string(i) + "].Text}");
    expected.push_back("${Me.FreeInventory}");
    for (int slot = 23; slot <= 32; slot++)
        expected.push_back("${Me.Inventory[" + std::to_string(slot) + "]}");
    for (const char* field : {"", ".Container", ".Stackable"})
        expected.push_back(std::string("${InvSlot[trade9].Item") + field + "}");
    for (const char* field : {"", ".Container", ".Stackable", ".Stack", ".StackSize"})
        expected.push_back(std::string("${InvSlot[trade10].Item") + field + "}");
    for (int t = 11; t <= 16; t++)
        expected.push_back("${InvSlot[trade" + std::to_string(t) + "].Item}");
    expected.push_back("${FindItem[=Arrow].FreeStack}");
    expected.push_back("${Time}");
    EXPECT_EQ(sim::ExpandedExpressions(), expected);
}

/* A whole evening's trade: decided, accepted after its delay, the
 * inventory updated, the window closed, and the next trade decided afresh. */
TEST_F(Watcher, EndToEndWithADelay)
{
    Configure(std::string("AutoDelay=10\n") + Quiet);
    Open("Bob", 4, 2);
    Have("Arrow", 15, 20);
    Put(9, "Arrow", true, 30, 20);
    Put(10, "Sack", false, 1, 1, 6);
    Coin(12);
    Decide();
    EXPECT_TRUE(Commands().empty());
    Frames(19);
    EXPECT_TRUE(W().windowOpen) << "one second has not yet passed";
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    EXPECT_FALSE(W().windowOpen);
    EXPECT_EQ(sim::Texts(sim::EventKind::Trade),
              std::vector<std::string>({"trade with Bob completed: 30 x Arrow, Sack; 12p; free slots now 7"}));
    EXPECT_EQ(W().purse[0], 12);
    EXPECT_EQ(W().topLevel[0], "Sack");
    Frame();
    Open("Carl", W().freeSlots, 1);
    Put(9, "Lantern");
    Decide();
    Frames(20);
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    EXPECT_EQ(sim::Texts(sim::EventKind::Trade).size(), 1u);
    EXPECT_EQ(W().freeSlots, 6);
}

} /* namespace */
