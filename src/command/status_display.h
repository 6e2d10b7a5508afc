/*
 * What "/autotrade" and "/autotrade help" show: the version, the help, the
 * options as memory holds them and the size of the list. Reads memory only.
 */
#ifndef KESTRIN_COMMAND_STATUS_DISPLAY_H
#define KESTRIN_COMMAND_STATUS_DISPLAY_H

/* Shows the version line, the help when asked, every option (the flags in
 * the option table's order, then the delay) and the size of the
 * always-trade list. Changes nothing. */
void ShowStatus(bool showHelp);

/* "\agON" or "\arOFF". */
const char* StateWord(bool set);

#endif
