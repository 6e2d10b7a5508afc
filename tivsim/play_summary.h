/*
 * The summary at the end of a played scenario: the trades decided and how
 * they ended, what the player gave away, and the settings file as left.
 */
#ifndef TIVSIM_PLAY_SUMMARY_H
#define TIVSIM_PLAY_SUMMARY_H

#include <stdio.h>

#include <string>

namespace sim {

/* Prints the summary of every event recorded since the last Reset; the
 * settings file is read from settingsPath. */
void PrintSummary(FILE* out, const std::string& settingsPath);

} /* namespace sim */

#endif
