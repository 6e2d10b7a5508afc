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

/* The settings folder's path is always this long, whatever the system's
 * temporary folder is called: how many times the plug-in's loops over the
 * path run is coverage too, so a longer name (/tmp where /dev/shm is
 * missing, another TMPDIR) would grow another corpus from the same seed. */
const size_t FolderPathLength = 128;

/* The folder made for this process, and the settings folder in it;
 * empty until the first input. */
struct {
    std::string made;
    std::string settings;
} Folders;

/* At exit: the folders go, so that runs leave nothing behind. */
void RemoveFolders()
{
    std::error_code ignored;
    if (!Folders.made.empty())
        std::filesystem::remove_all(Folders.made, ignored);
}

/* A folder of FolderPathLength characters in the folder made: its name
 * pads the path. Ends the process with a line when there is no room. */
std::string MakeSettingsFolder(const std::string& made)
{
    std::string name = "settings";
    if (made.empty() || made.size() + 1 + name.size() > FolderPathLength) {
        fprintf(stderr, "fuzz: no settings folder of %zu characters in \"%s\": set TMPDIR to a shorter folder\n",
                FolderPathLength, made.c_str());
        exit(2);
    }
    name.append(FolderPathLength - made.size() - 1 - name.size(), '_');
    std::string folder = made + "/" + name;
    std::error_code error;
    if (!std::filesystem::create_directory(folder, error)) {
        fprintf(stderr, "fuzz: cannot make \"%s\"\n", folder.c_str());
        exit(2);
    }
    return folder;
}

/* Both folders made, once; the removal registered after the names are
 * constructed, so it runs before they are destroyed. */
bool MakeFolders()
{
    Folders.made = sim::MakeTemporaryDirectory("kestrin-fuzz-");
    atexit(RemoveFolders);
    Folders.settings = MakeSettingsFolder(Folders.made);
    return true;
}

std::string& Directory()
{
    static bool made = MakeFolders();
    (void)made;
    return Folders.settings;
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
