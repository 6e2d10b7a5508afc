/* A module that looks like a plug-in but lacks most of the entry points. */
#if defined(_WIN32)
extern "C" __declspec(dllexport) void InitializePlugin() {}
#else
extern "C" __attribute__((visibility("default"))) void InitializePlugin() {}
#endif
