#include "scenario.h"

namespace sim {

const char DirectiveHelp[] =
    "Directives, one a line. A name with blanks goes in double quotes; # at the start of a\n"
    "word begins a comment, except in expect lines, whose text is taken whole.\n"
    "  ini TEXT                  a line of Kestrin.ini to start from (before every other directive)\n"
    "  state N                   the host's game state (5, in game, to start with)\n"
    "  free N                    free inventory slots\n"
    "  toplevel N                empty top-level slots, 0 to 10 (the others hold a bag)\n"
    "  stack NAME COUNT/SIZE     a partial stack already in the bags, such as \"Bone Chips\" 12/20\n"
    "  time HH:MM:SS             what the game's clock shows (it runs from 20:00:00 otherwise)\n"
    "  open TRADER               a trader opens a trade window\n"
    "  item SLOT NAME [bag N] [stack COUNT/SIZE]  the trader puts an item in slot 9 to 16\n"
    "  coin 10p 5g 3s 2c         the coin the trader offers (after open)\n"
    "  myitem SLOT NAME ...      an item on the player's own side, slot 1 to 8\n"
    "  mycoin 10p ...            coin on the player's own side\n"
    "  ready                     the trader presses Trade (Kestrin sees it on the next frame)\n"
    "  unready                   the trader takes Trade back\n"
    "  close                     the trader closes the window\n"
    "  frame [N]                 N frames pass (1 if no N)\n"
    "  wait SECONDS              frames pass for that long, such as 2.5\n"
    "  type /LINE                the player types a command line, such as /autotrade list\n"
    "  value ${EXPR} TEXT        the data expression EXPR reads TEXT from now on\n"
    "  settings                  shows Kestrin.ini as it is now\n"
    "  expect KIND TEXT          with --expect, the next output line; KIND is the first word it shows:\n"
    "                            chat, command, tell, popup, trade, file or debug (debug lines are\n"
    "                            compared only in a scenario that expects one)\n"
    "  expect ...                with --expect, passes over output lines up to the one the next\n"
    "                            expect line names (or to the end of the directive's output)\n";

} /* namespace sim */
