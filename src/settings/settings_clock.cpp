#include "settings/settings_clock.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <time.h>
#endif

#if defined(_WIN32)

/* The performance counter, not the tick count: it runs in real time
 * wherever the host's own clock is made to run otherwise. */
uint64_t SettingsClockMs()
{
    LARGE_INTEGER now, rate;
    if (!QueryPerformanceCounter(&now) || !QueryPerformanceFrequency(&rate) || rate.QuadPart <= 0)
        return 0;
    return (uint64_t)(now.QuadPart / (rate.QuadPart / 1000 > 0 ? rate.QuadPart / 1000 : 1));
}

void PauseSettingsMs(int ms)
{
    Sleep((DWORD)(ms > 0 ? ms : 0));
}

#else

/* The clock the settings lock waits by. */
uint64_t SettingsClockMs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000 + (uint64_t)t.tv_nsec / 1000000;
}

void PauseSettingsMs(int ms)
{
    struct timespec pause = {ms / 1000, (long)(ms % 1000) * 1000000};
    nanosleep(&pause, NULL);
}

#endif
