/* The plug-in's clock on the simulated host's time: the module's import of
 * the platform's clock (GetTickCount64 on Windows, the steady clock
 * elsewhere) is pointed at the simulated clock when the host loads it, so
 * that a delay lasts as many simulated frames on every build and no test
 * waits in real time. The plug-in itself knows nothing of this. */
#ifndef TIVSIM_PLUGIN_CLOCK_H
#define TIVSIM_PLUGIN_CLOCK_H

namespace sim {

/* Points the loaded module's clock imports at the simulated clock; returns
 * how many it found (0 for a module that reads no clock). */
int RedirectPluginClock(void* handle);

} /* namespace sim */

#endif
