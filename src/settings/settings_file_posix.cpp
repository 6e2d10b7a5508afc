/*
 * The settings file on POSIX systems: Kestrin's own INI layer
 * (src/profile/), each of whose writes is already one atomic replacement
 * of the file; only a whole new file is built in a copy.
 */
#include "settings/settings_file.h"

#include <stdio.h>
#include <stdlib.h>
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

/* SettingsFilePath as the file system names it, kept with the path it was
 * made from: a frame's look uses it as it is, and a path that is no longer
 * the one it was made from (set again, or another one) is converted anew
 * before any use. */
static char KeptNativeFrom[PathBufferSize];
static char KeptNative[PathBufferSize];

static const char* NativeSettingsPath()
{
    if (strcmp(KeptNativeFrom, SettingsFilePath) != 0) {
        IniNativePath(SettingsFilePath, KeptNative, sizeof KeptNative);
        memcpy(KeptNativeFrom, SettingsFilePath, sizeof KeptNativeFrom);
    }
    return KeptNative;
}

/* The file a change replaces: the target of a link, so that the link
 * stays one. */
static void ReplacedFile(char* target, size_t size)
{
    IniReplacementTarget(NativeSettingsPath(), target, size);
}

/* The copy that a whole new file is built in, beside the file it replaces
 * under a name of this process's own; Kestrin's layer writes it, and it
 * is renamed over that file in the end. */
bool MakeChangeCopy(bool wholeNewFile, char* copy, size_t size)
{
    (void)wholeNewFile;
    char target[PathBufferSize];
    ReplacedFile(target, sizeof target);
    int n = snprintf(copy, size, "%s.kestrin-%lx-0", target, IniProcessId());
    if (n < 0 || (size_t)n >= size)
        return false;
    /* Only this process makes names with its own number. */
    remove(copy);
    return true;
}

/* The copy's bytes written over a file that other names share (hard
 * links), which a rename would leave on the old file. */
static bool CopyIntoFile(const char* copy, const char* target)
{
    FileIdentity id = IniLookAtFile(copy);
    int fd = id.exists && id.regular ? IniOpenForReading(copy, &id) : -1;
    if (fd < 0)
        return false;
    size_t capacity = (size_t)id.size + 1, length = 0, got = 0;
    char* text = (char*)malloc(capacity);
    bool ok = text != NULL;
    while (ok && IniReadSome(fd, text + length, capacity - length, &got) && got > 0) {
        length += got;
        ok = length < capacity;
    }
    IniCloseReading(fd);
    ok = ok && length == (size_t)id.size && IniWriteInPlace(target, text, length);
    free(text);
    return ok;
}

bool PutChangeCopyInPlace(const char* copy)
{
    char target[PathBufferSize];
    ReplacedFile(target, sizeof target);
    FileIdentity id = IniLookAtFile(copy);
    IniForget();
    if (!id.exists)
        return false;
    FileIdentity old = IniLookAtFile(target);
    if (old.exists && old.links > 1) {
        bool ok = CopyIntoFile(copy, target);
        remove(copy);
        return ok;
    }
    return IniRenameOver(copy, target);
}

void RemoveChangeCopy(const char* copy)
{
    IniForget();
    remove(copy);
}

/* The layer's counters tell a write that could not be made: a whole new
 * file with a key missing is never put in the file's place. */
static unsigned long WriteFailures()
{
    return IniFailedWrites + IniFailedReads;
}

bool WriteKeyInto(const char* target, const char* section, const char* key, const char* value)
{
    unsigned long before = WriteFailures();
    IniWriteString(section, key, value, target);
    return WriteFailures() == before;
}

bool WriteSectionInto(const char* target, const char* section, const char* keyList)
{
    unsigned long before = WriteFailures();
    IniWriteSection(section, keyList, target);
    return WriteFailures() == before;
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
    const char* native = NativeSettingsPath();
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
    IniRelease();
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

/* The content stamp of the file read whole; false when it could not be
 * (or it changed size meanwhile). */
static bool StampContent(const char* native, SettingsStamp* stamp)
{
    FileIdentity id;
    memset(&id, 0, sizeof id);
    int fd = IniOpenForReading(native, &id);
    if (fd < 0)
        return false;
    char part[ContentStampPart];
    uint64_t hash = ContentStampStart;
    int64_t total = 0;
    size_t got = 0;
    bool ok;
    while ((ok = IniReadSome(fd, part, sizeof part, &got)) && got > 0) {
        hash = FoldIntoContentStamp(hash, part, got);
        total += (int64_t)got;
    }
    IniCloseReading(fd);
    if (!ok || total != stamp->size || id.size != stamp->size)
        return false;
    stamp->content = hash;
    return true;
}

void LookAtSettingsFile(SettingsStamp* stamp)
{
    memset(stamp, 0, sizeof *stamp);
    if (SettingsFilePath[0] == '\0')
        return;
    /* The INI layer's own look, so both see the file under the same name. */
    const char* native = NativeSettingsPath();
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
    if (stamp->modified > nowNs && stamp->regular)
        stamp->hashed = StampContent(native, stamp);
}
