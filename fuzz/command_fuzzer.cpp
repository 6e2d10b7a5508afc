/* Any argument texts, in a sequence, to /autotrade. After each the options
 * and list in memory are what a fresh load of the file gives. */
#include <string.h>

#include <string>
#include <vector>

#include "command/autotrade_command.h"
#include "settings/always_trade_list.h"
#include "settings/load_settings.h"
#include "profile/ini_profile.h"
#include "settings/trade_options.h"
#include "fuzz_support.h"

namespace {

bool Same(const FuzzHeld& a, const FuzzHeld& b)
{
    return memcmp(&a.options, &b.options, sizeof a.options) == 0 && a.names == b.names;
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(nullptr, 0);
    /* Commands are separated by NUL bytes; each at most 4096 bytes. */
    size_t start = 0;
    int commands = 0;
    while (start <= size && commands < 16) {
        size_t end = start;
        while (end < size && data[end] != 0)
            end++;
        size_t length = end - start;
        if (length > 4096)
            length = 4096;
        std::vector<char> args(length + 2048, '\0');
        memcpy(args.data(), data + start, length);
        AutoTradeCommand(nullptr, args.data());
        FuzzHeld after = FuzzTakeHeld();
        FuzzCheck(TradeNameCount() <= MaxTradeNames, "at most 100 names");
        IniForget();
        LoadSettings();
        FuzzCheck(Same(after, FuzzTakeHeld()), "memory is what a fresh load of the file gives");
        commands++;
        start = end + 1;
    }
    FuzzStop();
    return 0;
}
