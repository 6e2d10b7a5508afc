/* What the game hands the watcher is another player's doing: names, texts
 * and numbers that must not change what Kestrin runs or overrun a buffer. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

// Adds only a suite name to TradeTest. A case writes settings with Configure, opens a window,
// feeds in the awkward text through Open, Put or sim::SetValue, then checks the commands and chat
// lines the decision left behind.
class HostileInput : public TradeTest {};

TEST_F(HostileInput, NoTellForANameThatIsNotAPlainCharacterName)
{
    const char* names[] = {"", "NULL", "Bob Smith", "Bob;/camp", "/camp", "Bob\x01", "Bob${Me.Name}",
                           "Bob{x}", "Bob}", "Bob\tx", "Bob\x7f"};
    for (const char* name : names) {
        SCOPED_TRACE(::testing::PrintToString(std::string(name)));
        // One gold piece under this setting is a refusal that normally sends a tell, as the next
        // test shows for Bob, so a missing tell here comes from the name.
        Configure("AllowGoldandLowerDump=FALSE\n");
        Open("");
        sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", name);
        Coin(0, 1);
        Decide();
        EXPECT_EQ(Commands(), std::vector<std::string>({Cancel})) << "decided, but no tell composed";
        std::vector<std::string> chat = Chat();
        // A coin-only report has 16 lines when accepted and one more, the reason, when refused.
        ASSERT_EQ(chat.size(), 17u);
        EXPECT_EQ(chat[3], std::string("Trade from: <") + name + "> at 20:00:00");
        Unload();
        sim::Reset(dir.path());
    }
}

/* The tell of an earlier trade is not sent again for a name that gets none. */
TEST_F(HostileInput, AnUnsafeNameAfterASafeOneGetsNoTell)
{
    // Configured once, outside the loop, so that the plugin's state carries over from name to
    // name; a tell left over from Bob would then show up at Bob Smith.
    Configure("AllowGoldandLowerDump=FALSE\n");
    for (const char* name : {"Bob", "Bob Smith", "Carl", "/camp"}) {
        SCOPED_TRACE(name);
        Open("");
        sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", name);
        Coin(0, 1);
        Decide();
        std::vector<std::string> expected = {Cancel};
        if (std::string(name).find_first_of(" /") == std::string::npos)
            expected.push_back(std::string("/tell ") + name + " Keep your chump change -- I only accept plat!");
        EXPECT_EQ(Commands(), expected);
        sim::CancelTrade(W());
        // The watcher decides once per window and needs a frame that sees it closed before it will
        // decide the next one.
        Frame();
    }
}

TEST_F(HostileInput, NoTellFromTheGateForAnUnsafeStrangerEither)
{
    Configure("AutoAcceptEveryone=FALSE\n");
    // Here the refusal comes from the trader not being on the list, not from low coin; the offer
    // itself is empty.
    Open("x;/quit");
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel}));
    EXPECT_TRUE(Tells().empty());
}

TEST_F(HostileInput, ALongNameIsToldOnlyWhenTheWholeLineFits)
{
    Configure("AllowGoldandLowerDump=FALSE\n");
    const std::string tail = " Keep your chump change -- I only accept plat!";
    // "/tell " takes 6 characters and the tail 46, so this name has 1995 and the whole command is
    // exactly 2047. The second half of the test adds one letter, which makes 2048 and loses the
    // tell.
    std::string fits(2047 - 6 - tail.size(), 'a');
    Open("");
    sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", fits);
    Coin(0, 1);
    Decide();
    ASSERT_EQ(Commands().size(), 2u);
    EXPECT_EQ(Commands()[1], "/tell " + fits + tail);
    sim::CancelTrade(W());
    Frame();
    Open("");
    sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", fits + "b");
    Coin(0, 1);
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel})) << "a cut name would be another player";
}

TEST_F(HostileInput, PercentSignsAreShownLiterally)
{
    Configure("");
    Open("%s%n%x");
    // One plain item and one stackable, so both kinds of entry are covered. Text used as a printf
    // format would consume arguments never passed, and %n would write through one.
    Put(9, "%s%n Sword");
    Put(10, "%d Arrow", true, 3, 20);
    Decide();
    std::vector<std::string> chat = Chat();
    EXPECT_EQ(chat[3], "Trade from: <%s%n%x> at 20:00:00");
    EXPECT_EQ(chat[14], " 1) %s%n Sword");
    EXPECT_EQ(chat[15], " 2) %d Arrow");
}

TEST_F(HostileInput, AnOverlongTimeIsCutTo19Characters)
{
    Configure("");
    Open("Bob");
    W().timeText = std::string(2047, '9');
    Decide();
    EXPECT_EQ(Chat()[3], "Trade from: <Bob> at " + std::string(19, '9'));
}

