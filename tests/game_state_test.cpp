/* The plug-in acts only in the host's in-game state, 5, and in no other:
 * neither below it nor above it. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class GameState : public TradeTest {};

TEST_F(GameState, OnlyStateFiveDecidesTradesAndTakesCommands)
{
    Configure("");
    std::string before = Ini();
    Open("Bob");
    W().hisReady = true;
    for (int32_t state : {0, 1, 4, 6, 7, 255, -5, 5 + 256, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(state);
        sim::SetGameState(state);
        sim::ClearEvents();
        unsigned long expansions = sim::ExpansionCount();
        Frames(3);
        Type("/autotrade");
        Type("/autotrade off");
        Type("/autotrade carl");
        EXPECT_EQ(sim::ExpansionCount(), expansions) << "no expression looked at";
        EXPECT_TRUE(sim::Events().empty());
        EXPECT_EQ(Ini(), before);
    }
    sim::SetGameState(5);
    sim::ClearEvents();
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>({Accept}));
    Type("/autotrade carl");
    EXPECT_NE(Ini().find("Name0=carl"), std::string::npos);
}

} /* namespace */
