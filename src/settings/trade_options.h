/* The six options, as a load of Kestrin.ini gives them. */
#ifndef KESTRIN_SETTINGS_TRADE_OPTIONS_H
#define KESTRIN_SETTINGS_TRADE_OPTIONS_H

#include <stdint.h>

/* The longest delay, in tenths of a second; a load gives 0 for more. */
enum { MaxAutoDelay = 150 };

/* The five on/off options, in the order a load reads and writes them. */
enum TradeFlag {
    FlagAutoAcceptEveryone,
    FlagReportTradeReject,
    FlagEchoTradeInfo,
    FlagAllowGoldandLowerDump,
    FlagAutoReject,
    TradeFlagCount
};

/* Their keys in the Settings section, by TradeFlag. */
extern const char* const SettingsFlagKeys[TradeFlagCount];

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

/* Reads the whole settings file into TradeOptions and AlwaysTradeList,
 * writing the five flags back as "TRUE" or "FALSE", under the settings
 * lock. Prints nothing, but for a file it cannot read (see
 * load_settings.cpp): then options and list stay as they are, nothing is
 * written, and the player is told once; and when another client holds the
 * lock past a command's wait: then nothing is read, and the player is
 * told. */
void LoadSettings();

/* InitializePlugin's load: it waits longer for the lock, and when another
 * client still holds it, keeps the start-up state (every option off, no
 * names), tells the player, and leaves the load to a later frame. */
void LoadSettingsAtStart();
/* The load InitializePlugin left for later, when the lock can be had
 * within a frame's share; nothing otherwise. */
void RetryStartLoad();

/* Loads the file when one look shows it changed since the last load (by
 * another client or by hand); otherwise touches nothing but that look.
 * Waits for the lock only a frame's share: while another client holds it,
 * memory stands. */
void RefreshSettingsIfChanged();

#endif
