/*
 * The clock by which a load tells a file that has stood still from one
 * caught at a moment in the middle of a save: the system's monotonic
 * clock in real time (not the host's game time), and a pause of a
 * command's own. Used by the load only.
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_CLOCK_H
#define KESTRIN_SETTINGS_SETTINGS_CLOCK_H

#include <stdint.h>

/* Milliseconds of a clock that never goes back. */
uint64_t SettingsClockMs();

/* Waits about ms milliseconds (a command's wait; frames never call it). */
void PauseSettingsMs(int ms);

#endif
