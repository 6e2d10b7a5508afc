#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "identity/plugin_identity.h"

char SettingsFilePath[PathBufferSize];
char PluginName[PluginNameSize];

/* The one place the plug-in's name is spelled. */
static const char OwnName[] = "Kestrin";

void NamePlugin()
{
    snprintf(PluginName, sizeof PluginName, "%s", OwnName);
}

/* The path as the player's system writes one, in the chat lines that show it. */
#ifdef _WIN32
static const char PathSeparator = '\\';
#else
static const char PathSeparator = '/';
#endif

void ComposeSettingsPath(const char* directory, size_t directorySize)
{
    SettingsFilePath[0] = '\0';
    size_t length = strnlen(directory, directorySize);
    if (length == directorySize)
        return;
    int written = snprintf(SettingsFilePath, sizeof SettingsFilePath, "%s%c%s.ini", directory, PathSeparator, OwnName);
    if (written < 0 || (size_t)written >= sizeof SettingsFilePath)
        SettingsFilePath[0] = '\0';
}

size_t SettingsFolderLength()
{
    const char* slash = strrchr(SettingsFilePath, '\\');
    const char* other = strrchr(SettingsFilePath, '/');
    // The later separator wins: "C:\a/b.ini" gives 5.
    if (!slash || (other && other > slash))
        slash = other;
    return slash ? (size_t)(slash - SettingsFilePath) + 1 : 0;
}
