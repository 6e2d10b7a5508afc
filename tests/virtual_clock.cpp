/*
 * Replaces the C library's clock and sleep calls with versions that share one ClockState. While it
 * is armed, a sleep adds its length to elapsed and returns without waiting, and a reading of a
 * virtual clock adds a small step. Constructing a VirtualClock resets and arms the state, and
 * destroying it resets it again. Calls that the state does not cover go on to the next definition
 * dlsym finds.
 */
#include "virtual_clock.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

namespace {

struct ClockState {
    bool armed = false;
    int64_t monotonicBase = 0; /* what the monotonic clocks read at the start */
    int64_t elapsed = 0;
    bool wallPinned = false;
    // The wall time at elapsed 0, so that wallBase + elapsed is the current reading.
    int64_t wallBase = 0;
    std::function<void(int64_t, int64_t)> duringSleep;
};

ClockState State;

// In nanoseconds: a loop that polls for a mark 1 ms ahead needs at most 10000 readings.
const int64_t PerReading = 100;

template <typename F>
F Next(const char* name)
{
    // RTLD_NEXT skips the object this code is in; a plain lookup could find the replacement below,
    // which would then call itself without end.
    return (F)dlsym(RTLD_NEXT, name);
}

int RealClock(clockid_t id, struct timespec* ts)
{
    static auto real = Next<int (*)(clockid_t, struct timespec*)>("clock_gettime");
    return real(id, ts);
}

bool Monotonic(clockid_t id)
{
    return id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW || id == CLOCK_MONOTONIC_COARSE ||
           id == CLOCK_BOOTTIME;
}

bool Wall(clockid_t id)
{
    return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE;
}

void Split(int64_t ns, struct timespec* ts)
{
    ts->tv_sec = (time_t)(ns / 1000000000);
    ts->tv_nsec = (long)(ns % 1000000000);
}

void Sleep(int64_t ns)
{
    // An absolute deadline already past arrives here as a negative length; the clock must not run
    // backwards.
    if (ns < 0)
        ns = 0;
    int64_t from = State.elapsed;
    // Moved before the action runs, so an action that reads the clock sees the end of the sleep.
    State.elapsed += ns;
    if (State.duringSleep)
        State.duringSleep(from, State.elapsed);
}

} /* namespace */

namespace test {

VirtualClock::VirtualClock()
{
    struct timespec now;
    RealClock(CLOCK_MONOTONIC, &now);
    /* A whole millisecond ahead of the real clock: never behind a reading
     * made before, and a wait in whole milliseconds ends on its mark. */
    int64_t ms = (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000 + 1;
    State = ClockState();
    State.monotonicBase = ms * 1000000;
    State.armed = true;
}

VirtualClock::~VirtualClock()
{
    State = ClockState();
}

int64_t VirtualClock::Elapsed() const
{
    return State.elapsed;
}

void VirtualClock::DuringSleep(std::function<void(int64_t, int64_t)> action)
{
    State.duringSleep = std::move(action);
}

void VirtualClock::PinWallClock(int64_t unixSeconds, long nanoseconds)
{
    State.wallPinned = true;
    // Pinning second 10 at elapsed 300 stores 9999999700; the next reading adds 100 and shows 10 s
    // and 100 ns.
    State.wallBase = unixSeconds * 1000000000 + nanoseconds - State.elapsed;
}

} /* namespace test */

extern "C" {

int clock_gettime(clockid_t id, struct timespec* ts)
{
    if (State.armed && Monotonic(id)) {
        State.elapsed += PerReading;
        Split(State.monotonicBase + State.elapsed, ts);
        return 0;
    }
    if (State.armed && State.wallPinned && Wall(id)) {
        State.elapsed += PerReading;
        Split(State.wallBase + State.elapsed, ts);
        return 0;
    }
    // Also taken while armed, for an unpinned wall clock and for clocks such as CPU time.
    return RealClock(id, ts);
}

int nanosleep(const struct timespec* req, struct timespec* rem)
{
    if (State.armed) {
        Sleep((int64_t)req->tv_sec * 1000000000 + req->tv_nsec);
        if (rem)
            rem->tv_sec = rem->tv_nsec = 0;
        return 0;
    }
    static auto real = Next<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
    return real(req, rem);
}

int clock_nanosleep(clockid_t id, int flags, const struct timespec* req, struct timespec* rem)
{
    if (State.armed) {
        int64_t ns = (int64_t)req->tv_sec * 1000000000 + req->tv_nsec;
        if (flags & TIMER_ABSTIME) {
            struct timespec now;
            clock_gettime(id, &now);
            // The reading above has itself moved the clock: from elapsed 0, a deadline 1000000 ns
            // after the base leaves 999900 to sleep, which ends exactly on it.
            ns -= (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
        }
        Sleep(ns);
        return 0;
    }
    static auto real = Next<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
    return real(id, flags, req, rem);
}

int usleep(useconds_t microseconds)
{
    if (State.armed) {
        // Widened before multiplying: 5000000 microseconds are 5000000000 ns, too many for 32
        // bits.
        Sleep((int64_t)microseconds * 1000);
        return 0;
    }
    static auto real = Next<int (*)(useconds_t)>("usleep");
    return real(microseconds);
}

} /* extern "C" */
