/*
 * Points a module's import of the platform clock at a function that gives the simulated host's
 * time, read anew through ReadPluginClock at each call.
 */
#include "plugin_clock.h"

#include "import_redirect.h"
#include "sim_host.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <chrono>
#endif

namespace sim {

namespace {

#if defined(_WIN32)

ULONGLONG WINAPI SimulatedTickCount()
{
    return (ULONGLONG)ReadPluginClock();
}

#else

std::chrono::steady_clock::time_point SimulatedSteadyNow()
{
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ReadPluginClock()));
}

#endif

} /* namespace */

int RedirectPluginClock(void* handle)
{
#if defined(_WIN32)
    return RedirectImport(handle, "GetTickCount64", (void*)SimulatedTickCount);
#else
    // The import is looked up by its mangled name, as libstdc++ exports it.
    return RedirectImport(handle, "_ZNSt6chrono3_V212steady_clock3nowEv", (void*)SimulatedSteadyNow);
#endif
}

} /* namespace sim */
