/* Loading a plug-in module the way the host does, and calling into it. */
#ifndef TIVSIM_PLUGIN_MODULE_H
#define TIVSIM_PLUGIN_MODULE_H

#include <stdint.h>

#include <string>

namespace sim {

struct PluginModule {
    void* handle = nullptr;
    void (*InitializePlugin)() = nullptr;
    void (*ShutdownPlugin)() = nullptr;
    void (*OnPulse)() = nullptr;
    void (*PelVersion)(char*) = nullptr;
    const float* TivVersion = nullptr;
    /* Only where the platform's loader does not call it itself. */
    int (*DllMain)(void*, uint32_t, void*) = nullptr;
};

/* Loads the module at path (its attach step runs), finds every export and
 * points its clock at the simulated one (plugin_clock.h). On failure
 * nothing stays loaded and error names the problem. */
bool LoadPlugin(const std::string& path, PluginModule* module, std::string* error);
/* Unloads the module (its detach step runs). */
void UnloadPlugin(PluginModule* module);

/* The default module: Kestrin.so (Kestrin.dll on Windows) beside the
 * running program, or KESTRIN_MODULE when set. */
std::string DefaultPluginPath();

} /* namespace sim */

#endif
