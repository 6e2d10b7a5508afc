/*
 * The settings file on Windows: the platform's private-profile functions,
 * and a change made in a copy beside the file that is then moved over it.
 */
#include "settings/settings_file.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "settings/settings_file_platform.h"
#include "settings/settings_lock.h"
#include "identity/plugin_identity.h"

void ReadKeyFromFile(const char* section, const char* key, const char* def, char* buffer, size_t size)
{
    GetPrivateProfileStringA(section, key, def, buffer, (DWORD)size, SettingsFilePath);
}

size_t ReadSectionFromFile(const char* section, char* buffer, size_t size)
{
    return GetPrivateProfileSectionA(section, buffer, (DWORD)size, SettingsFilePath);
}

/* The platform's functions keep no copy Kestrin could ask for. */
size_t ReadKeptSectionFromFile(const char* section, char* buffer, size_t size)
{
    return ReadSectionFromFile(section, buffer, size);
}

/* The platform's writes change the file in place, part by part: a change
 * is made in a copy. */
bool ChangeWritesFileItself(bool wholeNewFile)
{
    (void)wholeNewFile;
    return false;
}

static unsigned long CopySequence;

void RemoveChangeCopy(const char* copy)
{
    /* Even when it took the read-only attribute of the file. */
    SetFileAttributesA(copy, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(copy);
}

/* A name of this process's own beside the file, in the form that
 * RemoveStaleTemporaries knows, made with nothing else in its place. With
 * the file there, the copy starts as the file byte for byte (the read-only
 * attribute too, so such a file is still never written); without it, as
 * an empty file. */
bool MakeChangeCopy(bool wholeNewFile, char* copy, size_t size)
{
    bool fileThere = GetFileAttributesA(SettingsFilePath) != INVALID_FILE_ATTRIBUTES && !wholeNewFile;
    for (int attempt = 0; attempt < 100; attempt++) {
        int n = snprintf(copy, size, "%s.kestrin-%lx-%lx", SettingsFilePath,
                         (unsigned long)GetCurrentProcessId(), ++CopySequence);
        if (n < 0 || (size_t)n >= size)
            return false;
        if (fileThere) {
            if (CopyFileA(SettingsFilePath, copy, TRUE))
                return true;
        } else {
            HANDLE h = CreateFileA(copy, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
            if (h != INVALID_HANDLE_VALUE) {
                CloseHandle(h);
                return true;
            }
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            /* A copy cut short (a full disk) is this process's own. */
            RemoveChangeCopy(copy);
            return false;
        }
    }
    return false;
}

/* The copy's bytes on the disk, then the copy in the file's place in one
 * move that returns only once it is on the disk. */
bool PutChangeCopyInPlace(const char* copy)
{
    HANDLE h = CreateFileA(copy, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL flushed = FlushFileBuffers(h);
    CloseHandle(h);
    return flushed && MoveFileExA(copy, SettingsFilePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool WriteKeyInto(const char* target, const char* section, const char* key, const char* value)
{
    return WritePrivateProfileStringA(section, key, value, target) != 0;
}

bool WriteSectionInto(const char* target, const char* section, const char* keyList)
{
    return WritePrivateProfileSectionA(section, keyList, target) != 0;
}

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
        if (!IsSettingsTemporary(found.cFileName, file, &process) || ProcessRunning(process))
            continue;
        char stale[PathBufferSize + MAX_PATH];
        snprintf(stale, sizeof stale, "%.*s%s", (int)folderLength, SettingsFilePath, found.cFileName);
        SetFileAttributesA(stale, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(stale);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void SettingsRelease()
{
    ReleaseSettingsLock();
}

/* The platform's functions read the file again whenever its time has
 * changed. Asking them to drop their copy (all three names absent) is not
 * done: Wine then writes back a copy it still holds as changed, even over
 * a file that has gone. */
void SettingsForgetFile()
{
}

/* The platform's reads do not tell an unreadable file from a missing one. */
unsigned long SettingsFailedReads()
{
    return 0;
}

void LookAtSettingsFile(SettingsStamp* stamp)
{
    memset(stamp, 0, sizeof *stamp);
    if (SettingsFilePath[0] == '\0')
        return;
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
}
