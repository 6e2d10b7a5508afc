/*
 * Another client in the middle of its settings work, for as long as a test
 * needs: takes the settings lock of a folder exactly as Kestrin takes it
 * (the same code), says so, optionally changes the file while it holds the
 * lock, and holds it until the test's other clients say they are done.
 *
 *   settings_lock_holder SETTINGS_DIR START_MARK HELD_MARK RELEASED_MARK APPEND WAIT_MARK...
 *
 * Once START_MARK exists the lock is taken, and HELD_MARK made when it is
 * held; APPEND (unless "-") is added to the end of Kestrin.ini as one line
 * while it is held; the lock is given back once every WAIT_MARK exists
 * (each mark waited for at most 120 s), and then RELEASED_MARK is made.
 * Exit status: 0 held and released, 2 bad use, 3 the lock could not be
 * had, 4 a wait ran out, 5 the file was changed by someone else while the
 * lock was held.
 */
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "settings/settings_lock.h"
#include "identity/plugin_identity.h"

namespace {

bool Exists(const std::string& path)
{
    std::ifstream probe(path);
    return probe.good();
}

bool Await(const char* mark)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!Exists(mark)) {
        if (std::chrono::steady_clock::now() > deadline) {
            fprintf(stderr, "settings_lock_holder: gave up waiting for %s\n", mark);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} /* namespace */

int main(int argc, char** argv)
{
    if (argc < 6) {
        fprintf(stderr, "usage: settings_lock_holder SETTINGS_DIR START_MARK HELD_MARK RELEASED_MARK APPEND WAIT_MARK...\n");
        return 2;
    }
    ComposeSettingsPath(argv[1], strlen(argv[1]) + 1);
    if (!Await(argv[2]))
        return 4;
    if (!LockSettingsFile(60000)) {
        fprintf(stderr, "settings_lock_holder: no lock on %s\n", SettingsFilePath);
        return 3;
    }
    std::string ini = std::string(argv[1]) + "/Kestrin.ini";
    if (strcmp(argv[5], "-") != 0)
        std::ofstream(ini, std::ios::binary | std::ios::app) << argv[5] << "\r\n";
    std::string held = Contents(ini);
    std::ofstream(argv[3]).put('\n');
    for (int i = 6; i < argc; i++)
        if (!Await(argv[i]))
            return 4;
    bool untouched = Contents(ini) == held;
    UnlockSettingsFile();
    std::ofstream(argv[4]).put('\n');
    return untouched ? 0 : 5;
}
