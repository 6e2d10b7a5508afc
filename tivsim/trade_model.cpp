/*
 * Answers "${...}" expressions from a World and changes that World as a trade goes on. OpenTrade
 * starts with an empty offer, PutItem and SetCoins fill either side, and the second of the two
 * ready flags to be set, by SetTraderReady or PressTradeButton, leads to CompleteTrade. An offer
 * stays in the window's slots until then, so a cancelled trade leaves the inventory as it was.
 * ModelValue only reads this state; it matches expressions, and stacks are matched by name,
 * without regard to case.
 */
#include "trade_model.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

namespace sim {

namespace {

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

const char* Flag(bool on)
{
    return on ? "TRUE" : "FALSE";
}

std::string Number(int64_t n)
{
    return std::to_string(n);
}

/* Reads "prefix<number>suffix" from e (case ignored); true on a match. */
bool Match(const std::string& e, const char* prefix, int* number, const char* suffix)
{
    size_t p = strlen(prefix);
    if (e.size() < p || strncasecmp(e.c_str(), prefix, p) != 0)
        return false;
    size_t i = p;
    size_t digits = i;
    while (i < e.size() && e[i] >= '0' && e[i] <= '9')
        i++;
    // At least one digit is required, and at most four, which keeps atoi far inside the range of
    // int.
    if (i == digits || i - digits > 4)
        return false;
    *number = atoi(e.substr(digits, i - digits).c_str());
    // The number is already written when the suffix fails to match, so callers may use it only
    // after a true result.
    return SameText(e.substr(i), suffix);
}

std::string ItemField(const Item& item, const std::string& field)
{
    if (!item.present)
        return "NULL";
    if (field.empty())
        return item.name;
    if (SameText(field, ".Container"))
        return Number(item.container);
    if (SameText(field, ".Stackable"))
        return Flag(item.stackable);
    if (SameText(field, ".Stack"))
        return Number(item.stackable ? item.stack : 1);
    if (SameText(field, ".StackSize"))
        return Number(item.stackable ? item.stackSize : 1);
    return "NULL";
}

std::string TimeOfDay(int64_t clockMs)
{
    // Clock 0 gives "20:00:00"; four hours later the sum is 86400 seconds, and the remainder by 24
    // turns the hour over to "00:00:00".
    int64_t seconds = clockMs / 1000 + 20 * 3600; /* evenings start at 20:00 */
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", (int)(seconds / 3600 % 24), (int)(seconds / 60 % 60),
             (int)(seconds % 60));
    return text;
}

// Leaves windowOpen and trader alone; those are set or cleared by the callers.
void ClearOffer(World& w)
{
    for (int i = 0; i < TradeSlots; i++) {
        w.mySlots[i] = Item();
        w.hisSlots[i] = Item();
    }
    for (int i = 0; i < 4; i++)
        w.hisMoney[i] = w.myMoney[i] = 0;
    w.hisReady = false;
    w.myReady = false;
}

bool SameItem(const Item& a, const Item& b)
{
    if (a.present != b.present)
        return false;
    // Two empty slots are equal whatever their other fields hold.
    return !a.present || (a.name == b.name && a.container == b.container && a.stackable == b.stackable &&
                          a.stack == b.stack && a.stackSize == b.stackSize);
}

/* Free slots go below zero for an offer that did not fit, and are held
 * inside the int's range however far. */
void AddFreeSlots(World& w, int64_t slots)
{
    // The sum is made in 64 bits, because an int sum could overflow before the limits are applied.
    w.freeSlots = (int)std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, (int64_t)w.freeSlots + slots));
}

std::string ItemText(const Item& item)
{
    return item.stackable ? std::to_string(item.stack) + " x " + item.name : item.name;
}

std::string CoinText(const int64_t money[4])
{
    static const char coinLetter[4] = {'p', 'g', 's', 'c'};
    std::string coin;
    for (int i = 0; i < 4; i++)
        if (money[i] != 0)
            coin += (coin.empty() ? "" : " ") + std::to_string(money[i]) + coinLetter[i];
    return coin;
}

int64_t StacksHeld(const Stack& s)
{
    // Rounds up: 45 items in stacks of 20 give 64 / 20 = 3 stacks, and 40 items give 59 / 20 = 2.
    return s.size > 0 ? (s.count + s.size - 1) / s.size : 0;
}

