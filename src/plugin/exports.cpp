/*
 * The entry points the host and the system loader call. Each forwards to the
 * plug-in's frame; nothing else lives here, so the module's exported surface
 * can be read off this one file.
 */
#include <stdint.h>
#include <stdio.h>

#include "plugin/lifecycle.h"
#include "identity/plugin_identity.h"

#if defined(_WIN32)
#  include <windows.h>
#  define KESTRIN_EXPORT
#else
#  define KESTRIN_EXPORT __attribute__((visibility("default")))
#endif

enum { ProcessDetach = 0, ProcessAttach = 1 };

/* The host reads this as the plug-in's interface version. On Windows it is
 * exported under the name the platform's compiler gives a global float. */
extern KESTRIN_EXPORT float TivVersion;
float TivVersion = (float)PluginVersion;

extern "C" {

KESTRIN_EXPORT void InitializePlugin()
{
    PluginInitialize();
}

KESTRIN_EXPORT void ShutdownPlugin()
{
    PluginShutdown();
}

KESTRIN_EXPORT void OnPulse()
{
    PluginPulse();
}

/* Writes the build's date and time, "Mmm dd yyyy hh:mm:ss": always 20
 * characters and the NUL. The caller's buffer holds at least 21 bytes. */
KESTRIN_EXPORT void PelVersion(char* buffer)
{
    snprintf(buffer, 21, "%s %s", __DATE__, __TIME__);
}

static int HandleLoaderNotification(uint32_t reason)
{
    if (reason == ProcessAttach)
        PluginAttach();
    else if (reason == ProcessDetach)
        PluginDetach();
    /* Thread attach and detach change nothing. */
    return 1;
}

#if defined(_WIN32)

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)module;
    (void)reserved;
    return HandleLoaderNotification(reason);
}

#else

KESTRIN_EXPORT int DllMain(void* module, uint32_t reason, void* reserved)
{
    (void)module;
    (void)reserved;
    return HandleLoaderNotification(reason);
}

/* The dynamic loader has no DllMain: run attach at dlopen and detach at
 * dlclose, as the Windows loader would. */
__attribute__((constructor)) static void KestrinLoaded()
{
    DllMain(nullptr, ProcessAttach, nullptr);
}

__attribute__((destructor)) static void KestrinUnloaded()
{
    DllMain(nullptr, ProcessDetach, nullptr);
}

#endif

} /* extern "C" */
