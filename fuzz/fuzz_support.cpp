#include "fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "profile/ini_profile.h"
#include "settings/always_trade_list.h"
#include "plugin/lifecycle.h"
#include "sim_host.h"
#include "temp_directory.h"
#include "trade/monotonic_clock.h"

namespace {

std::string& Directory();

/* At exit: the settings folder goes, so that runs leave nothing behind. */
void RemoveDirectory()
{
    std::error_code ignored;
    if (!Directory().empty())
        std::filesystem::remove_all(Directory(), ignored);
}

std::string& Directory()
{
    static std::string dir = sim::MakeTemporaryDirectory("kestrin-fuzz-");
    /* Registered once the folder's name is made, so it runs before the
     * name is destroyed. */
    static bool removedAtExit = atexit(RemoveDirectory) == 0;
    (void)removedAtExit;
    return dir;
}

} /* namespace */

/* The fuzzers link the plug-in's library without the platform's clock: a
 * delayed press runs on the simulated clock, which only the input moves. */
uint64_t MonotonicMilliseconds()
{
    return sim::ReadPluginClock();
}

std::string FuzzSettingsPath()
{
    return Directory() + "/Kestrin.ini";
}

std::string FuzzReadSettings()
{
    std::ifstream in(FuzzSettingsPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void FuzzStart(const char* text, size_t length)
{
    sim::Reset(Directory());
    std::filesystem::remove(FuzzSettingsPath());
    if (text) {
        {
            std::ofstream out(FuzzSettingsPath(), std::ios::binary | std::ios::trunc);
            out.write(text, (std::streamsize)length);
        }
        /* A file the player saved a while ago: one written this very
         * moment could be an editor's save half done, which a load leaves
         * alone until it has stood. */
        struct timeval back[2];
        gettimeofday(&back[0], NULL);
        back[0].tv_sec -= 3600;
        back[1] = back[0];
        utimes(FuzzSettingsPath().c_str(), back);
    }
    IniForget();
    PluginAttach();
    PluginInitialize();
}

void FuzzStop()
{
    PluginShutdown();
    PluginDetach();
}

std::string FuzzReadKey(const char* section, const char* key)
{
    char buffer[2048];
    IniGetString(section, key, "(missing)", buffer, sizeof buffer, FuzzSettingsPath().c_str());
    return buffer;
}

FuzzHeld FuzzTakeHeld()
{
    FuzzHeld held;
    held.options = TradeOptions;
    for (int i = 0; i < TradeNameCount(); i++)
        held.names.push_back(TradeNameAt(i));
    return held;
}

void FuzzCheck(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}
