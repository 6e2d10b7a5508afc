#include "config/settings_file.h"

#include <stdio.h>

#include "plugin/plugin_identity.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include "config/ini_profile.h"
#endif

void SettingsReadString(const char* section, const char* key, const char* def, char* buffer, size_t size)
{
    if (size == 0)
        return;
    buffer[0] = '\0';
    if (SettingsFilePath[0] == '\0') {
        snprintf(buffer, size, "%s", def ? def : "");
        return;
    }
#if defined(_WIN32)
    GetPrivateProfileStringA(section, key, def, buffer, (DWORD)size, SettingsFilePath);
#else
    IniGetString(section, key, def, buffer, size, SettingsFilePath);
#endif
}

static size_t EmptyList(char* buffer, size_t size)
{
    if (size > 0)
        buffer[0] = '\0';
    if (size > 1)
        buffer[1] = '\0';
    return 0;
}

size_t SettingsReadSection(const char* section, char* buffer, size_t size)
{
    if (size < 2 || SettingsFilePath[0] == '\0')
        return EmptyList(buffer, size);
#if defined(_WIN32)
    return GetPrivateProfileSectionA(section, buffer, (DWORD)size, SettingsFilePath);
#else
    return IniGetSection(section, buffer, size, SettingsFilePath);
#endif
}

size_t SettingsReadKeptSection(const char* section, char* buffer, size_t size)
{
#if defined(_WIN32)
    return SettingsReadSection(section, buffer, size);
#else
    if (size < 2 || SettingsFilePath[0] == '\0')
        return EmptyList(buffer, size);
    return IniGetKeptSection(section, buffer, size, SettingsFilePath);
#endif
}

void SettingsWriteString(const char* section, const char* key, const char* value)
{
    if (SettingsFilePath[0] == '\0')
        return;
#if defined(_WIN32)
    WritePrivateProfileStringA(section, key, value, SettingsFilePath);
#else
    IniWriteString(section, key, value, SettingsFilePath);
#endif
}

void SettingsWriteSection(const char* section, const char* keyList)
{
    if (SettingsFilePath[0] == '\0')
        return;
#if defined(_WIN32)
    WritePrivateProfileSectionA(section, keyList, SettingsFilePath);
#else
    IniWriteSection(section, keyList, SettingsFilePath);
#endif
}

void SettingsClearSection(const char* section)
{
    static const char emptyKeyList[2] = {'\0', '\0'};
    SettingsWriteSection(section, emptyKeyList);
}

void SettingsRelease()
{
#if !defined(_WIN32)
    IniForget();
#endif
}
