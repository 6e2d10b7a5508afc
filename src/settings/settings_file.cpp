#include "settings/settings_file.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "settings/settings_lock.h"
#include "identity/plugin_identity.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <time.h>

#  include "profile/ini_file_access.h"
#  include "profile/ini_profile.h"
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

/* The change in progress: where its writes go, and how it is going. */
static struct {
    bool open;
    bool whole;  /* a whole new file, built in a copy on every platform */
    bool copied; /* the copy exists and takes the writes */
    bool failed;
    char copy[PathBufferSize + 40];
} Change;

#if defined(_WIN32)

static unsigned long CopySequence;

/* The copy gone, even when it took the read-only attribute of the file. */
static void RemoveCopy()
{
    SetFileAttributesA(Change.copy, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(Change.copy);
}

/* A name of this process's own beside the file, in the form that
 * RemoveStaleTemporaries knows, made with nothing else in its place. With
 * the file there, the copy starts as the file byte for byte (the read-only
 * attribute too, so such a file is still never written); without it, as
 * an empty file. */
static bool MakeCopy()
{
    bool fileThere = GetFileAttributesA(SettingsFilePath) != INVALID_FILE_ATTRIBUTES && !Change.whole;
    for (int attempt = 0; attempt < 100; attempt++) {
        int n = snprintf(Change.copy, sizeof Change.copy, "%s.kestrin-%lx-%lx", SettingsFilePath,
                         (unsigned long)GetCurrentProcessId(), ++CopySequence);
        if (n < 0 || (size_t)n >= sizeof Change.copy)
            return false;
        if (fileThere) {
            if (CopyFileA(SettingsFilePath, Change.copy, TRUE))
                return true;
        } else {
            HANDLE h = CreateFileA(Change.copy, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
            if (h != INVALID_HANDLE_VALUE) {
                CloseHandle(h);
                return true;
            }
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            /* A copy cut short (a full disk) is this process's own. */
            RemoveCopy();
            return false;
        }
    }
    return false;
}

/* The copy's bytes on the disk, then the copy in the file's place in one
 * move that returns only once it is on the disk. */
static bool PutCopyInPlace()
{
    HANDLE h = CreateFileA(Change.copy, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL flushed = FlushFileBuffers(h);
    CloseHandle(h);
    return flushed && MoveFileExA(Change.copy, SettingsFilePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

#else

/* The copy that a whole new file is built in, beside the file under a
 * name of this process's own; Kestrin's layer writes it, and it is renamed
 * over the file in the end. */
static bool MakeCopy()
{
    char native[PathBufferSize];
    IniNativePath(SettingsFilePath, native, sizeof native);
    int n = snprintf(Change.copy, sizeof Change.copy, "%s.kestrin-%lx-0", native, IniProcessId());
    if (n < 0 || (size_t)n >= sizeof Change.copy)
        return false;
    /* Only this process makes names with its own number. */
    remove(Change.copy);
    return true;
}

static bool PutCopyInPlace()
{
    char native[PathBufferSize];
    IniNativePath(SettingsFilePath, native, sizeof native);
    FileIdentity id = IniLookAtFile(Change.copy);
    IniForget();
    return id.exists && IniRenameOver(Change.copy, native);
}

static void RemoveCopy()
{
    IniForget();
    remove(Change.copy);
}

#endif

void BeginFileChange(bool wholeNewFile)
{
    memset(&Change, 0, sizeof Change);
    Change.open = true;
    Change.whole = wholeNewFile;
}

/* Where the next write goes: the copy, made at the first write, or
 * (natively, for a change of the file that is there) the file itself.
 * NULL when the write is not to be made. Nothing is written without the
 * settings lock. */
static const char* WriteTarget()
{
    if (!Change.open || Change.failed || SettingsFilePath[0] == '\0' || SettingsLockDepth() == 0)
        return NULL;
#if !defined(_WIN32)
    if (!Change.whole)
        return SettingsFilePath;
#endif
    if (!Change.copied) {
        if (!MakeCopy()) {
            Change.failed = true;
            return NULL;
        }
        Change.copied = true;
    }
    return Change.copy;
}

void SettingsWriteString(const char* section, const char* key, const char* value)
{
    const char* target = WriteTarget();
    if (!target)
        return;
#if defined(_WIN32)
    if (!WritePrivateProfileStringA(section, key, value, target))
        Change.failed = true;
#else
    IniWriteString(section, key, value, target);
#endif
}

void SettingsWriteSection(const char* section, const char* keyList)
{
    const char* target = WriteTarget();
    if (!target)
        return;
#if defined(_WIN32)
    if (!WritePrivateProfileSectionA(section, keyList, target))
        Change.failed = true;
#else
    IniWriteSection(section, keyList, target);
#endif
}

bool EndFileChange()
{
    bool ok = !Change.failed;
    if (Change.copied) {
        ok = ok && PutCopyInPlace();
        if (!ok)
            RemoveCopy();
    }
    Change.open = false;
    return ok;
}

/* A temporary of the form "<file>.kestrin-<process>-<number>", both in
 * hexadecimal, or a temporary of one ("<that>.kestrin-<process>-<number>":
 * the layer's own, beside a copy); *process is the number of the client
 * that made it. */
static bool TemporaryOf(const char* name, const char* file, unsigned long* process)
{
    size_t n = strlen(file);
    if (strncmp(name, file, n) != 0)
        return false;
    const char* p = name + n;
    bool first = true;
    do {
        if (strncmp(p, ".kestrin-", 9) != 0)
            return false;
        p += 9;
        unsigned long pid = 0;
        int digits = 0;
        for (; isxdigit((unsigned char)*p) && digits < 9; p++, digits++)
            pid = pid * 16 + (unsigned long)(isdigit((unsigned char)*p) ? *p - '0' : tolower((unsigned char)*p) - 'a' + 10);
        if (digits == 0 || *p++ != '-' || !isxdigit((unsigned char)*p))
            return false;
        while (isxdigit((unsigned char)*p))
            p++;
        if (first)
            *process = pid;
        first = false;
    } while (*p != '\0');
    return true;
}

#if defined(_WIN32)

/* True while the process that made a temporary may still be at work on
 * it. This process is not: its own changes end with their temporary moved
 * or removed, and its number may be that of an ended client. */
static bool ProcessRunning(unsigned long process)
{
    if (process == (unsigned long)GetCurrentProcessId())
        return false;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)process);
    if (!h)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

void RemoveStaleTemporaries()
{
    if (SettingsFilePath[0] == '\0' || SettingsLockDepth() == 0)
        return;
    char pattern[PathBufferSize + 16];
    snprintf(pattern, sizeof pattern, "%s.kestrin-*", SettingsFilePath);
    size_t folderLength = SettingsFolderLength();
    const char* file = SettingsFilePath + folderLength;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        unsigned long process;
        if (!TemporaryOf(found.cFileName, file, &process) || ProcessRunning(process))
            continue;
        char stale[PathBufferSize + MAX_PATH];
        snprintf(stale, sizeof stale, "%.*s%s", (int)folderLength, SettingsFilePath, found.cFileName);
        SetFileAttributesA(stale, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(stale);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

#else

static void RemoveIfStale(const char* folder, const char* name, void* context)
{
    unsigned long process;
    /* This process's own number may be that of an ended client; its own
     * changes end with their temporary renamed or removed. */
    if (!TemporaryOf(name, (const char*)context, &process) ||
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

#endif

void SettingsRelease()
{
#if !defined(_WIN32)
    IniForget();
#endif
    ReleaseSettingsLock();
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
