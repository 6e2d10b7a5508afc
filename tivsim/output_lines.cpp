/*
 * Turns simulated events into the parts of a printed line: a kind word, the event's text, a
 * coloured trade outcome and a clock column. The functions share no state, and just Render leans
 * on another, asking AnsiFor for the escape sequence of a colour letter, so a caller may combine
 * them in whatever order it prints.
 */
#include "output_lines.h"

#include <stdio.h>
#include <string.h>

namespace sim {

namespace {

/* The terminal colour of a game colour letter. */
const char* AnsiFor(char letter)
{
    switch (letter) {
    case 'g': return "\033[32m";
    case 'r': return "\033[31m";
    /* White is the terminal's own text colour; yellow, cyan and orange are
     * dark enough to read on a light background too. */
    case 'y': return "\033[38;5;136m";
    case 'w': return "\033[39m";
    case 't': return "\033[38;5;30m";
    case 'm': return "\033[35m";
    case 'o': return "\033[38;5;166m";
    default: return "\033[0m";
    }
}

} /* namespace */

const char* KindName(EventKind kind)
{
    switch (kind) {
    case EventKind::Chat:
    case EventKind::ChatColor:
        return "chat";
    case EventKind::Debug:
        return "debug";
    case EventKind::Command:
        return "command";
    case EventKind::Tell:
        return "tell";
    case EventKind::Popup:
        return "popup";
    case EventKind::Trade:
        return "trade";
    }
    return "?";
}

std::string Render(const std::string& text, bool color)
{
    std::string out;
    bool colored = false;
    for (size_t i = 0; i < text.size(); i++) {
        // A BEL takes the next character with it, so the letter is dropped even without colour.
        // One that ends the text has no letter and falls through to be shown as \x07.
        if (text[i] == '\a' && i + 1 < text.size()) {
            if (color) {
                out += AnsiFor(text[i + 1]);
                colored = true;
            }
            i++;
            continue;
        }
        // Unsigned, or UTF-8 bytes from 0x80 up could compare as negative and be escaped.
        unsigned char c = (unsigned char)text[i];
        if (c < 0x20 && c != '\t') {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += text[i];
        }
    }
    if (colored)
        out += "\033[0m";
    return out;
}

std::string ColoredTrade(const std::string& line)
{
    static const struct {
        const char* word;
        const char* color;
    } outcomes[] = {{" completed", "\033[32m"}, {" cancelled", "\033[31m"}};
    size_t best = std::string::npos;
    int which = 0;
    for (int i = 0; i < 2; i++) {
        size_t at = line.find(outcomes[i].word);
        // npos is the largest size_t, so the first hit beats it and the earlier of two outcomes
        // wins.
        if (at < best) {
            best = at;
            which = i;
        }
    }
    if (best == std::string::npos)
        return line;
    size_t start = best + 1, length = strlen(outcomes[which].word) - 1;
    return line.substr(0, start) + outcomes[which].color + line.substr(start, length) + "\033[0m" +
           line.substr(start + length);
}

std::string ClockColumn(int64_t clockMs)
{
    /* Evenings start at 20:00, as the model's ${Time} does. */
    int64_t ms = clockMs + 20LL * 3600 * 1000;
    char text[24];
    // The hour wraps at 24: four hours in, ms is 86400000, which gives 24 % 24 and so
    // 00:00:00.000.
    snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", (int)(ms / 3600000 % 24), (int)(ms / 60000 % 60),
             (int)(ms / 1000 % 60), (int)(ms % 1000));
    return text;
}

} /* namespace sim */
