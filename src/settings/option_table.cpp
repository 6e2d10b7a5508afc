/*
 * Holds the option rows as a compile-time table and converts option values to and from their
 * stored text. The rows reach a record through pointers to members, so the same code serves
 * whichever TradeOptionsRecord the caller passes. Static assertions check the row order and the
 * array limits before the table is exposed through Options and FlagOptions, which share one array.
 * Numbers come in through the rule's Read and a limit check, and go out through NumberText.
 */
#include "settings/option_table.h"

#include <stdio.h>

#include "text/text.h"

/* A delay in tenths of a second, as the player reads it: "25 (2.50 secs)". */
static void ShowTenthsOfSecond(char* out, size_t size, int32_t value)
{
    // Dividing by 10.0 keeps the fraction; an integer division would show 25 as 2.00.
    snprintf(out, size, "%d (%.2f secs)", (int)value, value / 10.0);
}

static constexpr OptionRow Flag(const char* key, bool byDefault, FlagChange change, const char* word,
                                const char* help, bool TradeOptionsRecord::*field)
{
    // The number columns stay null, Read and Show included, so Kind must be checked before they
    // are used.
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
    // The bound is tested first, so a table of flags alone ends the walk without reading past
    // Rows. Here it stops at 5, the index of AutoDelay.
    while (n < RowCount && Rows[n].Kind == FlagKind)
        n++;
    return n;
}

static constexpr bool NoFlagAfterANumber()
{
    // A flag placed after a number would be left out of FlagOptionCount, so it stops the build
    // instead.
    for (int i = LeadingFlags(); i < RowCount; i++)
        if (Rows[i].Kind == FlagKind)
            return false;
    return true;
}

static_assert(NoFlagAfterANumber(), "the flags come first in the option table");
static_assert(LeadingFlags() <= MaxFlagOptions, "MaxFlagOptions is too small");
static_assert(RowCount <= MaxOptions, "MaxOptions is too small");

const OptionRow* const Options = Rows;
const int OptionCount = RowCount;
const OptionRow* const FlagOptions = Rows;
const int FlagOptionCount = LeadingFlags();

const char* FlagText(bool set)
{
    return set ? "TRUE" : "FALSE";
}

/* By hand rather than by snprintf: a load writes the default of every
 * number, and this is a tenth of what the formatter costs. */
void NumberText(char* out, size_t size, int32_t value)
{
    char digits[OptionTextSize];
    int n = 0;
    /* Counted down from the value as a negative figure, so INT32_MIN has
     * its digits too. */
    int64_t rest = value < 0 ? value : -(int64_t)value;
    // The body runs once even for 0, which gives "0".
    do {
        // The remainder of a figure at or below zero is 0 to -9, so subtracting it gives the
        // digit: -25 yields '5', then '2'.
        digits[n++] = (char)('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        digits[n++] = '-';
    size_t used = 0;
    // The digits were gathered last first, so they are copied backwards. One byte is kept for the
    // terminator: -25 with size 3 becomes "-2".
    while (n > 0 && used + 1 < size)
        out[used++] = digits[--n];
    if (size > 0)
        out[used] = '\0';
}

bool NumberWithinLimits(const NumberRule* number, int32_t value)
{
    return value >= number->Minimum && value <= number->Maximum;
}

int32_t NumberFromText(const NumberRule* number, const char* text)
{
    int32_t value = number->Read(text);
    // A value outside the limits is not clamped: MaxAutoDelay + 1 gives the default 0.
    return NumberWithinLimits(number, value) ? value : number->Default;
}

void StoredOptionText(const OptionRow* option, const TradeOptionsRecord* options, char* out, size_t size)
{
    // Kind picks the member pointer to follow; a flag's Number.Field and a number's Field are
    // null.
    if (option->Kind == FlagKind)
        snprintf(out, size, "%s", FlagText(options->*option->Field));
    else
        NumberText(out, size, options->*option->Number.Field);
}
