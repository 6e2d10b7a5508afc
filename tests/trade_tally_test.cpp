/* What the evaluator gathers: stack room, merged stacks, entry order, as the
 * report prints it. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class Tally : public TradeTest {
protected:
    /* The report's "TotalInventorySpaceNeeded = N" figure. */
    int SpaceNeeded()
    {
        for (const std::string& line : Chat())
            if (line.rfind("TotalInventorySpaceNeeded = ", 0) == 0)
                return std::stoi(line.substr(28));
        ADD_FAILURE() << "no report";
        return -1;
    }
    /* The report's lines from "Items Given to Me:" to the separator. */
    std::vector<std::string> Items()
    {
        std::vector<std::string> chat = Chat(), out;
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

struct RoomCase {
    int received;
    int size;
    int room; /* -1: no such stack in the bags */
    int needed;
};

TEST_F(Tally, SlotsNeededForStackableItems)
{
    RoomCase cases[] = {{25, 20, 10, 1}, {25, 20, 3, 2},  {40, 20, -1, 2}, {5, 20, -1, 1},
                        {5, 20, 5, 0},   {5, 10, 5, 0},   {60, 20, 50, 3}, {20, 20, 0, 1},
                        {0, 20, -1, 0},  {7, 0, -1, 7},   {7, -3, -1, 7}};
    Configure("");
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.received << " of " << c.size << " with room " << c.room);
        Open("Bob");
        if (c.room >= 0)
            Have("Arrow", c.size - c.room, c.size);
        Put(9, "Arrow", true, c.received, c.size);
        Decide();
        EXPECT_EQ(SpaceNeeded(), c.needed);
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
    ASSERT_EQ(items.size(), 1u + 8 + 1 + 8 * 3);
    for (int k = 1; k <= 8; k++)
        EXPECT_EQ(items[k], " " + std::to_string(k) + ") Herb " + std::to_string(k + 8));
    EXPECT_EQ(SpaceNeeded(), 8);
}

TEST_F(Tally, ASlotReadingTrueOrNullIsEmpty)
{
    Configure("");
    Open("Bob");
    sim::SetValue("${InvSlot[trade9].Item}", "TRUE");
    sim::SetValue("${InvSlot[trade10].Item}", "NULL");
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

} /* namespace */
