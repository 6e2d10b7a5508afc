/*
 * Makes a fresh folder by trying clock-derived names until the file system accepts one as new.
 */
#include "temp_directory.h"

#include <stdio.h>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace sim {

std::string MakeTemporaryDirectory(const std::string& prefix)
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return "";
    static unsigned counter;
    unsigned long long seed =
        (unsigned long long)std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; attempt++) {
        // The counter varies the value between attempts and calls, and the remainder keeps it
        // within six hex digits.
        unsigned long long tail = (seed ^ ((unsigned long long)++counter * 0x9E3779B97F4A7C15ull)) % 0xFFFFFFull;
        char name[16];
        snprintf(name, sizeof name, "%06llx", tail);
        std::filesystem::path dir = base / (prefix + name);
        // False when the name is already taken, so the loop tries another.
        if (std::filesystem::create_directory(dir, error))
            return dir.string();
    }
    return "";
}

} /* namespace sim */