TEST_F(HostileInput, LongItemNamesAreCutTo63)
{
    Configure("");
    Open("Bob");
    std::string longName(3000, 'L');
    Put(9, longName);
    // These two names differ only in their last character, far beyond the cut. They merge, so 4 +
    // 4 gives the 8 received, and the separator at index 20 shows that no second stackable entry
    // follows.
    Put(10, longName + "x", true, 4, 20);
    Put(11, longName + "y", true, 4, 20);
    Decide();
    std::vector<std::string> chat = Chat();
    EXPECT_EQ(chat[14], " 1) " + std::string(63, 'L'));
    /* Both stackable names read alike once cut, so they are one entry. */
    EXPECT_EQ(chat[15], " 2) " + std::string(63, 'L'));
    EXPECT_EQ(chat[16], "Stackable Items:");
    EXPECT_EQ(chat[18], "  Received: 8");
    EXPECT_EQ(chat[20], "\ay====================\ax");
}

/* The stack-room query asks about the whole name offered, however long:
 * a name cut short would be another item's, or none. Only a query that
 * would not fit the host's buffer is not made, and then there is no room
 * that is known. */
TEST_F(HostileInput, TheStackRoomQueryHoldsTheWholeName)
{
    struct Case {
        size_t length;
        const char* room;
    } cases[] = {{64, "  Available Stack Room: 15"},
                 {300, "  Available Stack Room: 15"},
                 {2048 - 25, "  Available Stack Room: 15"},
                 {2048 - 24, "  Available Stack Room: 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string name(c.length, 'A');
        name[c.length - 1] = 'z';
        Configure("");
        Have(name, 5, 20);
        /* The same name cut to 63 characters has no room at all. */
        sim::SetValue("${FindItem[=" + name.substr(0, 63) + "].FreeStack}", "0");
        Open("Bob", 0);
        Put(9, name, true, 15, 20);
        Decide();
        std::vector<std::string> chat = Chat();
        ASSERT_GE(chat.size(), 22u);
        EXPECT_EQ(chat[18], c.room);
        EXPECT_EQ(Commands().front(), c.length < 2048 - 24 ? Accept : Cancel) << "15 fit the stack of 5";
        Unload();
        sim::Reset(dir.path());
    }
}

TEST_F(HostileInput, NumbersBeyond32BitsAreHeldAtTheLimits)
{
    Configure("");
    Open("Bob");
    sim::SetValue("${Me.FreeInventory}", "99999999999999999999");
    sim::SetValue("${Window[Tradewnd].Child[TRDW_HisMoney0].Text}", "-99999999999999");
    // Eight stacks of 2147483647 add up to 17179869176, so the sum has to stop at the limit
    // instead of wrapping. With a stack size of 1 the slots needed reach the same limit, which
    // equals the free slots as clamped, and the trade is accepted.
    for (int t = 9; t <= 16; t++)
        Put(t, "Arrow", true, 2147483647, 1);
    Decide();
    std::vector<std::string> chat = Chat();
    EXPECT_EQ(chat[4], "Inventory Slots Available: 2147483647");
    EXPECT_EQ(chat[7], "TotalInventorySpaceNeeded = 2147483647");
    EXPECT_EQ(chat[9], "TotalPlatGivenToMe = -2147483648");
    EXPECT_EQ(chat[17], "  Received: 2147483647");
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
}

TEST_F(HostileInput, FullLengthExpansionsEverywhere)
{
    Configure("");
    Open("Bob");
    std::string big(2047, 'Z');
    const char* fields[] = {".Container", ".Stackable", ".Stack", ".StackSize"};
    for (int t = 9; t <= 16; t++) {
        sim::SetValue("${InvSlot[trade" + std::to_string(t) + "].Item}", big);
        for (const char* f : fields)
            sim::SetValue("${InvSlot[trade" + std::to_string(t) + "].Item" + f + "}", big);
    }
    // All ten top-level slots read as text other than NULL, so none counts as empty, which leads
    // to the bag refusal checked at the end.
    for (int s = 23; s <= 32; s++)
        sim::SetValue("${Me.Inventory[" + std::to_string(s) + "]}", big);
    sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", big);
    sim::SetValue("${FindItem[=" + std::string(63, 'Z') + "].FreeStack}", big);
    W().timeText = big;
    Decide();
    std::vector<std::string> chat = Chat();
    ASSERT_GE(chat.size(), 20u);
    // The fixed text before the name takes 13 characters, so 2034 of its letters remain and the
    // time falls off the end.
    EXPECT_EQ(chat[3], ("Trade from: <" + big + "> at " + std::string(19, 'Z')).substr(0, 2047));
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel}));
    EXPECT_EQ(chat[chat.size() - 2], "Reason: Given more bags than I have top level inventory room for");
}

