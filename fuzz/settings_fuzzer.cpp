/* Any bytes as Kestrin.ini, then a load, a toggle, an add and a remove. */
#include <string.h>

#include <string>
#include <vector>

#include "command/autotrade_command.h"
#include "config/always_trade_list.h"
#include "config/ini_profile.h"
#include "config/trade_options.h"
#include "fuzz_support.h"

static std::string Original;
static unsigned long FailedReadsAtStart;

static void CheckLoaded()
{
    /* A file Kestrin cannot read (a marked Unicode file beyond ASCII) is
     * left byte for byte as it was; every other file is normalised. */
    if (IniFailedReads != FailedReadsAtStart) {
        FuzzCheck(FuzzReadSettings() == Original, "a file that cannot be read is left as it is");
        return;
    }
    FuzzCheck(TradeNameCount() <= MaxTradeNames, "at most 100 names");
    for (int i = 0; i < TradeNameCount(); i++) {
        const char* name = TradeNameAt(i);
        FuzzCheck(name[0] != '\0', "names are not empty");
        for (const char* p = name; *p; p++)
            FuzzCheck(!(*p >= 'A' && *p <= 'Z'), "names are lower-case after a load");
    }
    /* The file is the single source of truth: once a load has brought it
     * to normal form, loading it again gives what memory holds. (The first
     * rewrite can still change what a file means: a section name that the
     * platform's functions cut at a NUL byte, "[Settings\0x]", matches no
     * name until a rewrite has written it without the NUL. The platform
     * does the same, so only the loads after it are compared.) */
    LoadSettings();
    TradeOptionsRecord held = TradeOptions;
    std::vector<std::string> names;
    for (int i = 0; i < TradeNameCount(); i++)
        names.push_back(TradeNameAt(i));
    LoadSettings();
    FuzzCheck(held.AutoAcceptEveryone == TradeOptions.AutoAcceptEveryone &&
                  held.ReportTradeReject == TradeOptions.ReportTradeReject &&
                  held.EchoTradeInfo == TradeOptions.EchoTradeInfo &&
                  held.AllowGoldandLowerDump == TradeOptions.AllowGoldandLowerDump &&
                  held.AutoReject == TradeOptions.AutoReject && held.AutoDelay == TradeOptions.AutoDelay,
              "a load of a normalised file gives the options in memory");
    FuzzCheck(TradeNameCount() == (int)names.size(), "a load of a normalised file gives the list in memory");
    for (int i = 0; i < TradeNameCount() && i < (int)names.size(); i++)
        FuzzCheck(names[i] == TradeNameAt(i), "a load of a normalised file gives the list in memory");
    static const char* const flags[] = {"AutoAcceptEveryone", "ReportTradeReject", "EchoTradeInfo",
                                        "AllowGoldandLowerDump", "AutoReject"};
    for (const char* flag : flags) {
        std::string value = FuzzReadKey("Settings", flag);
        FuzzCheck(value == "TRUE" || value == "FALSE", "flags read TRUE or FALSE after a load");
    }
    FuzzCheck(TradeOptions.AutoDelay >= 0 && TradeOptions.AutoDelay <= 150, "delay within limits");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Original.assign((const char*)data, size);
    FailedReadsAtStart = IniFailedReads;
    FuzzStart((const char*)data, size);
    CheckLoaded();
    char toggle[] = "report";
    AutoTradeCommand(nullptr, toggle);
    CheckLoaded();
    char add[] = "Fuzzed Name";
    AutoTradeCommand(nullptr, add);
    CheckLoaded();
    char remove[] = "remove Fuzzed";
    AutoTradeCommand(nullptr, remove);
    CheckLoaded();
    FuzzStop();
    return 0;
}
