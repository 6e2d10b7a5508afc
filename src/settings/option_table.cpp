/*
 * Supplies the rows by which a load reads flags and writes them back: it walks them by index,
 * stores each value through the row's member pointer and spells it with FlagText.
 */
#include "settings/option_table.h"

// Values are positional, in FlagOption's member order. A changed Key no longer matches existing
// files, so that flag would load as its Default.
const FlagOption FlagOptions[] = {
    {"AutoAcceptEveryone", true, FlagSetByOnOff, nullptr,
     "You can set auto-accepting with everyone by typing '/autotrade on' or '/autotrade off'",
     &TradeOptionsRecord::AutoAcceptEveryone},
    {"ReportTradeReject", true, FlagToggledByWord, "report",
     "You can toggle reporting trade reject to person trading by typing /autotrade report",
     &TradeOptionsRecord::ReportTradeReject},
    {"EchoTradeInfo", true, FlagToggledByWord, "echo",
     "You can toggle echoing trade information in the Tiv window by typing /autotrade echo",
     &TradeOptionsRecord::EchoTradeInfo},
    {"AllowGoldandLowerDump", true, FlagToggledByWord, "gold",
     "You can toggle allowing receiving gold and lower (Gold, Silver, or Copper Dump) by typing /autotrade gold",
     &TradeOptionsRecord::AllowGoldandLowerDump},
    {"AutoReject", true, FlagToggledByWord, "reject",
     "You can toggle rejecting trades automatically by typing /autotrade reject",
     &TradeOptionsRecord::AutoReject},
};

// Counted here because the header declares the array without a size; five rows give 5.
const int FlagOptionCount = (int)(sizeof FlagOptions / sizeof FlagOptions[0]);

// A load indexes FlagHeldNormal, which has MaxFlagOptions entries, by row; a 17th row would run
// past it.
static_assert(sizeof FlagOptions / sizeof FlagOptions[0] <= MaxFlagOptions, "MaxFlagOptions is too small");

const char* FlagText(bool set)
{
    // ReadsAsTrue must accept the true spelling, since defaults pass through this text too.
    return set ? "TRUE" : "FALSE";
}
