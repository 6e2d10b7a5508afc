/*
 * The on/off options, each described once: its key in the Settings section
 * of Kestrin.ini, what it is when the file does not hold it, how
 * /autotrade changes it, its help line, and the field of TradeOptions that
 * holds it. The load, the write-back, the command, the status block and
 * the help walk this table in its order, so adding a flag is a row here,
 * its field in trade_options.h, and its use.
 */
#ifndef KESTRIN_SETTINGS_OPTION_TABLE_H
#define KESTRIN_SETTINGS_OPTION_TABLE_H

#include "settings/trade_options.h"

/* Room for the table's rows in per-flag arrays; option_table.cpp checks
 * that the table fits. */
enum { MaxFlagOptions = 16 };

/* How /autotrade changes a flag. */
enum FlagChange {
    FlagSetByOnOff, /* "/autotrade on|off" (or TRUE|FALSE) sets it */
    FlagToggledByWord /* "/autotrade <Word>" flips it */
};

struct FlagOption {
    const char* Key;     /* key in Settings, and the name in its status and "is now" lines */
    bool Default;        /* when the file does not hold the key */
    FlagChange Change;
    const char* Word;    /* the sub-command, for FlagToggledByWord; NULL otherwise */
    const char* HelpLine;
    bool TradeOptionsRecord::*Field;
};

/* The flags, in the order a load writes them back and the status block and
 * the help show them. */
extern const FlagOption FlagOptions[];
extern const int FlagOptionCount;

/* "TRUE" or "FALSE", the normal form a flag is written in. */
const char* FlagText(bool set);

#endif
