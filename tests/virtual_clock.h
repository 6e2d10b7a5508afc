/*
 * A clock the test drives, for timing that must not depend on how fast the
 * machine runs the code. While a VirtualClock lives, every sleep of the
 * process (the plug-in's included) returns at once and moves the clock by
 * what it asked for, the monotonic clocks read that clock, and the wall
 * clock can be pinned. Outside its life every call goes to the system.
 * POSIX only: the calls are taken in place of the C library's.
 */
#ifndef KESTRIN_TESTS_VIRTUAL_CLOCK_H
#define KESTRIN_TESTS_VIRTUAL_CLOCK_H

#include <stdint.h>

#include <functional>

namespace test {

class VirtualClock {
public:
    VirtualClock();
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    /* Nanoseconds the monotonic clock has moved since the start: every
     * sleep, and a tenth of a microsecond for each reading, so that a loop
     * that only reads the clock still comes to its end. */
    int64_t Elapsed() const;

    /* Called during each sleep, with the clock as it was when the sleep
     * began and as it is when it ends: what happens at a moment between
     * the two happens while the sleeper sleeps. */
    void DuringSleep(std::function<void(int64_t from, int64_t to)> action);

    /* From now on the wall clock reads unixSeconds (and nanoseconds), moved
     * by the same sleeps and readings. */
    void PinWallClock(int64_t unixSeconds, long nanoseconds);
};

} /* namespace test */

#endif
