#include "trade/trade_watcher.h"

#include "settings/load_settings.h"
#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "text/chat_line.h"
#include "text/text.h"
#include "trade/delayed_press.h"
#include "trade/trade_evaluator.h"
#include "trade/trade_report.h"
#include "trade/trade_state.h"
#include "trade/window_tests.h"

/* The one way a command line (the accept, the cancel, the popup) or a tell
 * leaves Kestrin, for a press made at once or after its delay alike. */
static void HandToHost(const char* line)
{
    HideDoCommand(0, line, 1);
}

/* Carries out the decision in TradeState: its command now or after the
 * delay, the tell, the report. */
static void Respond()
{
    if (TradeState.Deferred)
        StartDelayedPress();
    else
        HandToHost(TradeState.ResponseCommand);
    /* An empty tell is one that could not be composed safely: send none. */
    if (TradeOptions.ReportTradeReject && TradeState.Rejected && TradeState.TellCommand[0] != '\0')
        HandToHost(TradeState.TellCommand);
    if (TradeOptions.EchoTradeInfo)
        PrintTradeInformation();
}

/* The accept is off: the Cancel button at once, told to the player alone
 * (a tell would only argue with a trader who may have meant no harm). The
 * trade stays decided, so it is not taken up again in this window. */
static void CancelAtOnce(const char* whatChanged)
{
    BuildImmediateCancelCommand();
    HandToHost(TradeState.ResponseCommand);
    WriteChatLine("%s \ay< %s >\ax changed during the delay; the trade was cancelled.", whatChanged,
                  TradeState.TraderName);
}

/* A frame of a waiting press. True when the press was taken back and the
 * window is to be decided again in this frame. */
static bool RunWaitingPress(bool* lookedAtSettings)
{
    switch (RunDelayedPress(lookedAtSettings)) {
    case PressWaits:
        return false;
    case PressDue:
        HandToHost(TradeState.ResponseCommand);
        return false;
    case PressOwnSideChanged:
        CancelAtOnce("Your side of the trade with");
        return false;
    case PressOfferChanged:
        CancelAtOnce("The offer from");
        return false;
    case PressTraderGone:
        if (DelayedPress.Accept)
            WriteChatLine("The trade with \ay< %s >\ax was closed during the delay; "
                          "nothing was pressed in the next window.",
                          TradeState.TraderName);
        return false;
    case PressTakenBack:
        WriteChatLine("The %s for \ay< %s >\ax was not pressed: the options or the list changed during the "
                      "delay, and the trade is decided again.",
                      DelayedPress.Accept ? "accept" : "cancel", TradeState.TraderName);
        TradeState.Handled = false;
        TradeState.Rejected = false;
        return true;
    }
    return false;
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
     * other tests could only end at the latch, unless the press is taken
     * back and the window decided afresh. */
    bool lookedAtSettings = false;
    if (DelayedPress.Waiting && !RunWaitingPress(&lookedAtSettings))
        return;
    for (int i = FirstOwnSideTest; i < WindowTestCount; i++)
        if (!WindowTestPasses(tests[i], i))
            return;
    if (TradeState.Handled)
        return;

    /* Expanded where it is kept: the whole expansion is the name, so a
     * copy through a scratch buffer would change nothing. */
    ReadTraderName(TradeState.TraderName);
    TradeState.TraderName[TextBufferSize - 1] = '\0';

    if (!lookedAtSettings)
        RefreshSettingsIfChanged();
    EvaluateTrade();
    Respond();
}
