#include "settings/option_table.h"

#include <stdio.h>

#include "text/text.h"

/* A delay in tenths of a second, as the player reads it: "25 (2.50 secs)". */
static void ShowTenthsOfSecond(char* out, size_t size, int32_t value)
{
    snprintf(out, size, "%d (%.2f secs)", (int)value, value / 10.0);
}

static constexpr OptionRow Flag(const char* key, bool byDefault, FlagChange change, const char* word,
                                const char* help, bool TradeOptionsRecord::*field)
{
    return OptionRow{key, FlagKind, change, word, help, byDefault, field, NumberRule{0, 0, 0, nullptr, nullptr, nullptr, nullptr}};
}

static constexpr OptionRow Number(const char* key, const char* word, const char* help, NumberRule rule)
{
    return OptionRow{key, NumberKind, NumberSetByWord, word, help, false, nullptr, rule};
}

static constexpr OptionRow Rows[] = {
    Flag("AutoAcceptEveryone", true, FlagSetByOnOff, nullptr,
         "You can set auto-accepting with everyone by typing '/autotrade on' or '/autotrade off'",
         &TradeOptionsRecord::AutoAcceptEveryone),
    Flag("ReportTradeReject", true, FlagToggledByWord, "report",
         "You can toggle reporting trade reject to person trading by typing /autotrade report",
         &TradeOptionsRecord::ReportTradeReject),
    Flag("EchoTradeInfo", true, FlagToggledByWord, "echo",
         "You can toggle echoing trade information in the Tiv window by typing /autotrade echo",
         &TradeOptionsRecord::EchoTradeInfo),
    Flag("AllowGoldandLowerDump", true, FlagToggledByWord, "gold",
         "You can toggle allowing receiving gold and lower (Gold, Silver, or Copper Dump) by typing /autotrade gold",
         &TradeOptionsRecord::AllowGoldandLowerDump),
    Flag("AutoReject", true, FlagToggledByWord, "reject",
         "You can toggle rejecting trades automatically by typing /autotrade reject",
         &TradeOptionsRecord::AutoReject),
    /* The help has never had a line for the delay. */
    Number("AutoDelay", "delay", nullptr,
           NumberRule{0, 0, MaxAutoDelay, ReadNumber, ShowTenthsOfSecond, "Delay", &TradeOptionsRecord::AutoDelay}),
};

static constexpr int RowCount = (int)(sizeof Rows / sizeof Rows[0]);

/* The flags lead the table, so that they can be walked alone. */
static constexpr int LeadingFlags()
{
    int n = 0;
    while (n < RowCount && Rows[n].Kind == FlagKind)
        n++;
    return n;
}

static constexpr bool NoFlagAfterANumber()
{
    for (int i = LeadingFlags(); i < RowCount; i++)
        if (Rows[i].Kind == FlagKind)
            return false;
    return true;
}

static_assert(NoFlagAfterANumber(), "the flags come first in the option table");
static_assert(LeadingFlags() <= MaxFlagOptions, "MaxFlagOptions is too small");

const OptionRow* const Options = Rows;
const int OptionCount = RowCount;
const OptionRow* const FlagOptions = Rows;
const int FlagOptionCount = LeadingFlags();

const char* FlagText(bool set)
{
    return set ? "TRUE" : "FALSE";
}

void NumberText(char* out, size_t size, int32_t value)
{
    snprintf(out, size, "%d", (int)value);
}

bool NumberWithinLimits(const NumberRule* number, int32_t value)
{
    return value >= number->Minimum && value <= number->Maximum;
}

int32_t NumberFromText(const NumberRule* number, const char* text)
{
    int32_t value = number->Read(text);
    return NumberWithinLimits(number, value) ? value : number->Default;
}

void StoredOptionText(const OptionRow* option, const TradeOptionsRecord* options, char* out, size_t size)
{
    if (option->Kind == FlagKind)
        snprintf(out, size, "%s", FlagText(options->*option->Field));
    else
        NumberText(out, size, options->*option->Number.Field);
}
