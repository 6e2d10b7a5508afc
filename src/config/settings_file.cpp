#include "config/settings_file.h"

#include <stdio.h>
#include <string.h>

#include "config/settings_lock.h"
#include "config/settings_session.h"
#include "plugin/plugin_identity.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <time.h>

#  include "config/ini_file_access.h"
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

/* A write made outside any settings work is an option change of the
 * command, which a LoadSettings always follows: it opens the work that the
 * load closes, so the write and the load run under one lock. Such a write
 * is not made over a file that is gone since the last load, which would
 * leave a file of that one key. */
static bool MayWrite()
{
    if (SettingsFilePath[0] == '\0')
        return false;
    if (SettingsLockDepth() == 0) {
        OpenWorkForChange();
        if (SettingsFileGone())
            return false;
    }
    return true;
}

void SettingsWriteString(const char* section, const char* key, const char* value)
{
    if (!MayWrite())
        return;
#if defined(_WIN32)
    WritePrivateProfileStringA(section, key, value, SettingsFilePath);
#else
    IniWriteString(section, key, value, SettingsFilePath);
#endif
}

void SettingsWriteSection(const char* section, const char* keyList)
{
    if (!MayWrite())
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
    ReleaseSettingsLock();
    ForgetLoadHistory();
}

void SettingsForgetFile()
{
#if !defined(_WIN32)
    IniForget();
#endif
    /* The platform's functions read the file again whenever its time has
     * changed. Asking them to drop their copy (all three names absent) is
     * not done: Wine then writes back a copy it still holds as changed,
     * even over a file that has gone. */
}

unsigned long SettingsFailedReads()
{
#if defined(_WIN32)
    return 0;
#else
    return IniFailedReads;
#endif
}

/* File times closer to the look than this may still change unseen: the
 * file clock of common file systems ticks in steps up to 2 seconds. */
static const int64_t RecentSeconds = 2;

void LookAtSettingsFile(SettingsStamp* stamp)
{
    memset(stamp, 0, sizeof *stamp);
    if (SettingsFilePath[0] == '\0')
        return;
#if defined(_WIN32)
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(SettingsFilePath, GetFileExInfoStandard, &data))
        return;
    stamp->exists = true;
    stamp->regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    stamp->size = (int64_t)(((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow);
    stamp->modified = (int64_t)(((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime);
    stamp->identity[0] = (int64_t)(((uint64_t)data.ftCreationTime.dwHighDateTime << 32) | data.ftCreationTime.dwLowDateTime);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    int64_t nowTicks = (int64_t)(((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime);
    stamp->recent = stamp->modified > nowTicks - RecentSeconds * 10000000;
#else
    /* The INI layer's own look, so both see the file under the same name. */
    char native[PathBufferSize];
    IniNativePath(SettingsFilePath, native, sizeof native);
    FileIdentity id = IniLookAtFile(native);
    if (!id.exists)
        return;
    stamp->exists = true;
    stamp->regular = id.regular;
    stamp->size = id.size;
    stamp->modified = id.modifiedSeconds * 1000000000 + id.modifiedNanoseconds;
    stamp->identity[0] = (int64_t)id.device;
    stamp->identity[1] = (int64_t)id.inode;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t nowNs = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
    stamp->recent = stamp->modified > nowNs - RecentSeconds * 1000000000;
#endif
}

bool SameSettingsStamp(const SettingsStamp* a, const SettingsStamp* b)
{
    if (!a->exists || !b->exists)
        return a->exists == b->exists;
    return !a->recent && !b->recent && a->regular == b->regular && a->size == b->size &&
           a->modified == b->modified && a->identity[0] == b->identity[0] && a->identity[1] == b->identity[1];
}
