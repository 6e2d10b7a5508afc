/* Any bytes as Kestrin.ini, then a load, a toggle, two adds (one with a
 * letter beyond ASCII) and a remove. What a player relies on must hold
 * after each: every file is read (Kestrin's own writes included), the
 * options and list in memory are what a fresh load of the file gives, and
 * a name Kestrin said it added is on the list the next load reads. */
#include <string.h>

#include <string>
#include <vector>

#include "command/autotrade_command.h"
#include "settings/always_trade_list.h"
#include "settings/load_settings.h"
#include "settings/option_table.h"
#include "profile/ini_profile.h"
#include "settings/trade_options.h"
#include "expected_options.h"
#include "fuzz_support.h"
#include "sim_host.h"

namespace {

unsigned long FailedReadsAtStart;

bool SameOptions(const TradeOptionsRecord& a, const TradeOptionsRecord& b)
{
    bool same = true;
    for (int i = 0; i < OptionCount; i++)
        if (Options[i].Kind == FlagKind)
            same = same && a.*Options[i].Field == b.*Options[i].Field;
        else
            same = same && a.*Options[i].Number.Field == b.*Options[i].Number.Field;
    return same;
}

/* The number of the plug-in's table under key; false when it has none. */
bool NumberInMemory(const char* key, int32_t* value)
{
    for (int i = 0; i < OptionCount; i++)
        if (Options[i].Kind == NumberKind && strcmp(Options[i].Key, key) == 0) {
            *value = TradeOptions.*Options[i].Number.Field;
            return true;
        }
    return false;
}

/* What memory holds is what a load of the file on disk gives, read afresh
 * (nothing kept from before), and that file was read. */
void CheckMemoryIsTheFile(const char* after)
{
    FuzzHeld held = FuzzTakeHeld();
    IniForget();
    LoadSettings();
    std::string what = std::string("after ") + after + ": ";
    FuzzCheck(IniFailedReads == FailedReadsAtStart, (what + "every file is read, Kestrin's own included").c_str());
    FuzzCheck(SameOptions(held.options, TradeOptions), (what + "the options in memory are the file's").c_str());
    FuzzCheck(held.names == FuzzTakeHeld().names, (what + "the list in memory is the file's").c_str());
}

void CheckNormalForm()
{
    FuzzCheck(TradeNameCount() <= MaxTradeNames, "at most 100 names");
    for (int i = 0; i < TradeNameCount(); i++) {
        const char* name = TradeNameAt(i);
        FuzzCheck(name[0] != '\0', "names are not empty");
        for (const char* p = name; *p; p++)
            FuzzCheck(!(*p >= 'A' && *p <= 'Z'), "names are lower-case after a load");
    }
    static const std::vector<std::string> flags = test::FlagKeys();
    for (const std::string& flag : flags) {
        std::string value = FuzzReadKey("Settings", flag.c_str());
        FuzzCheck(value == "TRUE" || value == "FALSE", "flags read TRUE or FALSE after a load");
    }
    for (const test::ExpectedNumber& number : test::ExpectedNumbers()) {
        int32_t value = 0;
        FuzzCheck(NumberInMemory(number.key, &value), "every number is an option of the plug-in");
        FuzzCheck(value >= number.minimum && value <= number.maximum, "numbers within their limits");
    }
}

/* Types "/autotrade <typed>"; when Kestrin says it added the name, the
 * next load of the file holds it, lower-cased. */
void Add(const char* typed)
{
    char line[64];
    snprintf(line, sizeof line, "%s", typed);
    sim::ClearEvents();
    AutoTradeCommand(nullptr, line);
    bool confirmed = false;
    for (const std::string& chat : sim::Texts(sim::EventKind::Chat))
        confirmed = confirmed || chat.find("Adding") != std::string::npos;
    CheckMemoryIsTheFile("an add");
    if (!confirmed)
        return;
    std::string lower = typed;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    bool listed = false;
    for (int i = 0; i < TradeNameCount(); i++)
        listed = listed || lower == TradeNameAt(i);
    FuzzCheck(listed, "a name Kestrin said it added is on the list the next load reads");
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FailedReadsAtStart = IniFailedReads;
    FuzzStart((const char*)data, size);
    /* The first load's rewrite can change what the file means, as the
     * platform's functions change it: a section name cut at a NUL byte,
     * "[Settings\0x]", matches no name until a rewrite has written it
     * without the NUL, and a blank before a mark is dropped, so that the
     * file then reads as Unicode. So the first load is followed by a
     * second before memory and file are compared. */
    FuzzCheck(IniFailedReads == FailedReadsAtStart, "every file is read");
    LoadSettings();
    CheckNormalForm();
    CheckMemoryIsTheFile("a second load");
    char toggle[] = "report";
    AutoTradeCommand(nullptr, toggle);
    CheckMemoryIsTheFile("a toggle");
    CheckNormalForm();
    Add("Fuzzed Name");
    Add("Bj\xf6rn");
    char remove[] = "remove Fuzzed";
    AutoTradeCommand(nullptr, remove);
    CheckMemoryIsTheFile("a remove");
    CheckNormalForm();
    FuzzStop();
    return 0;
}
