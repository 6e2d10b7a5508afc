/* How a ready trade is decided: the evaluator's three rules in order, the
 * always-trade gate, the commands and tells handed to the host. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

// Adds nothing to the fixture; the separate type only gives these tests their own suite name.
class Decision : public TradeTest {};

// One row of the gate table. An empty reason marks a row that must be accepted, and commands is
// compared as a whole, so both order and count matter.
struct GateCase {
    const char* name;
    bool acceptEveryone;
    bool onList;
    bool autoReject;
    bool fits;
    std::vector<std::string> commands;
    std::string verdict;
    std::string reason;
};

TEST_F(Decision, TheSixRowsOfTheGate)
{
    const std::string noRoom = "/tell Bob I don't have any room in my inventory";
    const std::string notInterested = "/tell Bob I'm not interested in anything you have";
    const std::string popup = "/popup Manually accept or reject";
    const std::string gate = "Reason: Not accepting all trades and person not on always accept list.";
    const std::string space = "Reason: Given more items than I have room for.";
    // The rows with a stranger and no room expect the gate's reason, not the one about space, so
    // the gate has to be settled before the free slots are. With AutoReject off nothing is
    // pressed: a popup and a single blank are handed over, yet the report still gives the rejected
    // verdict.
    GateCase cases[] = {
        {"everyone, fits", true, false, true, true, {Accept}, "\agTRADE ACCEPTED\ax", ""},
        {"everyone, no room", true, false, false, false, {Cancel, noRoom}, "\arTRADE REJECTED\ax", space},
        {"listed, fits", false, true, true, true, {Accept}, "\agTRADE ACCEPTED\ax", ""},
        {"listed, no room", false, true, false, false, {Cancel, noRoom}, "\arTRADE REJECTED\ax", space},
        {"stranger, reject on", false, false, true, true, {Cancel, notInterested}, "\arTRADE REJECTED\ax", gate},
        {"stranger, reject on, no room", false, false, true, false, {Cancel, notInterested}, "\arTRADE REJECTED\ax", gate},
        {"stranger, reject off", false, false, false, true, {popup, " "}, "\arTRADE REJECTED\ax", gate},
        {"stranger, reject off, no room", false, false, false, false, {popup, " "}, "\arTRADE REJECTED\ax", gate},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list holds alice in each row, so an unlisted Bob meets a list that has entries
        // rather than an empty one. The listed rows spell him BOB, which also needs the match to
        // disregard case.
        Configure(std::string("AutoAcceptEveryone=") + (c.acceptEveryone ? "TRUE" : "FALSE") +
                      "\nAutoReject=" + (c.autoReject ? "TRUE" : "FALSE") + "\n",
                  c.onList ? "Name0=alice\nName1=BOB\n" : "Name0=alice\n");
        // One sword that does not stack needs one slot, so 5 free slots hold it and 0 do not. The
        // top-level count stays at its default of 10.
        Open("Bob", c.fits ? 5 : 0);
        Put(9, "Rusty Sword");
        Decide();
        EXPECT_EQ(Commands(), c.commands);
        std::vector<std::string> chat = Chat();
        // The checks below index back from the end; with fewer than three lines the unsigned
        // size() - 3 would wrap around.
        ASSERT_GE(chat.size(), 3u);
        // The report is read from its end. On acceptance the verdict is the last line but one; on
        // refusal the reason takes that place and pushes the verdict one line up.
        if (c.reason.empty()) {
            EXPECT_EQ(chat[chat.size() - 2], c.verdict);
        } else {
            EXPECT_EQ(chat[chat.size() - 3], c.verdict);
            EXPECT_EQ(chat[chat.size() - 2], c.reason);
        }
        /* The evaluator's figures stand whatever the gate decided. */
        EXPECT_EQ(chat[7], std::string("TotalInventorySpaceNeeded = 1"));
        // Configure starts the plug-in again for the next row, so this one must be unloaded and
        // the simulated host reset first, or state would leak between rows.
        Unload();
        sim::Reset(dir.path());
    }
}

