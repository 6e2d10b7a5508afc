#include "trade/trade_watcher.h"

#include <string.h>

#include "config/always_trade_list.h"
#include "config/trade_options.h"
#include "host/tivmain.h"
#include "text/chat_line.h"
#include "text/text.h"
#include "trade/decided_offer.h"
#include "trade/trade_evaluator.h"
#include "trade/trade_expressions.h"
#include "trade/trade_report.h"
#include "trade/trade_state.h"
#include "trade/trade_tally.h"

/* The window is open, each of the player's own eight slots is empty, the
 * player offers no coin of any kind, and the trader has pressed Trade. */
enum { TestCount = 14 };

static const char TestExpressions[TestCount][64] = {
    "${Window[tradewnd].Open}",
    "${InvSlot[trade1].Item}",
    "${InvSlot[trade2].Item}",
    "${InvSlot[trade3].Item}",
    "${InvSlot[trade4].Item}",
    "${InvSlot[trade5].Item}",
    "${InvSlot[trade6].Item}",
    "${InvSlot[trade7].Item}",
    "${InvSlot[trade8].Item}",
    "${Window[Tradewnd].Child[TRDW_MyMoney0].Text.Equal[0]}",
    "${Window[Tradewnd].Child[TRDW_MyMoney1].Text.Equal[0]}",
    "${Window[Tradewnd].Child[TRDW_MyMoney2].Text.Equal[0]}",
    "${Window[Tradewnd].Child[TRDW_MyMoney3].Text.Equal[0]}",
    HIS_TRADE_READY_EXPRESSION,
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

/* The host presses Trade only after the delay, on whatever the window then
 * holds: an offer swapped in the meantime is cancelled at once instead. The
 * trade stays decided, so it is not taken up again in this window. */
static bool CancelChangedOffer()
{
    if (!DecidedOfferChanged())
        return false;
    ForgetDecidedOffer();
    BuildImmediateCancelCommand();
    HideDoCommand(0, TradeState.ResponseCommand, 1);
    WriteChatLine("The offer from \ay< %s >\ax changed during the delay; the trade was cancelled.",
                  TradeState.TraderName);
    return true;
}

void RunTradeWatcher()
{
    /* Each text is written just before its test, since expansion overwrites
     * it, and only when the test is reached. */
    char tests[TestCount][TextBufferSize];
    memcpy(tests[0], TestExpressions[0], sizeof TestExpressions[0]);
    if (!IsTrueOrNull(tests[0])) {
        TradeState.Handled = false;
        TradeState.Rejected = false;
        ForgetDecidedOffer();
        return;
    }
    if (CancelChangedOffer())
        return;
    for (int i = 1; i < TestCount; i++) {
        memcpy(tests[i], TestExpressions[i], sizeof TestExpressions[i]);
        if (!IsTrueOrNull(tests[i]))
            return;
    }
    if (TradeState.Handled)
        return;

    memcpy(NameScratch, TraderNameExpression, sizeof TraderNameExpression);
    ParseMacroData(NameScratch);
    CopyText(TradeState.TraderName, sizeof TradeState.TraderName, NameScratch);

    RefreshSettingsIfChanged();
    EvaluateTrade();
    ApplyAlwaysTradeGate();
    if (!TradeState.Rejected && TradeState.AcceptDeferred)
        WatchDecidedOffer();

    HideDoCommand(0, TradeState.ResponseCommand, 1);
    /* An empty tell is one that could not be composed safely: send none. */
    if (TradeOptions.ReportTradeReject && TradeState.Rejected && TradeState.TellCommand[0] != '\0')
        HideDoCommand(0, TradeState.TellCommand, 1);
    if (TradeOptions.EchoTradeInfo)
        PrintTradeInformation();
}
