#include <stdio.h>
#include <string.h>

#include "config/always_trade_list.h"
#include "config/settings_file.h"
#include "config/trade_options.h"
#include "text/text.h"

TradeOptionsRecord TradeOptions;

enum { MaxDelay = 150 };

/* True when the first four characters are TRUE in any ASCII case. */
static bool ReadsAsTrue(const char* value)
{
    char head[5];
    CopyText(head, sizeof head, value);
    return EqualIgnoringCase(head, "TRUE");
}

/* Reads one flag (default "TRUE") and writes it back in normal form. */
static bool LoadFlag(const char* key)
{
    char value[TextBufferSize];
    SettingsReadString("Settings", key, "TRUE", value, sizeof value);
    bool set = ReadsAsTrue(value);
    SettingsWriteString("Settings", key, set ? "TRUE" : "FALSE");
    return set;
}

void LoadSettings()
{
    TradeOptions.AutoAcceptEveryone = LoadFlag("AutoAcceptEveryone");
    TradeOptions.ReportTradeReject = LoadFlag("ReportTradeReject");
    TradeOptions.EchoTradeInfo = LoadFlag("EchoTradeInfo");
    TradeOptions.AllowGoldandLowerDump = LoadFlag("AllowGoldandLowerDump");
    TradeOptions.AutoReject = LoadFlag("AutoReject");

    char value[TextBufferSize];
    SettingsReadString("Settings", "AutoDelay", "0", value, sizeof value);
    int32_t delay = ReadNumber(value);
    TradeOptions.AutoDelay = (delay < 0 || delay > MaxDelay) ? 0 : delay;

    ClearTradeList();
    for (int i = 0; i < MaxTradeNames; i++) {
        char key[16];
        snprintf(key, sizeof key, "Name%d", i);
        SettingsReadString("Names", key, "", value, sizeof value);
        if (value[0] == '\0')
            continue;
        LowerAscii(value);
        AppendTradeName(value);
    }
}
