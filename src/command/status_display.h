#ifndef KESTRIN_COMMAND_STATUS_DISPLAY_H
#define KESTRIN_COMMAND_STATUS_DISPLAY_H

/* Shows the version line, the help when asked, every option and the size
 * of the always-trade list: 10 lines, or 21 with help. Changes nothing. */
void ShowStatus(bool showHelp);

/* "\agON" or "\arOFF". */
const char* StateWord(bool set);

#endif
