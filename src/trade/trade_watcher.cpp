#include "trade/trade_watcher.h"

#include <string.h>

#include "config/always_trade_list.h"
#include "config/trade_options.h"
#include "host/tivmain.h"
#include "plugin/text.h"
#include "trade/trade_state.h"
#include "trade/trade_tally.h"

enum { TestCount = 7 };

static const char TestExpressions[TestCount][64] = {
    "${Window[tradewnd].Open}",
    "${InvSlot[trade1].Item}",
    "${Window[Tradewnd].Child[TRDW_MyMoney0].Text.Equal[0]}",
    "${Window[Tradewnd].Child[TRDW_MyMoney1].Text.Equal[0]}",
    "${Window[Tradewnd].Child[TRDW_MyMoney2].Text.Equal[0]}",
    "${Window[Tradewnd].Child[TRDW_MyMoney3].Text.Equal[0]}",
    "${Window[Tradewnd].HisTradeReady}",
};

static const char TraderNameExpression[] = "${Window[Tradewnd].Child[TRDW_HisName].Text}";

static char NameScratch[TextBufferSize];

/* A trader who is not on the list while AutoAcceptEveryone is off is
 * cancelled or left to the player, whatever the evaluator decided. */
static void ApplyAlwaysTradeGate()
{
    if (TradeOptions.AutoAcceptEveryone || IsOnTradeList(TradeState.TraderName))
        return;
    if (TradeOptions.AutoReject) {
        BuildCancelCommand();
        ComposeTell("I'm not interested in anything you have");
    } else {
        CopyText(TradeState.ResponseCommand, sizeof TradeState.ResponseCommand, "/popup Manually accept or reject");
        CopyText(TradeState.TellCommand, sizeof TradeState.TellCommand, " ");
    }
    TradeState.Rejected = true;
    TradeState.Handled = true;
    CopyText(TradeState.RejectReason, sizeof TradeState.RejectReason,
             "Not accepting all trades and person not on always accept list.");
}

void RunTradeWatcher()
{
    char tests[TestCount][TextBufferSize];
    for (int i = 0; i < TestCount; i++)
        memcpy(tests[i], TestExpressions[i], sizeof TestExpressions[i]);

    if (!IsTrueOrNull(tests[0])) {
        TradeState.Handled = false;
        TradeState.Rejected = false;
        return;
    }
    for (int i = 1; i < TestCount; i++)
        if (!IsTrueOrNull(tests[i]))
            return;
    if (TradeState.Handled)
        return;

    memcpy(NameScratch, TraderNameExpression, sizeof TraderNameExpression);
    ParseMacroData(NameScratch);
    CopyText(TradeState.TraderName, sizeof TradeState.TraderName, NameScratch);

    RefreshSettingsIfChanged();
    EvaluateTrade();
    ApplyAlwaysTradeGate();

    HideDoCommand(0, TradeState.ResponseCommand, 1);
    /* An empty tell is one that could not be composed safely: send none. */
    if (TradeOptions.ReportTradeReject && TradeState.Rejected && TradeState.TellCommand[0] != '\0')
        HideDoCommand(0, TradeState.TellCommand, 1);
    if (TradeOptions.EchoTradeInfo)
        PrintTradeInformation();
}
