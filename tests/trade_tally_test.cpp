/* What the evaluator gathers: stack room, merged stacks, entry order, as the
 * report prints it. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

// Checks the evaluator through the printed report instead of calling it. A case fills the slots,
// runs Decide, and reads back one figure with SpaceNeeded or the item section with Items.
class Tally : public TradeTest {
protected:
    /* The report's "TotalInventorySpaceNeeded = N" figure. */
    int SpaceNeeded()
    {
        // Finds the line that begins with the label; 28 is the label's length, so stoi starts at
        // the number.
        for (const std::string& line : Chat())
            if (line.rfind("TotalInventorySpaceNeeded = ", 0) == 0)
                return std::stoi(line.substr(28));
        // A non-fatal failure lets the function go on to return a value, which a fatal assertion
        // cannot do here; -1 matches no expected figure.
        ADD_FAILURE() << "no report";
        return -1;
    }
    /* The report's lines from "Items Given to Me:" to the separator. */
    std::vector<std::string> Items()
    {
        std::vector<std::string> chat = Chat(), out;
        // Set at the header, so separators printed earlier in the report do not end the search.
        // Without a header the result is empty.
        bool in = false;
        for (const std::string& line : chat) {
            if (line == "Items Given to Me:")
                in = true;
            else if (in && line == "\ay====================\ax")
                break;
            if (in)
                out.push_back(line);
        }
        return out;
    }
};

// If the room takes in the whole amount, no slot is needed. Otherwise each full stack of the given
// size costs a slot, plus one more if the rest does not fit the room. A size below 1 counts as 1.
struct RoomCase {
    int received;
    int size;
    int room; /* -1: no such stack in the bags */
    int needed;
};

TEST_F(Tally, SlotsNeededForStackableItems)
{
    // 25 of size 20 with room 10 is one full stack and a rest of 5 that fits, so 1; with room 3
    // the rest needs a slot too, so 2. Room 39 for 40 saves nothing, because two full stacks leave
    // no rest, while room 40 brings the need to 0.
    RoomCase cases[] = {{25, 20, 10, 1}, {25, 20, 3, 2},  {40, 20, -1, 2}, {5, 20, -1, 1},
                        {5, 20, 5, 0},   {5, 10, 5, 0},   {60, 20, 50, 3}, {20, 20, 0, 1},
                        {0, 20, -1, 0},  {7, 0, -1, 7},   {7, -3, -1, 7}, {20, 20, 20, 0},
                        {40, 20, 40, 0}, {40, 20, 39, 2}};
    Configure("");
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.received << " of " << c.size << " with room " << c.room);
        Open("Bob");
        if (c.room >= 0)
            sim::SetValue("${FindItem[=Arrow].FreeStack}", std::to_string(c.room));
        Put(9, "Arrow", true, c.received, c.size);
        Decide();
        EXPECT_EQ(SpaceNeeded(), c.needed);
        // The set value and any arrows kept in the model's stacks would outlast the trade and give
        // the next case room it should not have.
        sim::ClearValues();
        W().stacks.clear();
        sim::CancelTrade(W());
        Frame();
    }
}

TEST_F(Tally, OneNameAcrossSlotsIsOneEntryWithTheFirstSlotsSpelling)
{
    Configure("");
    Open("Bob");
    Put(9, "Bone Chips", true, 10, 20);
    // The later sizes differ so that a wrong choice shows: 35 with size 99 would need 1 slot, and
    // with size 1 it would need 35.
    Put(11, "BONE CHIPS", true, 20, 99);
    Put(12, "bone chips", true, 5, 1);
    Have("bone chips", 10, 20);
    Decide();
    EXPECT_EQ(Items(), std::vector<std::string>({"Items Given to Me:", " 1) Bone Chips", "Stackable Items:",
                                                 " 1) Bone Chips", "  Received: 35", "  Available Stack Room: 10"}));
    /* 35 of size 20 (the first slot's): full 1, rest 15 > room 10: 2 slots. */
    EXPECT_EQ(SpaceNeeded(), 2);
}

TEST_F(Tally, NonStackableItemsComeFirstInSlotOrderThenStackables)
{
    Configure("");
    Open("Bob");
    // Arrow sits in an earlier slot than the Lanterns but must be listed after them. The two
    // Lanterns stay separate entries, as only stackables are merged by name.
    Put(10, "Arrow", true, 5, 20);
    Put(12, "Lantern");
    Put(15, "Lantern");
    Put(16, "Bread", true, 3, 20);
    Decide();
    EXPECT_EQ(Items(), std::vector<std::string>({"Items Given to Me:", " 1) Lantern", " 2) Lantern", " 3) Arrow",
                                                 " 4) Bread", "Stackable Items:", " 1) Arrow", "  Received: 5",
                                                 "  Available Stack Room: 0", " 2) Bread", "  Received: 3",
                                                 "  Available Stack Room: 0"}));
    EXPECT_EQ(SpaceNeeded(), 4);
}

