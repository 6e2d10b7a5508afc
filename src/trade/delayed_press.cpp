#include "trade/delayed_press.h"

#include <string.h>

#include "settings/load_settings.h"
#include "settings/trade_options.h"
#include "text/text.h"
#include "trade/decided_offer.h"
#include "trade/monotonic_clock.h"
#include "trade/trade_evaluator.h"
#include "trade/trade_state.h"
#include "trade/window_tests.h"

DelayedPressRecord DelayedPress;

void StartDelayedPress()
{
    DelayedPress.Accept = !TradeState.Rejected;
    DelayedPress.Deadline = MonotonicMilliseconds() + (uint64_t)TradeOptions.AutoDelay * 100u;
    if (DelayedPress.Accept)
        WatchDecidedOffer();
    DelayedPress.Waiting = true;
}

void ForgetDelayedPress()
{
    DelayedPress.Waiting = false;
}

/* The window may have been closed and opened again by someone else between
 * two frames: only the name tells. */
static bool SameTrader(char* buffer)
{
    ReadTraderName(buffer);
    return strcmp(buffer, TradeState.TraderName) == 0;
}

/* Whether the waiting press is still the one the options and the list in
 * memory give. A waiting cancel is not kept once the trade would be
 * accepted or left to the player: the player has asked for this trader. */
static bool DecisionStillHolds()
{
    TradeResponse now = JudgeTalliedOffer().Response;
    return DelayedPress.Accept ? now == RespondAccept : now == RespondCancel;
}

static DelayedPressOutcome EndWait(DelayedPressOutcome outcome)
{
    ForgetDelayedPress();
    return outcome;
}

DelayedPressOutcome RunDelayedPress(bool* lookedAtSettings)
{
    char now[TextBufferSize];
    if (!SameTrader(now))
        return EndWait(PressTraderGone);
    if (DelayedPress.Accept) {
        if (!OwnSideEmpty(now))
            return EndWait(PressOwnSideChanged);
        if (DecidedOfferChanged())
            return EndWait(PressOfferChanged);
    }
    bool due = MonotonicMilliseconds() >= DelayedPress.Deadline;
    /* The press is made under the file as it is at the press, as a
     * decision is: another client's change or a hand edit shows here. */
    if (due) {
        RefreshSettingsIfChanged();
        *lookedAtSettings = true;
    }
    if (!DecisionStillHolds())
        return EndWait(PressTakenBack);
    return due ? EndWait(PressDue) : PressWaits;
}
