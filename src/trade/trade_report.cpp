/*
 * Prints one handled trade as a block of chat lines: who and when, the free slots, what was
 * offered, then the verdict, set apart by separator lines. Apart from the clock time, which the
 * host expands, its figures come from the shared records TradeTally and TradeState. It only reads
 * them, so it has to run after the evaluator and the always-trade gate are done.
 */
#include <stdio.h>

#include "host/tivmain.h"
#include "text/chat_line.h"
#include "text/text.h"
#include "trade/trade_report.h"
#include "trade/trade_state.h"
#include "trade/trade_tally.h"

enum { TimeTextSize = 20 };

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
    // An offer of coin alone prints neither the item list nor the stackable list nested under it.
    if (TradeTally.TotalItemsGivenToMe > 0) {
        WriteChatLine("Items Given to Me:");
        // An empty slot holds "NULL" and is skipped without renumbering: items in slots 1 and 3
        // print as 1) and 3).
        for (int e = 1; e <= TraderSlotCount; e++)
            if (!EqualIgnoringCase(TradeTally.ItemNames[e], "NULL"))
                WriteChatLine(" %i) %s", e, TradeTally.ItemNames[e]);
        if (TradeTally.StackableCount >= 1) {
            WriteChatLine("Stackable Items:");
            // These numbers count stackable entries, not trade slots, so a stack listed as 3)
            // above may be 1) here.
            for (int k = 1; k <= TradeTally.StackableCount; k++) {
                WriteChatLine(" %i) %s", k, TradeTally.StackableNames[k]);
                WriteChatLine("  Received: %i", (int)TradeTally.StackReceived[k]);
                WriteChatLine("  Available Stack Room: %i", (int)TradeTally.FreeStackRoom[k]);
            }
        }
    }
    WriteChatLine("%s", ChatSeparatorLine);
    // This is the decision, not its outcome: a deferred press is still waiting when this prints,
    // and an unlisted trader left to the popup counts as rejected too.
    if (TradeState.Rejected) {
        WriteChatLine("\arTRADE REJECTED\ax");
        WriteChatLine("Reason: %s", TradeState.RejectReason);
    } else {
        WriteChatLine("\agTRADE ACCEPTED\ax");
    }
    WriteChatLine("%s", ChatSeparatorLine);
}
