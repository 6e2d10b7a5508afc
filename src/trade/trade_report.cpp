#include <stdio.h>

#include "host/tivmain.h"
#include "text/chat_line.h"
#include "text/text.h"
#include "trade/trade_report.h"
#include "trade/trade_state.h"
#include "trade/trade_tally.h"

enum { TimeTextSize = 20 };

/* An item's name as the report shows it: its first 63 characters. */
static void ShownName(char (&shown)[ItemNameSize], const char* name)
{
    CopyText(shown, sizeof shown, name);
}

/* The name a stackable total goes by: its first slot's. */
static const char* StackableName(int k)
{
    return TradeTally.Items[TradeTally.Stackables[k].FirstSlot].Name;
}

/* One line of the items list, numbered by entry: an item whose name reads
 * NULL in any case of its letters is counted but not listed, and the next
 * keeps its own number. */
static void ListItem(int entry, const char* name)
{
    char shown[ItemNameSize];
    ShownName(shown, name);
    if (!EqualIgnoringCase(shown, "NULL"))
        WriteChatLine(" %i) %s", entry, shown);
}

void PrintTradeInformation()
{
    /* The host writes an expansion without a size, so the time is expanded
     * in a full buffer and only its first 19 characters are kept. */
    char expanded[TextBufferSize];
    snprintf(expanded, sizeof expanded, "%s", "${Time}");
    ParseMacroData(expanded);
    char time[TimeTextSize];
    CopyText(time, sizeof time, expanded);

    WriteChatLine("%s", ChatSeparatorLine);
    WriteChatLine("\agTrade Information\ax");
    WriteChatLine("%s", ChatSeparatorLine);
    WriteChatLine("Trade from: <%s> at %s", TradeState.TraderName, time);
    WriteChatLine("Inventory Slots Available: %i", (int)TradeTally.InventorySlotsAvailable);
    WriteChatLine("Top Level Inventory Slots Available: %i", (int)TradeTally.TopLevelSlotsAvailable);
    WriteChatLine("%s", ChatSeparatorLine);
    WriteChatLine("TotalInventorySpaceNeeded = %i", (int)TradeTally.TotalInventorySpaceNeeded);
    WriteChatLine("TotalBagsGivenToMe = %i", (int)TradeTally.TotalBagsGivenToMe);
    WriteChatLine("TotalPlatGivenToMe = %i", (int)TradeTally.CoinsGivenToMe[CoinPlat]);
    WriteChatLine("TotalGoldGivenToMe = %i", (int)TradeTally.CoinsGivenToMe[CoinGold]);
    WriteChatLine("TotalSilverGivenToMe = %i", (int)TradeTally.CoinsGivenToMe[CoinSilver]);
    WriteChatLine("TotalCopperGivenToMe = %i", (int)TradeTally.CoinsGivenToMe[CoinCopper]);
    if (TradeTally.TotalItemsGivenToMe > 0) {
        WriteChatLine("Items Given to Me:");
        int entry = 0;
        for (int t = 0; t < TraderSlotCount; t++)
            if (TradeTally.Items[t].Present && !TradeTally.Items[t].Stackable)
                ListItem(++entry, TradeTally.Items[t].Name);
        for (int k = 0; k < TradeTally.StackableCount; k++)
            ListItem(++entry, StackableName(k));
        if (TradeTally.StackableCount >= 1) {
            WriteChatLine("Stackable Items:");
            for (int k = 0; k < TradeTally.StackableCount; k++) {
                char shown[ItemNameSize];
                ShownName(shown, StackableName(k));
                WriteChatLine(" %i) %s", k + 1, shown);
                WriteChatLine("  Received: %i", (int)TradeTally.Stackables[k].Received);
                WriteChatLine("  Available Stack Room: %i", (int)TradeTally.Stackables[k].FreeStackRoom);
            }
        }
    }
    WriteChatLine("%s", ChatSeparatorLine);
    if (TradeState.Rejected) {
        WriteChatLine("\arTRADE REJECTED\ax");
        WriteChatLine("Reason: %s", TradeState.RejectReason);
    } else {
        WriteChatLine("\agTRADE ACCEPTED\ax");
    }
    WriteChatLine("%s", ChatSeparatorLine);
}
