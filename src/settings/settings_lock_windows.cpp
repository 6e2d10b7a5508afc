/*
 * The settings lock on Windows: a named mutex of the settings folder,
 * named after what the folder is, not how it is spelled. The file
 * system's identity of the folder, its file index, is the same through
 * every route to it: another drive letter (subst, a mapped drive), a
 * junction or symbolic link, a "\\?\" prefix, short names, letter case,
 * a trailing separator, and under Wine C: beside Z:. The volume's serial
 * number is left out of the name: Wine reports it after the drive letter
 * it maps the folder to, so it changes with the drive mappings. Two
 * folders that give one index (on two volumes, or on a file system
 * without file indexes) only share a lock: they wait for each other, and
 * nothing is lost.
 */
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "identity/plugin_identity.h"
#include "settings/settings_lock_platform.h"

/* The folder the lock is keyed on, as the file system tells it apart. */
struct FolderIdentity {
    DWORD indexHigh;
    DWORD indexLow;
};

static HANDLE Mutex;
static bool Held;
static FolderIdentity Identity;
/* Whether Kestrin.ini was there when Identity was taken: a file that
 * appears later may be a link to a file in another folder. */
static bool IdentifiedWithFile;
/* Set when the folder was found gone: one made again in its place is
 * another folder, with an identity of its own. */
static bool IdentityStale;

static bool IsFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/* The folder that really holds Kestrin.ini: where a link to the file
 * leads, since that folder is where the file is replaced; the folder as
 * written when there is no file (or its final name cannot be had). */
static void HoldingFolder(char* folder, size_t size, bool* withFile)
{
    *withFile = false;
    WrittenSettingsFolder(folder, size);
    HANDLE file = CreateFileA(SettingsFilePath, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    *withFile = true;
    char final[MAX_PATH * 2];
    DWORD n = GetFinalPathNameByHandleA(file, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (n == 0 || n >= sizeof final)
        return;
    char* separator = strrchr(final, '\\');
    if (!separator)
        return;
    /* A file in a drive's root: the root keeps its separator. */
    if (separator > final && separator[-1] == ':')
        separator++;
    *separator = '\0';
    snprintf(folder, size, "%s", final);
}

/* The identity of the folder, through a handle of the folder itself
 * (backup semantics open a folder; links on the way are followed). */
static bool IdentifyFolder(const char* folder, FolderIdentity* id)
{
    HANDLE handle = CreateFileA(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    if (!ok)
        return false;
    id->indexHigh = info.nFileIndexHigh;
    id->indexLow = info.nFileIndexLow;
    return true;
}

/* Takes the folder's identity and opens the mutex it names; the mutex
 * already open stays when the identity is the one it was opened for.
 * Busy when the folder is there but gives no identity or no mutex: the
 * work waits, as for another client, rather than go on unguarded. */
static FolderLockResult IdentifyAndOpen()
{
    char folder[MAX_PATH * 2];
    bool withFile;
    HoldingFolder(folder, sizeof folder, &withFile);
    FolderIdentity id;
    if (!IdentifyFolder(folder, &id)) {
        WrittenSettingsFolder(folder, sizeof folder);
        if (!IdentifyFolder(folder, &id)) {
            if (IsFolder(folder))
                return FolderLockBusy;
            IdentityStale = true;
            return FolderLockNoFolder;
        }
    }
    IdentifiedWithFile = withFile;
    IdentityStale = false;
    if (Mutex && memcmp(&id, &Identity, sizeof id) == 0)
        return FolderLockHeld;
    if (Mutex)
        CloseHandle(Mutex);
    Identity = id;
    char name[80];
    snprintf(name, sizeof name, "Local\\Kestrin-settings-folder-%08lx%08lx", (unsigned long)id.indexHigh,
             (unsigned long)id.indexLow);
    Mutex = CreateMutexA(NULL, FALSE, name);
    return Mutex ? FolderLockHeld : FolderLockBusy;
}

/* The mutex of the folder as it is now (FolderLockHeld: open, not yet
 * waited for). The identity is taken once and kept while the file is
 * there as it was, at the cost of one look a lock; it is taken again when
 * the file is not there (the folder may have been made anew), when the
 * file has appeared since (it may be a link), and after the folder was
 * found gone. */
static FolderLockResult OpenFolderMutex()
{
    if (Mutex && !IdentityStale && IdentifiedWithFile && GetFileAttributesA(SettingsFilePath) != INVALID_FILE_ATTRIBUTES)
        return FolderLockHeld;
    return IdentifyAndOpen();
}

FolderLockResult TakeFolderLock(int waitMs)
{
    FolderLockResult opened = OpenFolderMutex();
    if (opened != FolderLockHeld)
        return opened;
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
    IdentifiedWithFile = false;
    IdentityStale = false;
}
