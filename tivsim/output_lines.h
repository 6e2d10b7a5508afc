/*
 * How tivsim shows an output line: the kind of event it came from, its
 * colour codes rendered for a terminal or taken out, and the simulated
 * time it happened at.
 */
#ifndef TIVSIM_OUTPUT_LINES_H
#define TIVSIM_OUTPUT_LINES_H

#include <stdint.h>

#include <string>

#include "sim_host.h"

namespace sim {

/* The first word of an output line: chat, debug, command, tell, popup or
 * trade. */
const char* KindName(EventKind kind);
/* The text with the game's colour codes (a BEL and a letter) as terminal
 * colours, or taken out; other control characters shown as \xNN. */
std::string Render(const std::string& text, bool color);
/* A trade line with its outcome coloured: green when it completed, red
 * when it was cancelled. */
std::string ColoredTrade(const std::string& line);
/* The host's clock as a time of the evening: "20:00:03.150" for 3150 ms. */
std::string ClockColumn(int64_t clockMs);

} /* namespace sim */

#endif
