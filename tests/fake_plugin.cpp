/* A module that looks like a plug-in but lacks most of the entry points. */
extern "C" __attribute__((visibility("default"))) void InitializePlugin() {}
