/* The plug-in's name and the full name of its settings file. */
#ifndef KESTRIN_IDENTITY_PLUGIN_IDENTITY_H
#define KESTRIN_IDENTITY_PLUGIN_IDENTITY_H

#include <stddef.h>

/* Both sized as the host's own path buffers. */
enum { PathBufferSize = 260, PluginNameSize = 260 };

/* The version the plug-in shows and exports (TivVersion). */
constexpr double PluginVersion = 2.32;

extern char SettingsFilePath[PathBufferSize];
extern char PluginName[PluginNameSize];

/* Sets PluginName to the plug-in's own name, "Kestrin". */
void NamePlugin();

/* Composes SettingsFilePath from the host's settings directory as
 * "<directory>\Kestrin.ini" on Windows and "<directory>/Kestrin.ini"
 * natively. A directory whose composed name would not fit
 * (or that is not terminated within the host's array) leaves the path empty:
 * every settings access is then skipped rather than sent to a cut path. */
void ComposeSettingsPath(const char* directory, size_t directorySize);

/* The length of SettingsFilePath's folder part with its last separator
 * ('\\' or '/', either on every platform): 0 when the path names no
 * folder. */
size_t SettingsFolderLength();

#endif