TEST_F(Tally, EightDifferentStackables)
{
    Configure("");
    Open("Bob");
    for (int t = 9; t <= 16; t++)
        Put(t, "Herb " + std::to_string(t), true, 1, 20);
    Decide();
    std::vector<std::string> items = Items();
    // One header, eight names, the Stackable Items line, then three lines for each stackable: 34
    // in all.
    ASSERT_EQ(items.size(), 1u + 8 + 1 + 8 * 3);
    for (int k = 1; k <= 8; k++)
        EXPECT_EQ(items[k], " " + std::to_string(k) + ") Herb " + std::to_string(k + 8));
    EXPECT_EQ(SpaceNeeded(), 8);
}

/* Which top-level slots count as empty: the first and the last of the ten,
 * and "NULL" in any case of its letters. */
TEST_F(Tally, EmptyTopLevelSlots)
{
    struct Case {
        const char* name;
        std::vector<int> empty; /* slots 23 to 32 that read as empty */
        const char* text;       /* what an empty one reads */
        int counted;
    } cases[] = {
        {"only the first", {23}, "NULL", 1},    {"only the last", {32}, "NULL", 1},
        {"all ten", {23, 24, 25, 26, 27, 28, 29, 30, 31, 32}, "NULL", 10},
        {"lower case", {24, 30}, "null", 2},    {"mixed case", {25}, "nUlL", 1},
        {"not the whole text", {26}, "NULLx", 0}, {"blank after", {26}, "NULL ", 0},
    };
    Configure("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument gives no empty top-level slots, so those counted come from the
        // readings set below.
        Open("Bob", 20, 0);
        for (int s : c.empty)
            sim::SetValue("${Me.Inventory[" + std::to_string(s) + "]}", c.text);
        Decide();
        ASSERT_GE(Chat().size(), 6u);
        EXPECT_EQ(Chat()[5], "Top Level Inventory Slots Available: " + std::to_string(c.counted));
        sim::ClearValues();
        sim::CancelTrade(W());
        Frame();
    }
}

/* "FALSE" in any case of its letters, and nothing else, makes an item
 * non-stackable. */
TEST_F(Tally, NonStackableByTheStackableText)
{
    struct Case {
        const char* text;
        bool stackable;
    } cases[] = {{"FALSE", false}, {"false", false}, {"False", false}, {"TRUE", true},
                 {"NULL", true},   {"0", true},      {"FALSEx", true}, {"", true}};
    Configure("");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        Open("Bob");
        Put(9, "Lantern", true, 3, 20);
        sim::SetValue("${InvSlot[trade9].Item.Stackable}", c.text);
        // Fixed at 0, because Lanterns accepted in one pass could otherwise give the next one room
        // and change the expected last line.
        sim::SetValue("${FindItem[=Lantern].FreeStack}", "0");
        Decide();
        std::vector<std::string> expected = {"Items Given to Me:", " 1) Lantern"};
        if (c.stackable)
            expected.insert(expected.end(), {"Stackable Items:", " 1) Lantern", "  Received: 3", "  Available Stack Room: 0"});
        EXPECT_EQ(Items(), expected);
        sim::ClearValues();
        sim::CancelTrade(W());
        Frame();
    }
}

/* Nothing of one trade's figures is left in the next one's report. */
TEST_F(Tally, EachTradeIsTalliedAfresh)
{
    Configure("");
    // The first trade fills all eight slots, so an entry or count not cleared would show in the
    // coin-only trade after it.
    Open("Bob", 20, 10);
    for (int t = 9; t <= 16; t++)
        Put(t, "Gem " + std::to_string(t));
    Decide();
    std::vector<std::string> gems = {"Items Given to Me:"};
    for (int k = 1; k <= 8; k++)
        gems.push_back(" " + std::to_string(k) + ") Gem " + std::to_string(k + 8));
    EXPECT_EQ(Items(), gems);
    sim::CancelTrade(W());
    Frame();

    Open("Bob", 20, 2);
    Coin(5);
    Decide();
    EXPECT_TRUE(Items().empty()) << "a coin-only trade lists no items";
    EXPECT_EQ(Chat().at(5), "Top Level Inventory Slots Available: 2");
    EXPECT_EQ(SpaceNeeded(), 0);
    sim::CancelTrade(W());
    Frame();

    sim::SetValue("${FindItem[=Arrow].FreeStack}", "0");
    // The same name comes with two amounts: a total carried over would read 7 in the second pass,
    // not 4.
    for (int count : {3, 4}) {
        SCOPED_TRACE(count);
        Open("Bob");
        Put(9, "Arrow", true, count, 20);
        Decide();
        EXPECT_EQ(Items(), std::vector<std::string>({"Items Given to Me:", " 1) Arrow", "Stackable Items:", " 1) Arrow",
                                                     "  Received: " + std::to_string(count),
                                                     "  Available Stack Room: 0"}));
        sim::CancelTrade(W());
        Frame();
    }
}

