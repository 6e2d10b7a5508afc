/* The clock a delayed press is timed by. */
#ifndef KESTRIN_TRADE_MONOTONIC_CLOCK_H
#define KESTRIN_TRADE_MONOTONIC_CLOCK_H

#include <stdint.h>

/* Milliseconds of a clock that never goes back and does not follow changes
 * of the wall clock: GetTickCount64 on Windows, the steady clock
 * (CLOCK_MONOTONIC) elsewhere. Neither makes a system call: the game's
 * thread is not held up. */
uint64_t MonotonicMilliseconds();

#endif
