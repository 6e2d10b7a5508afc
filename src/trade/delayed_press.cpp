#include "trade/delayed_press.h"

#include <string.h>

#include "settings/trade_options.h"
#include "host/tivmain.h"
#include "text/chat_line.h"
#include "text/text.h"
#include "trade/decided_offer.h"
#include "trade/monotonic_clock.h"
#include "trade/trade_expressions.h"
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

/* The accept is off: the Cancel button at once, told to the player alone
 * (a tell would only argue with a trader who may have meant no harm). The
 * trade stays decided, so it is not taken up again in this window. */
static void CancelAtOnce(const char* whatChanged)
{
    ForgetDelayedPress();
    BuildImmediateCancelCommand();
    HideDoCommand(0, TradeState.ResponseCommand, 1);
    WriteChatLine("%s \ay< %s >\ax changed during the delay; the trade was cancelled.", whatChanged,
                  TradeState.TraderName);
}

void RunDelayedPress()
{
    char now[TextBufferSize];
    if (!SameTrader(now)) {
        bool accept = DelayedPress.Accept;
        ForgetDelayedPress();
        if (accept)
            WriteChatLine("The trade with \ay< %s >\ax was closed during the delay; "
                          "nothing was pressed in the next window.",
                          TradeState.TraderName);
        return;
    }
    if (DelayedPress.Accept) {
        if (!OwnSideEmpty(now)) {
            CancelAtOnce("Your side of the trade with");
            return;
        }
        if (DecidedOfferChanged()) {
            CancelAtOnce("The offer from");
            return;
        }
    }
    if (MonotonicMilliseconds() < DelayedPress.Deadline)
        return;
    ForgetDelayedPress();
    HideDoCommand(0, TradeState.ResponseCommand, 1);
}
