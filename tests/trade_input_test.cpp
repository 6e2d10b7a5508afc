/* What the game hands the watcher is another player's doing: names, texts
 * and numbers that must not change what Kestrin runs or overrun a buffer. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class HostileInput : public TradeTest {};

TEST_F(HostileInput, NoTellForANameThatIsNotAPlainCharacterName)
{
    const char* names[] = {"", "NULL", "Bob Smith", "Bob;/camp", "/camp", "Bob\x01", "Bob${Me.Name}",
                           "Bob{x}", "Bob}", "Bob\tx", "Bob\x7f"};
    for (const char* name : names) {
        SCOPED_TRACE(::testing::PrintToString(std::string(name)));
        Configure("AllowGoldandLowerDump=FALSE\n");
        Open("");
        sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", name);
        Coin(0, 1);
        Decide();
        EXPECT_EQ(Commands(), std::vector<std::string>({Cancel})) << "decided, but no tell composed";
        std::vector<std::string> chat = Chat();
        ASSERT_EQ(chat.size(), 17u);
        EXPECT_EQ(chat[3], std::string("Trade from: <") + name + "> at 20:00:00");
        Unload();
        sim::Reset(dir.path());
    }
}

/* The tell of an earlier trade is not sent again for a name that gets none. */
TEST_F(HostileInput, AnUnsafeNameAfterASafeOneGetsNoTell)
{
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
        Frame();
    }
}

TEST_F(HostileInput, NoTellFromTheGateForAnUnsafeStrangerEither)
{
    Configure("AutoAcceptEveryone=FALSE\n");
    Open("x;/quit");
    Decide();
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel}));
    EXPECT_TRUE(Tells().empty());
}

TEST_F(HostileInput, ALongNameIsToldOnlyWhenTheWholeLineFits)
{
    Configure("AllowGoldandLowerDump=FALSE\n");
    const std::string tail = " Keep your chump change -- I only accept plat!";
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

TEST_F(HostileInput, NumbersBeyond32BitsAreHeldAtTheLimits)
{
    Configure("");
    Open("Bob");
    sim::SetValue("${Me.FreeInventory}", "99999999999999999999");
    sim::SetValue("${Window[Tradewnd].Child[TRDW_HisMoney0].Text}", "-99999999999999");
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
    for (int s = 23; s <= 32; s++)
        sim::SetValue("${Me.Inventory[" + std::to_string(s) + "]}", big);
    sim::SetValue("${Window[Tradewnd].Child[TRDW_HisName].Text}", big);
    sim::SetValue("${FindItem[=" + std::string(63, 'Z') + "].FreeStack}", big);
    W().timeText = big;
    Decide();
    std::vector<std::string> chat = Chat();
    ASSERT_GE(chat.size(), 20u);
    EXPECT_EQ(chat[3], "Trade from: <" + big + "> at " + std::string(19, 'Z'));
    EXPECT_EQ(Commands(), std::vector<std::string>({Cancel}));
    EXPECT_EQ(chat[chat.size() - 2], "Reason: Given more bags than I have top level inventory room for");
}

} /* namespace */
