#include <stdio.h>

#include "host/tivmain.h"
#include "plugin/text.h"
#include "trade/trade_state.h"
#include "trade/trade_tally.h"

enum { TimeTextSize = 20 };

static const char Separator[] = "\ay====================\ax";

void PrintTradeInformation()
{
    /* The host writes an expansion without a size, so the time is expanded
     * in a full buffer and only its first 19 characters are kept. */
    char expanded[TextBufferSize];
    snprintf(expanded, sizeof expanded, "%s", "${Time}");
    ParseMacroData(expanded);
    char time[TimeTextSize];
    CopyText(time, sizeof time, expanded);

    WriteChatf("%s", Separator);
    WriteChatf("\agTrade Information\ax");
    WriteChatf("%s", Separator);
    WriteChatf("Trade from: <%s> at %s", TradeState.TraderName, time);
    WriteChatf("Inventory Slots Available: %i", (int)TradeTally.InventorySlotsAvailable);
    WriteChatf("Top Level Inventory Slots Available: %i", (int)TradeTally.TopLevelSlotsAvailable);
    WriteChatf("%s", Separator);
    WriteChatf("TotalInventorySpaceNeeded = %i", (int)TradeTally.TotalInventorySpaceNeeded);
    WriteChatf("TotalBagsGivenToMe = %i", (int)TradeTally.TotalBagsGivenToMe);
    WriteChatf("TotalPlatGivenToMe = %i", (int)TradeTally.CoinsGivenToMe[CoinPlat]);
    WriteChatf("TotalGoldGivenToMe = %i", (int)TradeTally.CoinsGivenToMe[CoinGold]);
    WriteChatf("TotalSilverGivenToMe = %i", (int)TradeTally.CoinsGivenToMe[CoinSilver]);
    WriteChatf("TotalCopperGivenToMe = %i", (int)TradeTally.CoinsGivenToMe[CoinCopper]);
    if (TradeTally.TotalItemsGivenToMe > 0) {
        WriteChatf("Items Given to Me:");
        for (int e = 1; e <= TraderSlotCount; e++)
            if (!EqualIgnoringCase(TradeTally.ItemNames[e], "NULL"))
                WriteChatf(" %i) %s", e, TradeTally.ItemNames[e]);
        if (TradeTally.StackableCount >= 1) {
            WriteChatf("Stackable Items:");
            for (int k = 1; k <= TradeTally.StackableCount; k++) {
                WriteChatf(" %i) %s", k, TradeTally.StackableNames[k]);
                WriteChatf("  Received: %i", (int)TradeTally.StackReceived[k]);
                WriteChatf("  Available Stack Room: %i", (int)TradeTally.FreeStackRoom[k]);
            }
        }
    }
    WriteChatf("%s", Separator);
    if (TradeState.Rejected) {
        WriteChatf("\arTRADE REJECTED\ax");
        WriteChatf("Reason: %s", TradeState.RejectReason);
    } else {
        WriteChatf("\agTRADE ACCEPTED\ax");
    }
    WriteChatf("%s", Separator);
}
