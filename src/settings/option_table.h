/*
 * The options, each described once, as one row of Options: its key in the
 * Settings section of Kestrin.ini, what it is when the file does not hold
 * it, how /autotrade changes it, its help line, and the field of
 * TradeOptions that holds it. A row is a flag (on or off) or a bounded
 * number, which adds its limits, how its text is read and how it is shown.
 * The load, the write-back, the whole-file write, the command, the status
 * block and the help walk this table in its order, so adding an option is
 * a row here, its field in trade_options.h, and its use.
 */
#ifndef KESTRIN_SETTINGS_OPTION_TABLE_H
#define KESTRIN_SETTINGS_OPTION_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include "settings/trade_options.h"

/* Room for the table's flags, and for all its rows, in per-option arrays;
 * option_table.cpp checks that the table fits. */
enum { MaxFlagOptions = 16, MaxOptions = 32 };

/* Room for the text an option is stored in ("-2147483648", "FALSE") and
 * for the form its status line shows it in. */
enum { OptionTextSize = 16, OptionShownSize = 64 };

enum OptionKind {
    FlagKind,  /* on or off, stored "TRUE" or "FALSE" */
    NumberKind /* a whole number within its limits, stored as decimal digits */
};

/* How /autotrade changes an option. */
enum FlagChange {
    FlagSetByOnOff,    /* "/autotrade on|off" (or TRUE|FALSE) sets it */
    FlagToggledByWord, /* "/autotrade <Word>" flips it */
    NumberSetByWord    /* "/autotrade <Word> <N>" sets it to N */
};

/* What a number adds to its row. */
struct NumberRule {
    int32_t Default;          /* when the file does not hold the key */
    int32_t Minimum, Maximum; /* a load gives Default for a value outside; the command refuses it */
    int32_t (*Read)(const char* text);
    /* The value as the status block and the command's confirmation show
     * it, into out (always terminated). */
    void (*Show)(char* out, size_t size, int32_t value);
    const char* Label; /* names it in the command's lines: "<plug-in>::<Label> is set to ..." */
    int32_t TradeOptionsRecord::*Field;
};

struct OptionRow {
    const char* Key; /* key in Settings, and the name in its status and "is now" lines */
    OptionKind Kind;
    FlagChange Change;
    const char* Word;     /* the sub-command; NULL for the flag set by on and off */
    const char* HelpLine; /* NULL: the help has no line for it */
    /* A flag's own columns. */
    bool Default; /* when the file does not hold the key */
    bool TradeOptionsRecord::*Field;
    /* A number's own columns. */
    NumberRule Number;
};

/* A row whose Kind is FlagKind. */
typedef OptionRow FlagOption;

/* Every option, in the order a load writes the flags back and the status
 * block and the help show them: the flags first, then the numbers. */
extern const OptionRow* const Options;
extern const int OptionCount;

/* The flags alone: the first FlagOptionCount rows of Options. */
extern const OptionRow* const FlagOptions;
extern const int FlagOptionCount;

/* "TRUE" or "FALSE", the normal form a flag is written in. */
const char* FlagText(bool set);

/* A number as it is stored, and as a whole number is shown: decimal
 * digits. */
void NumberText(char* out, size_t size, int32_t value);

/* The number a load takes from the stored text: the rule's reading of it,
 * or its default when that lies outside the limits. */
int32_t NumberFromText(const NumberRule* number, const char* text);

/* True when the command may set the number to value. */
bool NumberWithinLimits(const NumberRule* number, int32_t value);

/* The text an option of options is stored in, as the whole-file write
 * writes it. */
void StoredOptionText(const OptionRow* option, const TradeOptionsRecord* options, char* out, size_t size);

#endif
