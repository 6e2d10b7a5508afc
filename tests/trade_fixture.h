/* Trades played through the model of the trade window in the simulated
 * host, with the built module deciding them. */
#ifndef KESTRIN_TESTS_TRADE_FIXTURE_H
#define KESTRIN_TESTS_TRADE_FIXTURE_H

#include "plugin_fixture.h"

namespace test {

class TradeTest : public PluginTest {
protected:
    /* Starts the plug-in on a file whose Settings section holds lines. */
    void Configure(const std::string& settingsLines, const std::string& names = "")
    {
        SetIni("[Settings]\n" + settingsLines + (names.empty() ? "" : "[Names]\n" + names));
        Start();
    }
    sim::World& W() { return sim::Game(); }

    /* A trade window with trader, the player having freeSlots free slots
     * and topFree empty top-level slots. */
    void Open(const std::string& trader, int freeSlots = 20, int topFree = 10)
    {
        sim::OpenTrade(W(), trader);
        W().freeSlots = freeSlots;
        for (int i = 0; i < sim::TopLevelSlots; i++)
            W().topLevel[i] = i < topFree ? "" : "Backpack";
    }
    /* One item in the trader's slot (9 to 16). */
    void Put(int slot, const std::string& name, bool stackable = false, int stack = 1, int stackSize = 1,
             int container = 0)
    {
        sim::Item& item = W().hisSlots[slot - 9];
        item.present = true;
        item.name = name;
        item.stackable = stackable;
        item.stack = stack;
        item.stackSize = stackSize;
        item.container = container;
    }
    void Coin(int64_t plat, int64_t gold = 0, int64_t silver = 0, int64_t copper = 0)
    {
        W().hisMoney[0] = plat;
        W().hisMoney[1] = gold;
        W().hisMoney[2] = silver;
        W().hisMoney[3] = copper;
    }
    /* A stack of name already in the player's bags. */
    void Have(const std::string& name, int count, int size) { W().stacks.push_back(sim::Stack{name, count, size}); }

    /* The trader presses the button; the next frame decides. */
    void Decide()
    {
        W().hisReady = true;
        sim::ClearEvents();
        Frame();
    }
    std::vector<std::string> Tells() const { return sim::Texts(sim::EventKind::Tell); }

    static constexpr const char* Accept = "/nomodkey /notify tradewnd TRDW_Trade_Button leftmouseup ";
    static constexpr const char* Cancel = "/nomodkey /notify tradewnd TRDW_Cancel_Button leftmouseup ";
    static constexpr const char* Quiet = "EchoTradeInfo=FALSE\n";
};

} /* namespace test */

#endif