TEST_F(Decision, WithoutReportTradeRejectNoTellIsHandedOver)
{
    Configure(std::string("ReportTradeReject=FALSE\nAutoAcceptEveryone=FALSE\nAutoReject=FALSE\n") + Quiet);
    Open("Bob", 0);
    Put(9, "Rusty Sword");
    Decide();
    // Same stranger and options as the gate rows with AutoReject off, but the blank that followed
    // the popup there must now be gone.
    EXPECT_EQ(Commands(), std::vector<std::string>({"/popup Manually accept or reject"}));
    EXPECT_TRUE(Chat().empty()) << "no report while EchoTradeInfo is off";
}

struct RuleCase {
    const char* name;
    const char* settings;
    // In the order Coin takes them: plat, gold, silver, copper.
    int64_t coins[4];
    int bags;       /* containers offered (non-stackable) */
    int items;      /* further non-stackable items */
    int freeSlots;
    // Set independently of freeSlots: Open leaves this many top-level slots empty and fills the
    // rest, without adjusting the free count.
    int topFree;
    const char* tell; /* empty: accepted */
    const char* reason;
};

TEST_F(Decision, CoinThenBagThenSpace)
{
    const char* plat = "/tell Bob Keep your chump change -- I only accept plat!";
    const char* coinReason = "Given money other than plat while I'm not accepting that.";
    const char* bagReason = "Given more bags than I have top level inventory room for";
    const char* spaceReason = "Given more items than I have room for.";
    // The number in a tell is the room left, not the amount offered: three bags against two
    // top-level slots gives "2 bags", one slot gives the singular, and none gives a sentence
    // without a number. A free count of -4 must read like 0. A bag has to pass both counts, so
    // with one top-level slot but no free slot it is refused for space.
    RuleCase cases[] = {
        {"empty offer, no room at all", "", {0, 0, 0, 0}, 0, 0, 0, 0, "", ""},
        {"only plat while refusing small coin", "AllowGoldandLowerDump=FALSE\n", {500, 0, 0, 0}, 0, 0, 0, 0, "", ""},
        {"copper refused before the items that do not fit", "AllowGoldandLowerDump=FALSE\n", {0, 0, 0, 1}, 3, 3, 0, 0, plat, coinReason},
        {"silver refused", "AllowGoldandLowerDump=FALSE\n", {0, 0, 2, 0}, 0, 0, 10, 10, plat, coinReason},
        {"gold allowed", "", {0, 7, 0, 0}, 0, 0, 0, 0, "", ""},
        {"gold refused", "AllowGoldandLowerDump=FALSE\n", {0, 7, 0, 0}, 0, 0, 10, 10, plat, coinReason},
        {"copper refused alone", "AllowGoldandLowerDump=FALSE\n", {9, 0, 0, 3}, 0, 0, 10, 10, plat, coinReason},
        {"two bags, two top-level slots", "", {0, 0, 0, 0}, 2, 0, 2, 2, "", ""},
        {"two bags, one top-level slot", "", {0, 0, 0, 0}, 2, 0, 10, 1, "/tell Bob I only have room for 1 bag", bagReason},
        {"one bag, no top-level slot", "", {0, 0, 0, 0}, 1, 0, 10, 0, "/tell Bob I don't have any room for bags", bagReason},
        {"three bags, two top-level slots", "", {0, 0, 0, 0}, 3, 0, 10, 2, "/tell Bob I only have room for 2 bags", bagReason},
        {"one bag, two top-level slots", "", {0, 0, 0, 0}, 1, 0, 1, 2, "", ""},
        {"a bag also needs an inventory slot", "", {0, 0, 0, 0}, 1, 0, 0, 1, "/tell Bob I don't have any room in my inventory", spaceReason},
        {"three items, two slots", "", {0, 0, 0, 0}, 0, 3, 2, 0, "/tell Bob I only have room for 2 items in my inventory", spaceReason},
        {"three items, one slot", "", {0, 0, 0, 0}, 0, 3, 1, 0, "/tell Bob I only have room for 1 item in my inventory", spaceReason},
        {"three items, negative free count", "", {0, 0, 0, 0}, 0, 3, -4, 0, "/tell Bob I don't have any room in my inventory", spaceReason},
        {"exactly enough", "", {0, 0, 0, 0}, 0, 8, 8, 0, "", ""},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(std::string(c.settings) + Quiet);
        Open("Bob", c.freeSlots, c.topFree);
        Coin(c.coins[0], c.coins[1], c.coins[2], c.coins[3]);
        // Bags go first and items follow in the next slots. Put does not check the range, so a row
        // may offer at most eight things; the last row uses all of 9 to 16.
        int slot = 9;
        for (int i = 0; i < c.bags; i++)
            Put(slot++, "Sack " + std::to_string(i), false, 1, 1, 8);
        for (int i = 0; i < c.items; i++)
            Put(slot++, "Stone " + std::to_string(i));
        Decide();
        if (c.tell[0] == '\0') {
            EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
        } else {
            EXPECT_EQ(Commands(), std::vector<std::string>({Cancel, c.tell}));
        }
        Unload();
        sim::Reset(dir.path());
    }
}