int64_t RoomLeft(const Stack& s)
{
    // With 45 items in stacks of 20 this is 3 * 20 - 45 = 15; full stacks leave 0.
    return StacksHeld(s) * s.size - s.count;
}

/* Puts stackable items into the player's stacks, room first. */
void StoreStackable(World& w, const Item& item)
{
    int64_t left = item.stack;
    for (Stack& s : w.stacks) {
        if (left <= 0)
            break;
        if (!SameText(s.name, item.name))
            continue;
        // Filling room costs no free slot. With 45 held in stacks of 20 and 20 arriving, 15 go in
        // here and 5 remain for a new entry, which takes one slot.
        int64_t put = std::min(RoomLeft(s), left);
        s.count += put;
        left -= put;
    }
    if (left <= 0)
        return;
    // The rest becomes an entry of its own even when the name is already held, so one name can
    // have several entries.
    Stack added{item.name, left, item.stackSize > 0 ? item.stackSize : 1};
    AddFreeSlots(w, -StacksHeld(added));
    w.stacks.push_back(added);
}

void StoreItem(World& w, const Item& item)
{
    if (item.stackable) {
        StoreStackable(w, item);
        return;
    }
    /* The empty top-level slot a bag takes was a free slot itself. */
    if (item.container > 0) {
        for (std::string& slot : w.topLevel)
            if (slot.empty()) {
                slot = item.name;
                // A bag of 8 uses up one free slot and brings 8, a net gain of 7. With no empty
                // top-level slot it falls through and costs one slot like a plain item, its own
                // slots uncounted.
                AddFreeSlots(w, item.container - 1);
                return;
            }
    }
    AddFreeSlots(w, -1);
}

} /* namespace */

int FreeStackRoom(const World& w, const std::string& name)
{
    int64_t room = 0;
    bool found = false;
    for (const Stack& s : w.stacks)
        if (SameText(s.name, name)) {
            found = true;
            room += RoomLeft(s);
        }
    // -1 means the name is not held at all, and 0 means its stacks are full; ModelValue shows
    // these as "NULL" and "0".
    return found ? (int)std::min<int64_t>(room, INT32_MAX) : -1;
}

std::string ModelValue(World& w, const std::string& e, int64_t clockMs)
{
    int n = 0;
    if (SameText(e, "${Window[tradewnd].Open}"))
        return Flag(w.windowOpen);
    if (SameText(e, "${Me.FreeInventory}"))
        return Number(w.freeSlots);
    if (SameText(e, "${Time}"))
        return w.timeText.empty() ? TimeOfDay(clockMs) : w.timeText;
    if (Match(e, "${Me.Inventory[", &n, "]}")) {
        if (n < 23 || n > 32)
            return "NULL";
        const std::string& slot = w.topLevel[n - 23];
        return slot.empty() ? "NULL" : slot;
    }
    // Head and tail are 12 characters each, so "${FindItem[=Bone Chips].FreeStack}" with its 34
    // leaves a name of 10. They cannot overlap, as the head has no "]", so a match has at least 24
    // characters and the subtraction does not wrap.
    if (e.size() > 15 && strncasecmp(e.c_str(), "${FindItem[=", 12) == 0 &&
        SameText(e.substr(e.size() - 12), "].FreeStack}")) {
        int room = FreeStackRoom(w, e.substr(12, e.size() - 24));
        return room < 0 ? "NULL" : Number(room);
    }
    // The order is free, since Match compares the whole rest of the expression: ".Stack" does not
    // match ".StackSize".
    static const char* const fields[] = {"", ".Container", ".Stackable", ".StackSize", ".Stack"};
    for (const char* field : fields) {
        std::string suffix = std::string("].Item") + field + "}";
        if (Match(e, "${InvSlot[trade", &n, suffix.c_str())) {
            if (n >= 1 && n <= 8)
                return ItemField(w.mySlots[n - 1], field);
            // The trader's slots follow the player's own, so trade9 is hisSlots[0] and trade16 is
            // hisSlots[7].
            if (n >= 9 && n <= 16)
                return ItemField(w.hisSlots[n - 9], field);
            return "NULL";
        }
    }
    // The expressions below read "NULL" while the window is closed; those above are answered
    // either way.
    if (!w.windowOpen)
        return "NULL";
    if (SameText(e, "${Window[Tradewnd].HisTradeReady}"))
        return Flag(w.hisReady);
    if (SameText(e, "${Window[Tradewnd].Child[TRDW_HisName].Text}"))
        return w.trader;
    // Match lets through numbers up to 9999, so n < 4 keeps the index inside the array.
    if (Match(e, "${Window[Tradewnd].Child[TRDW_HisMoney", &n, "].Text}") && n < 4)
        return Number(w.hisMoney[n]);
    if (Match(e, "${Window[Tradewnd].Child[TRDW_MyMoney", &n, "].Text.Equal[0]}") && n < 4)
        return Flag(w.myMoney[n] == 0);
    if (Match(e, "${Window[Tradewnd].Child[TRDW_MyMoney", &n, "].Text}") && n < 4)
        return Number(w.myMoney[n]);
    return "NULL";
}

