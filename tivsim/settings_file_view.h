/*
 * The settings file as tivsim shows it: only a regular file (or none) is
 * read, so that a FIFO or a device in its place never blocks tivsim.
 */
#ifndef TIVSIM_SETTINGS_FILE_VIEW_H
#define TIVSIM_SETTINGS_FILE_VIEW_H

#include <string>
#include <vector>

namespace sim {

/* Reading or writing a FIFO (or a device) in place of the settings file
 * would block tivsim for ever; only a regular file, or none, is touched. */
bool RegularOrAbsent(const std::string& path);
/* The file's lines without their CR; false when there is no file to read. */
bool SettingsFileLines(const std::string& path, std::vector<std::string>* lines);

} /* namespace sim */

#endif
