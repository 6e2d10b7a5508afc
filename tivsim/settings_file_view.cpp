/*
 * Tells whether a path is fit to read and splits the settings file into lines; SettingsFileLines
 * makes no file-type check itself, so RegularOrAbsent has to be asked first.
 */
#include "settings_file_view.h"

#include <sys/stat.h>

#include <fstream>

namespace sim {

bool RegularOrAbsent(const std::string& path)
{
    struct stat st;
    // A failed stat counts as absent, whatever its cause.
    return stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

bool SettingsFileLines(const std::string& path, std::vector<std::string>* lines)
{
    lines->clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines->push_back(line);
    }
    return true;
}

} /* namespace sim */