void OpenTrade(World& w, const std::string& trader)
{
    ClearOffer(w);
    w.windowOpen = true;
    w.trader = trader;
}

void PutItem(World& w, bool mine, int index, const Item& item)
{
    Item& slot = (mine ? w.mySlots : w.hisSlots)[index];
    // Putting the same item again is no change and must not take back the Trade presses.
    if (SameItem(slot, item))
        return;
    slot = item;
    w.hisReady = w.myReady = false;
}

void SetCoins(World& w, bool mine, const int64_t money[4])
{
    int64_t* side = mine ? w.myMoney : w.hisMoney;
    bool changed = false;
    for (int i = 0; i < 4; i++) {
        // Compared before the overwrite; setting equal amounts keeps both presses.
        changed = changed || side[i] != money[i];
        side[i] = money[i];
    }
    if (changed)
        w.hisReady = w.myReady = false;
}

std::string SetTraderReady(World& w, bool ready)
{
    w.hisReady = ready;
    // The result is also empty when the window is closed, because CompleteTrade checks that
    // itself.
    return ready && w.myReady ? CompleteTrade(w) : "";
}

std::string PressTradeButton(World& w)
{
    if (!w.windowOpen)
        return "";
    w.myReady = true;
    return w.hisReady ? CompleteTrade(w) : "";
}

std::string GivenText(const std::vector<std::string>& items, const int64_t money[4])
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    // CoinText skips zero amounts, so one item "Ale" with coins {5, 0, 2, 0} gives "Ale, 5p 2s".
    std::string coin = CoinText(money);
    if (!coin.empty())
        text += (text.empty() ? "" : ", ") + coin;
    return text;
}

std::string CompleteTrade(World& w)
{
    if (!w.windowOpen)
        return "";
    std::string moved;
    int items = 0;
    for (const Item& item : w.hisSlots) {
        if (!item.present)
            continue;
        StoreItem(w, item);
        items++;
        if (!moved.empty())
            moved += ", ";
        moved += ItemText(item);
    }
    std::vector<std::string> gave;
    for (const Item& item : w.mySlots)
        if (item.present)
            gave.push_back(ItemText(item));
    for (int i = 0; i < 4; i++) {
        // If the trader offers 5 of a coin and the player 2, the purse gains 3, while givenMoney
        // grows by the full 2.
        w.purse[i] += w.hisMoney[i] - w.myMoney[i];
        w.givenMoney[i] += w.myMoney[i];
    }
    w.given.insert(w.given.end(), gave.begin(), gave.end());
    // The texts have to be built before ClearOffer empties the slots and coins they are made from.
    std::string coin = CoinText(w.hisMoney);
    std::string given = GivenText(gave, w.myMoney);
    std::string line = "trade with " + w.trader + " completed: ";
    line += items ? moved : std::string("no items");
    line += "; " + (coin.empty() ? std::string("no coin") : coin);
    if (!given.empty())
        line += "; you gave " + given;
    // Read after every item is stored, so the number includes this trade and is negative when the
    // items did not fit.
    line += "; free slots now " + std::to_string(w.freeSlots);
    ClearOffer(w);
    w.windowOpen = false;
    w.trader.clear();
    return line;
}

std::string CancelTrade(World& w)
{
    if (!w.windowOpen)
        return "";
    std::string line = "trade with " + w.trader + " cancelled: everything returned";
    // Nothing needs putting back, since offering items or coins did not touch the stacks, free
    // slots or purse.
    ClearOffer(w);
    w.windowOpen = false;
    w.trader.clear();
    return line;
}

} /* namespace sim */
