/*
 * Opens a plug-in module with the platform's loader and gathers its exports as pointers in a
 * PluginModule. LoadPlugin leaves that struct filled only when the required exports are all there,
 * and then redirects the module's clock. UnloadPlugin closes the handle and clears the struct, so
 * pointers copied from it earlier must not be called afterwards.
 */
#include "plugin_module.h"

#include "plugin_clock.h"

#include <stdlib.h>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <limits.h>
#  include <unistd.h>
#endif

namespace sim {

namespace {

#if defined(_WIN32)
void* Symbol(void* handle, const char* name)
{
    return (void*)GetProcAddress((HMODULE)handle, name);
}
// MSVC exports a C++ global variable under a decorated name; the other build finds it by its plain
// one.
const char TivVersionName[] = "?TivVersion@@3MA";
const char ModuleFile[] = "Kestrin.dll";
#else
void* Symbol(void* handle, const char* name)
{
    return dlsym(handle, name);
}
const char TivVersionName[] = "TivVersion";
const char ModuleFile[] = "Kestrin.so";
#endif

void Close(void* handle)
{
#if defined(_WIN32)
    FreeLibrary((HMODULE)handle);
#else
    dlclose(handle);
#endif
}

} /* namespace */

bool LoadPlugin(const std::string& path, PluginModule* m, std::string* error)
{
    *m = PluginModule();
#if defined(_WIN32)
    void* handle = (void*)LoadLibraryA(path.c_str());
    if (!handle) {
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears the message it returns, so it is called once and the result kept.
        const char* why = dlerror();
        *error = "cannot load " + path + ": " + (why ? why : "unknown error");
        return false;
    }
#endif
    m->InitializePlugin = (void (*)())Symbol(handle, "InitializePlugin");
    m->ShutdownPlugin = (void (*)())Symbol(handle, "ShutdownPlugin");
    m->OnPulse = (void (*)())Symbol(handle, "OnPulse");
    m->PelVersion = (void (*)(char*))Symbol(handle, "PelVersion");
    m->TivVersion = (const float*)Symbol(handle, TivVersionName);
#if !defined(_WIN32)
    // DllMain is not among the required exports below, so it may be null after a load that
    // succeeded.
    m->DllMain = (int (*)(void*, uint32_t, void*))Symbol(handle, "DllMain");
#endif
    std::string missing;
    if (!m->InitializePlugin)
        missing += " InitializePlugin";
    if (!m->ShutdownPlugin)
        missing += " ShutdownPlugin";
    if (!m->OnPulse)
        missing += " OnPulse";
    if (!m->PelVersion)
        missing += " PelVersion";
    if (!m->TivVersion)
        missing += std::string(" ") + TivVersionName;
    if (!missing.empty()) {
        Close(handle);
        *m = PluginModule();
        *error = path + " is not a plug-in for this host: it does not export" + missing;
        return false;
    }
    m->handle = handle;
    RedirectPluginClock(handle);
    return true;
}

void UnloadPlugin(PluginModule* m)
{
    // A null handle means nothing is loaded, so a second call just clears the struct again.
    if (m->handle)
        Close(m->handle);
    *m = PluginModule();
}

std::string DefaultPluginPath()
{
    const char* set = getenv("KESTRIN_MODULE");
    if (set && *set)
        return set;
#if defined(_WIN32)
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, self, sizeof self);
    std::string dir = n ? std::string(self, n) : std::string();
    size_t slash = dir.find_last_of("\\/");
#else
    char self[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the length. A failure leaves
    // dir empty, and the bare file name is returned.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, (size_t)n) : std::string();
    size_t slash = dir.find_last_of('/');
#endif
    if (slash == std::string::npos)
        return ModuleFile;
    return dir.substr(0, slash + 1) + ModuleFile;
}

} /* namespace sim */