TEST_F(Decision, RefusalReasonIsShownByTheReport)
{
    Configure("AllowGoldandLowerDump=FALSE\n");
    Open("Bob");
    Coin(0, 0, 0, 1);
    Decide();
    std::vector<std::string> chat = Chat();
    // Fatal on a mismatch, so that index 15, the last line but one, is known to exist when it is
    // read.
    ASSERT_EQ(chat.size(), 17u);
    EXPECT_EQ(chat[15], "Reason: Given money other than plat while I'm not accepting that.");
}

/* Each button waits as the options say, in frames of 50 ms, and is then
 * pressed with the same line as without a delay: on the first frame at
 * its deadline, not one frame earlier. */
TEST_F(Decision, DelayForms)
{
    struct Case {
        const char* settings;
        // The rows work out at two frames, or 100 ms, per unit of AutoDelay: 25 gives 50 frames.
        // With AutoAcceptEveryone off, the listed trader's acceptance comes at once and only the
        // refusal waits.
        int acceptFrames, cancelFrames; /* 0: pressed in the deciding frame */
    } cases[] = {
        {"AutoDelay=0\n", 0, 0},
        {"AutoDelay=1\n", 2, 2},
        {"AutoDelay=0\nAutoAcceptEveryone=FALSE\n", 0, 0},
        {"AutoDelay=25\nAutoAcceptEveryone=FALSE\n", 0, 50},
        {"AutoDelay=150\n", 300, 300},
    };
    // Decide has already run the deciding frame, so for 2 frames this checks for silence, runs one
    // more, checks again and runs the last. Events are not cleared in between, so the final
    // comparison also shows that the line was sent just once.
    auto expectPressAfter = [&](int frames, const char* line) {
        if (frames > 0) {
            EXPECT_TRUE(Commands().empty()) << "not in the deciding frame";
            Frames(frames - 1);
            EXPECT_TRUE(Commands().empty()) << "not one frame early";
            Frame();
        }
        EXPECT_EQ(Commands(), std::vector<std::string>({line}));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Bob is listed so that he passes the gate in the rows where not everyone is accepted.
        // Tells are off, which leaves the button press as the only command.
        Configure(std::string(c.settings) + Quiet + "ReportTradeReject=FALSE\n", "Name0=bob\n");
        Open("Bob", 1);
        Put(9, "Gem");
        Decide();
        expectPressAfter(c.acceptFrames, Accept);
        Frame();
        // The second trade runs in the same plug-in session, so a delay left over from the first
        // would show here. With no free slot the gem is now refused.
        Open("Bob", 0);
        Put(9, "Gem");
        Decide();
        expectPressAfter(c.cancelFrames, Cancel);
        Unload();
        sim::Reset(dir.path());
    }
}

TEST_F(Decision, TheListIsConsultedWithoutCaseAndOnlyWhenNotAcceptingEveryone)
{
    // Accepting everyone has to be off, or the strangers below would be accepted whatever the list
    // says.
    Configure(std::string("AutoAcceptEveryone=FALSE\n") + Quiet, "Name0=Bob\n");
    Open("bOB");
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    sim::CancelTrade(W());
    Frame();
    // A shorter name, one with a trailing blank and a longer one: a prefix match or a trimmed
    // comparison would let one of them through.
    for (const char* stranger : {"Bo", "bob ", "Bobby"}) {
        SCOPED_TRACE(stranger);
        sim::CancelTrade(W());
        Frame();
        Open("");
        sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", stranger);
        Decide();
        // Stops the test before the first element of an empty list is read. Only that element is
        // compared, since a tell may follow the press.
        ASSERT_FALSE(Commands().empty());
        EXPECT_EQ(Commands()[0], Cancel) << "the whole name must be equal";
    }
}

} /* namespace */
