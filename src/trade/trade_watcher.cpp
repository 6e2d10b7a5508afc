#include "trade/trade_watcher.h"

#include <string.h>

#include "settings/trade_list_operations.h"
#include "settings/load_settings.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "text/text.h"
#include "trade/delayed_press.h"
#include "trade/trade_evaluator.h"
#include "trade/trade_expressions.h"
#include "trade/trade_report.h"
#include "trade/trade_state.h"
#include "trade/window_tests.h"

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
        BuildPopupCommand();
        CopyText(TradeState.TellCommand, sizeof TradeState.TellCommand, " ");
    }
    TradeState.Rejected = true;
    TradeState.Handled = true;
    CopyText(TradeState.RejectReason, sizeof TradeState.RejectReason,
             "Not accepting all trades and person not on always accept list.");
}

void RunTradeWatcher()
{
    /* Each text is written just before its test, since expansion overwrites
     * it, and only when the test is reached. */
    char tests[WindowTestCount][TextBufferSize];
    if (!WindowTestPasses(tests[WindowOpenTest], WindowOpenTest)) {
        TradeState.Handled = false;
        TradeState.Rejected = false;
        ForgetDelayedPress();
        return;
    }
    /* A decided trade waiting on its delay: the window is decided, so the
     * other tests could only end at the latch. */
    if (DelayedPress.Waiting) {
        RunDelayedPress();
        return;
    }
    for (int i = FirstOwnSideTest; i < WindowTestCount; i++)
        if (!WindowTestPasses(tests[i], i))
            return;
    if (TradeState.Handled)
        return;

    ReadTraderName(NameScratch);
    CopyText(TradeState.TraderName, sizeof TradeState.TraderName, NameScratch);

    RefreshSettingsIfChanged();
    EvaluateTrade();
    ApplyAlwaysTradeGate();

    if (TradeState.Deferred)
        StartDelayedPress();
    else
        HideDoCommand(0, TradeState.ResponseCommand, 1);
    /* An empty tell is one that could not be composed safely: send none. */
    if (TradeOptions.ReportTradeReject && TradeState.Rejected && TradeState.TellCommand[0] != '\0')
        HideDoCommand(0, TradeState.TellCommand, 1);
    if (TradeOptions.EchoTradeInfo)
        PrintTradeInformation();
}
