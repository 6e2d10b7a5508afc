/*
 * The "/autotrade" command: the one entry the host calls for it, which
 * picks the sub-command and runs it. Below it: the status block
 * (status_display.h) and the settings session that every change goes
 * through.
 */
#ifndef KESTRIN_COMMAND_AUTOTRADE_COMMAND_H
#define KESTRIN_COMMAND_AUTOTRADE_COMMAND_H

/* Handler of "/autotrade": shows and changes the options and edits the
 * always-trade list. Every change is written to the settings file and the
 * whole file is loaded again. Silent outside the in-game state. */
void AutoTradeCommand(void* player, char* args);

#endif
