/*
 * Holds the trade window's expressions as fixed text and reads the window by copying one into the
 * caller's buffer, where ParseMacroData overwrites it with its expansion.
 */
#include "trade/window_tests.h"

#include <string.h>

#include "host/tivmain.h"
#include "trade/trade_expressions.h"
#include "trade/trade_state.h"

static const char TraderNameExpression[] = TRADER_NAME_EXPRESSION;

const char WindowTests[WindowTestCount][WindowTestSize] = {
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

bool OwnSideEmpty(char* buffer)
{
    // Indexes 1 to 12, the slots and coin fields; the open test at 0 and the ready test at 13 are
    // left out.
    for (int i = FirstOwnSideTest; i < OwnSideTestsEnd; i++)
        if (!WindowTestPasses(buffer, i))
            return false;
    return true;
}

void ReadTraderName(char* buffer)
{
    memcpy(buffer, TraderNameExpression, sizeof TraderNameExpression);
    ParseMacroData(buffer);
}