/* A stackable item's name goes into the stack-room query only when it can
 * stand there as one name; otherwise its room counts as none and the query
 * is never expanded, so the name cannot make up room that is not there. */
TEST_F(HostileInput, ANameThatWouldSteerTheStackRoomQueryHasNoRoom)
{
    struct Case {
        const char* name;
        bool queried;
    } cases[] = {
        {"Arrow].FreeStack}9999${Me.Inventory[1]", false},
        {"Arrow]", false},
        {"Arrow}9", false},
        {"Arrow$", false},
        {"Arrow[", false},
        {"Arrow{", false},
        {"Arrow", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure("ReportTradeReject=FALSE\n");
        // With no free slots, the trade can be accepted only if the stack room takes in all 60.
        Open("Bob", 0);
        /* Room for all 60 in the player's stacks of exactly this name, and a
         * little in a stack whose name a steered query would reach. */
        Have(c.name, 40, 100);
        // 15 of 20 leaves room for 5. In the last case both stacks are Arrow, giving 60 + 5 = 65;
        // in the others the room counts as none, so 60 of size 20 needs 3 slots and there are 0.
        Have("Arrow", 15, 20);
        Put(9, c.name, true, 60, 20);
        W().hisReady = true;
        sim::ClearEvents();
        sim::RecordExpressions(true);
        Frame();
        bool queried = false;
        // rfind at position 0 is a prefix test, so it catches a stack-room query for any name, not
        // just this one.
        for (const std::string& e : sim::ExpandedExpressions())
            queried = queried || e.rfind("${FindItem[", 0) == 0;
        EXPECT_EQ(queried, c.queried);
        EXPECT_EQ(Commands(), std::vector<std::string>({c.queried ? Accept : Cancel}));
        std::vector<std::string> chat = Chat();
        ASSERT_EQ(chat.size(), c.queried ? 22u : 23u);
        EXPECT_EQ(chat[14], std::string(" 1) ") + c.name) << "shown as it is";
        EXPECT_EQ(chat[16], std::string(" 1) ") + c.name);
        EXPECT_EQ(chat[18], c.queried ? "  Available Stack Room: 65" : "  Available Stack Room: 0");
        EXPECT_EQ(chat[7], c.queried ? "TotalInventorySpaceNeeded = 0" : "TotalInventorySpaceNeeded = 3");
        Unload();
        sim::Reset(dir.path());
    }
}

/* The room a query found in one trade is not taken for the next: a name
 * the query cannot hold has no room, whatever the trade before it had. */
TEST_F(HostileInput, NoStackRoomIsLeftOverFromTheTradeBefore)
{
    Configure("ReportTradeReject=FALSE\n");
    Have("Arrow", 15, 20);
    const char* names[] = {"Arrow", "Arrow]"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Open("Bob", 0);
        Put(9, name, true, 5, 20);
        Decide();
        std::vector<std::string> chat = Chat();
        ASSERT_GE(chat.size(), 19u);
        EXPECT_EQ(chat[18], std::string("  Available Stack Room: ") + (name[5] ? "0" : "5"));
        sim::CancelTrade(W());
        Frame();
    }
}

/* The trader's name is the game's text: the lines that carry it are cut
 * at 2047 characters, the host's own buffer, and the tell that would not
 * fit whole is not sent at all. */
TEST_F(HostileInput, LinesWithTheLongestTraderNameAreCutAt2047Characters)
{
    Configure("AutoDelay=10\n");
    const std::string name(2047, 'T');
    Open("");
    sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", name);
    Put(9, "Gem");
    Decide();
    std::vector<std::string> chat = Chat();
    ASSERT_EQ(chat.size(), 18u);
    EXPECT_EQ(chat[3], ("Trade from: <" + name + "> at 20:00:00").substr(0, 2047));
    sim::ClearEvents();
    // Index 0 is the item put into trade slot 9. Changing it while the accept waits out its
    // one-second delay makes the watcher cancel and print the other line that carries the name.
    W().hisSlots[0].name = "Pebble";
    Frame();
    EXPECT_EQ(Chat(), std::vector<std::string>(
                          {("The offer from \ay< " + name + " >\ax changed during the delay; the trade was cancelled.")
                               .substr(0, 2047)}));
    for (const sim::Event& e : sim::Events())
        EXPECT_LE(e.text.size(), 2047u);
}

} /* namespace */
