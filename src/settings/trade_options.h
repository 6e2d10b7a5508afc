/* The six options, as a load of Kestrin.ini gives them. The flags are
 * described in option_table.h, which names each field below. */
#ifndef KESTRIN_SETTINGS_TRADE_OPTIONS_H
#define KESTRIN_SETTINGS_TRADE_OPTIONS_H

#include <stdint.h>

/* The longest delay, in tenths of a second; a load gives 0 for more. */
enum { MaxAutoDelay = 150 };

struct TradeOptionsRecord {
    bool AutoAcceptEveryone;
    bool ReportTradeReject;
    bool EchoTradeInfo;
    bool AllowGoldandLowerDump;
    bool AutoReject;
    int32_t AutoDelay; /* tenths of a second, 0 to 150 after every load */
};

/* All off and 0 until the first load. */
extern TradeOptionsRecord TradeOptions;

#endif
