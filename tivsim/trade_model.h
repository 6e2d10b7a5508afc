/*
 * A small model of what Kestrin reads from the game: the trade window and
 * the player's inventory, and what the game does when the trade window's
 * buttons are pressed.
 */
#ifndef TIVSIM_TRADE_MODEL_H
#define TIVSIM_TRADE_MODEL_H

#include <stdint.h>

#include <string>
#include <vector>

namespace sim {

struct Item {
    bool present = false;
    std::string name;
    int container = 0; /* slots it holds; 0 for an item that is no container */
    bool stackable = false;
    int stack = 1;
    int stackSize = 1;
};

/* Items of one name in the player's bags: count items in as few stacks
 * of size as hold them, so the last stack has room left. */
struct Stack {
    std::string name;
    int64_t count = 0;
    int64_t size = 1;
};

enum { TradeSlots = 8, TopLevelSlots = 10 };
enum { Plat = 0, Gold = 1, Silver = 2, Copper = 3 };

struct World {
    bool windowOpen = false;
    std::string trader;
    bool hisReady = false; /* the trader has pressed Trade */
    bool myReady = false;  /* the player has pressed Trade */
    int64_t hisMoney[4] = {0, 0, 0, 0};
    int64_t myMoney[4] = {0, 0, 0, 0};
    Item mySlots[TradeSlots];  /* trade1 to trade8 */
    Item hisSlots[TradeSlots]; /* trade9 to trade16 */

    int freeSlots = 0; /* empty top-level slots count among them */
    std::string topLevel[TopLevelSlots]; /* slots 23 to 32; empty text is empty */
    std::vector<Stack> stacks;
    int64_t purse[4] = {0, 0, 0, 0};
    /* What the player's own side gave away in completed trades. */
    std::vector<std::string> given;
    int64_t givenMoney[4] = {0, 0, 0, 0};
    std::string timeText; /* ${Time}; empty: the clock's time of day */
};

/* The value the game gives an expression ("${...}" included), or "NULL". */
std::string ModelValue(World& world, const std::string& expression, int64_t clockMs);

/* Opens a trade window with trader; everything offered is cleared. */
void OpenTrade(World& world, const std::string& trader);

/* As in the game, any change to either side of the window (an item, its
 * stack, a coin field) takes back both sides' Trade presses. */
void PutItem(World& world, bool mine, int index, const Item& item);
void SetCoins(World& world, bool mine, const int64_t money[4]);

/* The trader presses (or takes back) Trade. When the player has already
 * pressed it, the trade completes: returns the line of CompleteTrade, or an
 * empty text. */
std::string SetTraderReady(World& world, bool ready);
/* The player's Trade button: the trade completes when the trader has
 * pressed Trade too; otherwise the player waits for the trader. */
std::string PressTradeButton(World& world);
/* The offer moves into the inventory and the player's own side to the
 * trader, the window closes. Returns a line saying what moved each way:
 * the trader's items (or "no items"), then the trader's coin (or "no
 * coin"), then what the player gave, if anything. */
std::string CompleteTrade(World& world);
/* The Cancel button: everything goes back, the window closes. */
std::string CancelTrade(World& world);
/* What the player gave away, as a trade line says it: the items, then the
 * coin; empty when nothing. */
std::string GivenText(const std::vector<std::string>& items, const int64_t money[4]);
/* Room left in the player's stacks of name (compared without case). */
int FreeStackRoom(const World& world, const std::string& name);

} /* namespace sim */

#endif