TEST_F(Tally, ASlotReadingTrueOrNullIsEmpty)
{
    Configure("");
    Open("Bob");
    sim::SetValue("${InvSlot[trade9].Item}", "TRUE");
    sim::SetValue("${InvSlot[trade10].Item}", "NULL");
    // The test for an empty slot is exact, so this differs from the line above by case alone and
    // still counts as an item. No Put describes the slot, so its container and stackable readings
    // are set by hand to make it a plain item.
    sim::SetValue("${InvSlot[trade11].Item}", "Null");
    sim::SetValue("${InvSlot[trade11].Item.Container}", "0");
    sim::SetValue("${InvSlot[trade11].Item.Stackable}", "FALSE");
    Put(12, "Lantern");
    Decide();
    /* "Null" is an item: counted and stored but not listed; the next entry
     * keeps its number. */
    EXPECT_EQ(Items(), std::vector<std::string>({"Items Given to Me:", " 2) Lantern"}));
    EXPECT_EQ(SpaceNeeded(), 2);
}

/* A stackable item whose name reads NULL in some case of its letters
 * names nothing the host can be asked about: counted as an item, but it
 * takes no entry of its own, needs no room and is not listed; the items
 * around it keep their entries. */
TEST_F(Tally, AStackableItemNamedNullTakesNoEntry)
{
    Configure("");
    Open("Bob");
    Put(9, "Arrow", true, 10, 20);
    Put(10, "nULL", true, 50, 20);
    Put(11, "Lantern");
    Put(12, "Bone", true, 5, 20);
    Decide();
    EXPECT_EQ(Items(), std::vector<std::string>({"Items Given to Me:", " 1) Lantern", " 2) Arrow", " 3) Bone",
                                                 "Stackable Items:", " 1) Arrow", "  Received: 10",
                                                 "  Available Stack Room: 0", " 2) Bone", "  Received: 5",
                                                 "  Available Stack Room: 0"}));
    EXPECT_EQ(SpaceNeeded(), 3);
}

/* Stackable names are told apart whole: two that differ only after their
 * first 63 characters are two items, each with its own room, though the
 * report shows both cut alike. */
TEST_F(Tally, StackableNamesAreToldApartWhole)
{
    Configure("");
    const std::string head(70, 'A');
    Have(head + "x", 19, 20);
    Open("Bob", 0);
    Put(9, head + "x", true, 1, 20);
    Put(10, head + "y", true, 1, 20);
    Decide();
    const std::string shown = head.substr(0, 63);
    EXPECT_EQ(Items(), std::vector<std::string>({"Items Given to Me:", " 1) " + shown, " 2) " + shown,
                                                 "Stackable Items:", " 1) " + shown, "  Received: 1",
                                                 "  Available Stack Room: 1", " 2) " + shown, "  Received: 1",
                                                 "  Available Stack Room: 0"}));
    EXPECT_EQ(SpaceNeeded(), 1) << "the y stack has no room; the x one fits";
}

/* Two stackable slots are one name only when the names are alike from the
 * first byte to the last, with no fold but the ASCII letters': neither a
 * prefix of the other, nor alike at one end alone, nor bytes that differ
 * as a letter's two cases do ('@' and '`', '[' and '{'). */
TEST_F(Tally, StackableNamesAreOneOnlyWhenAlikeThroughout)
{
    struct Case {
        const char* first;
        const char* second;
        int entries;
    } cases[] = {
        {"Arrow", "Arrow", 1}, {"Arrow", "aRROW", 1}, {"ARROW", "arrow", 1}, {"Arrow", "Arrows", 2},
        {"Arrows", "Arrow", 2}, {"Brrow", "Arrow", 2}, {"Arrow", "Arrox", 2}, {"Ar@ow", "Ar`ow", 2},
        {"Ar[ow", "Ar{ow", 2},   {"A", "a", 1},         {"A", "B", 2},
    };
    Configure("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        W() = sim::World();
        Open("Bob", 20);
        Put(9, c.first, true, 1, 20);
        Put(10, c.second, true, 1, 20);
        Decide();
        int entries = 0;
        for (const std::string& line : Items())
            entries += line.rfind("  Received: ", 0) == 0;
        EXPECT_EQ(entries, c.entries);
        W().windowOpen = false;
        Frame();
    }
}

} /* namespace */
