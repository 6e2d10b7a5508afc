/* The offer of the last evaluated trade as one record: what the host's
 * expressions said, read once at the decision, and the figures the rules
 * take from it. The rules and the report read this record and nothing else
 * of the offer. */
#ifndef KESTRIN_TRADE_TRADE_TALLY_H
#define KESTRIN_TRADE_TRADE_TALLY_H

#include <stddef.h>
#include <stdint.h>

#include "text/text.h"

/* ItemNameSize: an item's name as the report shows it, at most 63
 * characters; the rules and the host's stack-room query take the whole
 * name. */
enum { TraderSlotCount = 8, ItemNameSize = 64 };

enum { CoinPlat = 0, CoinGold = 1, CoinSilver = 2, CoinCopper = 3, CoinKinds = 4 };

/* One of the trader's eight slots. */
struct OfferedItemRecord {
    bool Present; /* false: the slot read "TRUE" or "NULL"; nothing below is read */
    char Name[TextBufferSize]; /* whole, as the host expanded it */
    bool Container;
    bool Stackable;
    /* Read only for a stackable item. */
    int32_t Stack;
    int32_t StackSize;
    size_t NameLength; /* strlen(Name), which tells most names apart at once */
};

/* One distinct stackable name (names equal but for the case of their
 * letters are one), in the order of its first slot. */
struct StackableTotalRecord {
    int FirstSlot; /* index into Items: the name's spelling and the stack size */
    int32_t Received; /* the stack counts of all its slots, added */
    int32_t FreeStackRoom; /* room in the player's stacks; 0 when not known */
};

struct TradeTallyRecord {
    /* Read from the host. */
    int32_t CoinsGivenToMe[CoinKinds]; /* platinum, gold, silver, copper */
    int32_t InventorySlotsAvailable;
    int32_t TopLevelSlotsAvailable; /* empty slots of the ten top-level ones */
    OfferedItemRecord Items[TraderSlotCount]; /* by trader slot, 9 to 16 */

    /* Taken from the above. */
    int32_t TotalItemsGivenToMe;
    int32_t TotalBagsGivenToMe;
    int32_t TotalInventorySpaceNeeded;
    int32_t StackableCount;
    StackableTotalRecord Stackables[TraderSlotCount];
};

extern TradeTallyRecord TradeTally;

#endif
