/*
 * The settings lock on Windows: a named mutex of the settings folder,
 * which every client on the machine opens under the same name.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "identity/plugin_identity.h"
#include "settings/settings_lock_platform.h"

static HANDLE Mutex;
static bool Held;

/* The folder's canonical name, as every spelling of it comes out: the full
 * path (which has "." and ".." resolved and no doubled separators),
 * backslashes only, short 8.3 names expanded, ASCII letters in one case. Made once
 * the folder is there, and kept: it depends only on the spelling, so a
 * folder removed and made again under the same name meets the same lock.
 * False when the folder is not there. */
static bool CanonicalFolder(char* canonical, size_t size)
{
    char folder[PathBufferSize];
    WrittenSettingsFolder(folder, sizeof folder);
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(folder, sizeof full, full, NULL);
    if (n == 0 || n >= sizeof full)
        return false;
    /* Only a short name holds a '~'; expanding asks the file system about
     * every part of the path, which is slow under Wine. */
    char longName[MAX_PATH * 2];
    if (strchr(full, '~'))
        n = GetLongPathNameA(full, longName, sizeof longName);
    else
        n = (DWORD)snprintf(longName, sizeof longName, "%s", full);
    if (n == 0 || n >= sizeof longName)
        return false;
    size_t used = 0;
    for (const char* p = longName; *p && used + 1 < size; p++) {
        char c = *p == '/' ? '\\' : *p;
        canonical[used++] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    while (used > 3 && canonical[used - 1] == '\\')
        used--;
    canonical[used] = '\0';
    return true;
}

/* The mutex of the folder, named by a hash of its canonical name. */
static bool OpenFolderMutex()
{
    if (Mutex) {
        DWORD attributes = GetFileAttributesA(SettingsFilePath);
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return true;
        /* No file: ask whether the folder itself is still there. */
        char folder[PathBufferSize];
        WrittenSettingsFolder(folder, sizeof folder);
        attributes = GetFileAttributesA(folder);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    char canonical[MAX_PATH * 2];
    if (!CanonicalFolder(canonical, sizeof canonical))
        return false;
    uint64_t hash = 1469598103934665603ull;
    for (const char* p = canonical; *p; p++)
        hash = (hash ^ (unsigned char)*p) * 1099511628211ull;
    char name[64];
    snprintf(name, sizeof name, "Local\\Kestrin-settings-%08lx%08lx", (unsigned long)(hash >> 32),
             (unsigned long)(hash & 0xFFFFFFFFu));
    Mutex = CreateMutexA(NULL, FALSE, name);
    return Mutex != NULL;
}

FolderLockResult TakeFolderLock(int waitMs)
{
    if (!OpenFolderMutex())
        return FolderLockNoFolder;
    DWORD result = WaitForSingleObject(Mutex, (DWORD)waitMs);
    /* A client that died holding the lock hands it over abandoned: the
     * file is whole either way, since every change replaces it whole. */
    Held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return Held ? FolderLockHeld : FolderLockBusy;
}

void GiveBackFolderLock()
{
    if (Held)
        ReleaseMutex(Mutex);
    Held = false;
}

void CloseFolderLock()
{
    GiveBackFolderLock();
    if (Mutex)
        CloseHandle(Mutex);
    Mutex = NULL;
}
