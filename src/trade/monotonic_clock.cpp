#include "trade/monotonic_clock.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <chrono>
#endif

uint64_t MonotonicMilliseconds()
{
#if defined(_WIN32)
    return (uint64_t)GetTickCount64();
#else
    /* Apart from the clock_gettime that the settings lock waits by: a test
     * host can run trades on simulated time while the lock keeps real time. */
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
#endif
}
