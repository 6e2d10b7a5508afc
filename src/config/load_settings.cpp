#include <stdio.h>
#include <string.h>

#include "config/always_trade_list.h"
#include "config/settings_file.h"
#include "config/settings_section.h"
#include "config/trade_options.h"
#include "text/text.h"

TradeOptionsRecord TradeOptions;

enum { MaxDelay = 150 };

/* The section being loaded; module-level, as it is too large for the
 * host's stack. */
static SettingsSectionRecord Section;

/* True when the first four characters are TRUE in any ASCII case. */
static bool ReadsAsTrue(const char* value)
{
    char head[5];
    CopyText(head, sizeof head, value);
    return EqualIgnoringCase(head, "TRUE");
}

/* Reads one flag (default "TRUE") and writes it back in normal form,
 * unless the file holds it so already (the write would change nothing). */
static bool LoadFlag(const char* key)
{
    char value[TextBufferSize];
    SectionValue(&Section, key, "TRUE", value, sizeof value);
    bool set = ReadsAsTrue(value);
    const char* normal = set ? "TRUE" : "FALSE";
    if (!SectionHolds(&Section, key, normal))
        SettingsWriteString("Settings", key, normal);
    return set;
}

void LoadSettings()
{
    /* A flag's write changes only its own key, so the values read before
     * the writes are the ones a read after them would give. */
    ReadSettingsSection("Settings", &Section);
    TradeOptions.AutoAcceptEveryone = LoadFlag("AutoAcceptEveryone");
    TradeOptions.ReportTradeReject = LoadFlag("ReportTradeReject");
    TradeOptions.EchoTradeInfo = LoadFlag("EchoTradeInfo");
    TradeOptions.AllowGoldandLowerDump = LoadFlag("AllowGoldandLowerDump");
    TradeOptions.AutoReject = LoadFlag("AutoReject");

    char value[TextBufferSize];
    SectionValue(&Section, "AutoDelay", "0", value, sizeof value);
    int32_t delay = ReadNumber(value);
    TradeOptions.AutoDelay = (delay < 0 || delay > MaxDelay) ? 0 : delay;

    ReadKeptSettingsSection("Names", &Section);
    ClearTradeList();
    for (int i = 0; i < MaxTradeNames; i++) {
        char key[16];
        snprintf(key, sizeof key, "Name%d", i);
        SectionValue(&Section, key, "", value, sizeof value);
        if (value[0] == '\0')
            continue;
        LowerAscii(value);
        AppendTradeName(value);
    }
}
