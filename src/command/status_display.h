/*
 * What "/autotrade" and "/autotrade help" show: the version, the help, the
 * options as memory holds them and the size of the list. Reads memory only.
 */
#ifndef KESTRIN_COMMAND_STATUS_DISPLAY_H
#define KESTRIN_COMMAND_STATUS_DISPLAY_H

#include <stddef.h>

#include "settings/option_table.h"

/* Shows the version line, the help when asked, every option in the option
 * table's order and the size of the always-trade list. Changes nothing. */
void ShowStatus(bool showHelp);

/* "\agON" or "\arOFF". */
const char* StateWord(bool set);

/* The option as memory holds it, as its status line shows it: a flag's
 * state word, a number in its own form. Always terminated. */
void ShowOption(const OptionRow* option, char* out, size_t size);

#endif
