/*
 * Turns a trade decision into the command lines the host will run, kept in the one shared
 * TradeState record. Each builder overwrites ResponseCommand, so the last one called wins.
 * ComposeTell reads TraderName, which has to be filled in before it runs.
 */
#include "trade/trade_state.h"

#include <stdio.h>
#include <string.h>

#include "settings/trade_options.h"
#include "host/tivmain.h"

TradeStateRecord TradeState;

/* Writes one of the constant command lines into ResponseCommand, copied
 * whole with its terminator: its size is known, so nothing is measured. */
template <size_t Size>
static void WriteResponseCommand(const char (&line)[Size])
{
    static_assert(Size <= TextBufferSize, "a command line fits its buffer");
    memcpy(TradeState.ResponseCommand, line, Size);
}

void BuildAcceptCommand()
{
    TradeState.Deferred = TradeOptions.AutoDelay != 0 && TradeOptions.AutoAcceptEveryone;
    WriteResponseCommand("/nomodkey /notify tradewnd TRDW_Trade_Button leftmouseup ");
}

void BuildCancelCommand()
{
    BuildImmediateCancelCommand();
    TradeState.Deferred = TradeOptions.AutoDelay != 0;
}

void BuildPopupCommand()
{
    TradeState.Deferred = false;
    WriteResponseCommand("/popup Manually accept or reject");
}

void BuildImmediateCancelCommand()
{
    WriteResponseCommand("/nomodkey /notify tradewnd TRDW_Cancel_Button leftmouseup ");
}

bool IsPlainCharacterName(const char* name)
{
    if (name[0] == '\0' || name[0] == '/' || strcmp(name, "NULL") == 0)
        return false;
    // Read as unsigned, a byte such as 0xE9 lies above the blank and passes; as a negative char it
    // would be refused.
    for (const unsigned char* p = (const unsigned char*)name; *p; p++)
        if (*p <= ' ' || *p == 0x7f || *p == '$' || *p == '{' || *p == '}' || *p == ';')
            return false;
    return true;
}

void ComposeTell(const char* message)
{
    char* tell = TradeState.TellCommand;
    tell[0] = '\0';
    if (!IsPlainCharacterName(TradeState.TraderName))
        return;
    int n = snprintf(tell, TextBufferSize, "/tell %s %s", TradeState.TraderName, message);
    // snprintf returns the length the whole line needs, so TextBufferSize or more means it was
    // cut.
    if (n < 0 || n >= TextBufferSize)
        tell[0] = '\0';
}
