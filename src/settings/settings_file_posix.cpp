/*
 * The settings file on POSIX systems: Kestrin's own INI layer
 * (src/profile/), each of whose writes is already one atomic replacement
 * of the file; only a whole new file is built in a copy.
 */
#include "settings/settings_file.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "settings/settings_file_platform.h"
#include "settings/settings_lock.h"
#include "identity/plugin_identity.h"
#include "profile/ini_file_access.h"
#include "profile/ini_profile.h"

void ReadKeyFromFile(const char* section, const char* key, const char* def, char* buffer, size_t size)
{
    IniGetString(section, key, def, buffer, size, SettingsFilePath);
}

size_t ReadSectionFromFile(const char* section, char* buffer, size_t size)
{
    return IniGetSection(section, buffer, size, SettingsFilePath);
}

size_t ReadKeptSectionFromFile(const char* section, char* buffer, size_t size)
{
    return IniGetKeptSection(section, buffer, size, SettingsFilePath);
}

bool ChangeWritesFileItself(bool wholeNewFile)
{
    return !wholeNewFile;
}

/* The copy that a whole new file is built in, beside the file under a
 * name of this process's own; Kestrin's layer writes it, and it is renamed
 * over the file in the end. */
bool MakeChangeCopy(bool wholeNewFile, char* copy, size_t size)
{
    (void)wholeNewFile;
    char native[PathBufferSize];
    IniNativePath(SettingsFilePath, native, sizeof native);
    int n = snprintf(copy, size, "%s.kestrin-%lx-0", native, IniProcessId());
    if (n < 0 || (size_t)n >= size)
        return false;
    /* Only this process makes names with its own number. */
    remove(copy);
    return true;
}

bool PutChangeCopyInPlace(const char* copy)
{
    char native[PathBufferSize];
    IniNativePath(SettingsFilePath, native, sizeof native);
    FileIdentity id = IniLookAtFile(copy);
    IniForget();
    return id.exists && IniRenameOver(copy, native);
}

void RemoveChangeCopy(const char* copy)
{
    IniForget();
    remove(copy);
}

/* The layer reports nothing of its writes; the load that follows a change
 * reads back what the file holds. */
bool WriteKeyInto(const char* target, const char* section, const char* key, const char* value)
{
    IniWriteString(section, key, value, target);
    return true;
}

bool WriteSectionInto(const char* target, const char* section, const char* keyList)
{
    IniWriteSection(section, keyList, target);
    return true;
}

static void RemoveIfStale(const char* folder, const char* name, void* context)
{
    unsigned long process;
    /* This process's own number may be that of an ended client; its own
     * changes end with their temporary renamed or removed. */
    if (!IsSettingsTemporary(name, (const char*)context, &process) ||
        (process != IniProcessId() && IniProcessRunning(process)))
        return;
    char stale[2 * PathBufferSize];
    snprintf(stale, sizeof stale, "%s/%s", folder, name);
    remove(stale);
}

void RemoveStaleTemporaries()
{
    if (SettingsFilePath[0] == '\0' || SettingsLockDepth() == 0)
        return;
    char native[PathBufferSize];
    IniNativePath(SettingsFilePath, native, sizeof native);
    /* The layer makes its temporaries beside the file a link names. */
    char target[PathBufferSize];
    IniReplacementTarget(native, target, sizeof target);
    const char* names[2] = {native, target};
    for (int i = 0; i < (strcmp(native, target) == 0 ? 1 : 2); i++) {
        char folder[PathBufferSize];
        snprintf(folder, sizeof folder, "%s", names[i]);
        char* slash = strrchr(folder, '/');
        const char* file = slash ? slash + 1 : folder;
        if (!slash)
            IniForEachInFolder(".", RemoveIfStale, (void*)file);
        else {
            *slash = '\0';
            IniForEachInFolder(folder[0] ? folder : "/", RemoveIfStale, (void*)file);
        }
    }
}

void SettingsRelease()
{
    IniForget();
    ReleaseSettingsLock();
}

void SettingsForgetFile()
{
    IniForget();
}

unsigned long SettingsFailedReads()
{
    return IniFailedReads;
}

void LookAtSettingsFile(SettingsStamp* stamp)
{
    memset(stamp, 0, sizeof *stamp);
    if (SettingsFilePath[0] == '\0')
        return;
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
}
