/*
 * Holds the help text for scenario directives and guesses which directive a mistyped word was
 * meant to be. NearestDirective lowers the word's case, measures its EditDistance to each entry of
 * DirectiveNames and returns the closest one within that entry's allowance, or an empty string.
 * The help text and the name table are separate, so a new directive has to be added to both. The
 * code keeps no state between calls.
 */
#include "directive_help.h"

#include <algorithm>
#include <vector>

namespace sim {

const char DirectiveHelp[] =
    "Directives, one a line. A name with blanks goes in double quotes; # at the start of a\n"
    "word begins a comment, except in expect and type lines, whose text is taken whole.\n"
    "  ini TEXT                  a line of Kestrin.ini to start from (before every other directive)\n"
    "  state N                   the host's game state (5, in game, to start with)\n"
    "  free N                    free inventory slots; an empty top-level slot is one too, so free\n"
    "                            is never below the last toplevel given\n"
    "  toplevel N                empty top-level slots, 0 to 10 (the others hold a bag), never more\n"
    "                            than the last free given; a bag the player gets takes one\n"
    "  stack NAME COUNT/SIZE     a partial stack already in the bags, such as \"Bone Chips\" 12/20\n"
    "  time HH:MM:SS             what the game's clock shows (it runs from 20:00:00 otherwise)\n"
    "  open TRADER               a trader opens a trade window\n"
    "  item SLOT NAME [bag N] [stack COUNT/SIZE]  the trader puts an item in slot 9 to 16\n"
    "  coin 10p 5g 3s 2c         the coin the trader offers (after open)\n"
    "  myitem SLOT NAME ...      an item on the player's own side, slot 1 to 8\n"
    "  mycoin 10p ...            coin on the player's own side\n"
    "  ready                     the trader presses Trade (Kestrin sees it on the next frame)\n"
    "  unready                   the trader takes Trade back\n"
    "  close                     the trader closes the window; a trade that completed or was\n"
    "                            cancelled has closed it already, and close is then a mistake\n"
    "  frame [N]                 N frames pass (1 if no N)\n"
    "  wait SECONDS              frames pass for that long, such as 2.5\n"
    "  type /LINE                the player types the rest of the line as it stands, such as\n"
    "                            /autotrade list (# and quotes included)\n"
    "  value ${EXPR} TEXT        the data expression EXPR reads TEXT from now on\n"
    "  settings                  shows Kestrin.ini as it is now\n"
    "  expect KIND TEXT          with --expect, the next output line; KIND is the first word it shows:\n"
    "                            chat, command, tell, popup, trade, file or debug (debug lines are\n"
    "                            compared only in a scenario that expects one)\n"
    "  expect ...                with --expect, passes over output lines up to the one the next\n"
    "                            expect line names (or to the end of the directive's output), and\n"
    "                            from there over every option line no expect line names (a status\n"
    "                            line 'Status KEY is Currently: ...', a line of [Settings])\n"
    "A completed trade's line says what the trader gave (items or 'no items', then coin or\n"
    "'no coin'), what the player gave if anything, and the free slots left.\n";

namespace {

// The order decides ties, because NearestDirective replaces its choice only for a strictly smaller
// distance: "framex" is one step from both "frame" and "frames", and "frame" wins by coming first.
// "frames" is matched here though the help shows only "frame [N]".
const char* const DirectiveNames[] = {"ini",  "state",  "free",   "toplevel", "stack", "time",  "open",
                                      "item", "coin",   "myitem", "mycoin",   "ready", "unready", "close",
                                      "frame", "frames", "wait",  "type",     "value", "settings", "expect"};

/* Letters to change, add, drop or swap (two side by side) to make a into b. */
size_t EditDistance(const std::string& a, const std::string& b)
{
    // d[i][j] is the cost of making the first i letters of a into the first j letters of b; the
    // extra row and column stand for the empty beginnings.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Making i letters into nothing takes i drops, and the loop after it makes nothing into j
    // letters with j additions.
    for (size_t i = 0; i <= a.size(); i++)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); j++)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); i++)
        for (size_t j = 1; j <= b.size(); j++) {
            size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three ways to reach this cell: drop a letter of a, add a letter of b, or change
            // one into the other, which is free when they are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two neighbouring letters in swapped order cost one step, not two changes: "tiem" is
            // 1 away from "time". The tests on i and j keep the indexes two back inside the table
            // and the strings.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Changes A to Z only and leaves other bytes alone, so the result doesn't depend on the locale.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

} /* namespace */

std::string NearestDirective(const std::string& word)
{
    /* Longer words bear two slips, short ones one; a word of more than 16
     * letters is no slip for any directive. */
    if (word.empty() || word.size() > 16)
        return "";
    // The names in the table are in lower case, so a word wrong only in its case, such as "Ready",
    // has distance 0 and gives "ready".
    std::string typed = Lower(word);
    std::string best;
    // One more than the largest allowance, so that the first candidate within its allowance is
    // taken.
    size_t bestDistance = 3;
    for (const char* name : DirectiveNames) {
        std::string candidate = name;
        // The allowance follows the candidate's length, not the typed word's: "stat" may reach
        // "state" or "stack" with two slips, but "time" with one only.
        size_t allowed = candidate.size() <= 4 ? 1 : 2;
        size_t distance = EditDistance(typed, candidate);
        // Both tests are needed: the first rejects names too far away, the second keeps the
        // nearest so far. For "stat", "state" at 1 is kept and "stack" at 2 doesn't replace it.
        if (distance <= allowed && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

} /* namespace sim */
