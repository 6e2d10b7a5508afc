/* The figures of the last evaluated trade, read by the report. */
#ifndef KESTRIN_TRADE_TRADE_TALLY_H
#define KESTRIN_TRADE_TRADE_TALLY_H

#include <stdint.h>

enum { TraderSlotCount = 8, ItemNameSize = 64 };

enum { CoinPlat = 0, CoinGold = 1, CoinSilver = 2, CoinCopper = 3, CoinKinds = 4 };

struct TradeTallyRecord {
    /* Coin offered, by kind: platinum, gold, silver, copper. */
    int32_t CoinsGivenToMe[CoinKinds];
    int32_t InventorySlotsAvailable;
    int32_t TopLevelSlotsAvailable;
    int32_t TotalItemsGivenToMe;
    int32_t TotalBagsGivenToMe;
    int32_t TotalInventorySpaceNeeded;
    int32_t StackableCount;
    /* Entries 1 to 8 are used, as the report numbers them; 0 stays unused. */
    char ItemNames[TraderSlotCount + 1][ItemNameSize];
    char StackableNames[TraderSlotCount + 1][ItemNameSize];
    int32_t StackReceived[TraderSlotCount + 1];
    int32_t StackSizes[TraderSlotCount + 1];
    int32_t FreeStackRoom[TraderSlotCount + 1];
};

extern TradeTallyRecord TradeTally;

#endif
