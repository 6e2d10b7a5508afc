#include "config/settings_lock.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "plugin/plugin_identity.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <errno.h>
#  include <fcntl.h>
#  include <sys/file.h>
#  include <time.h>
#  include <unistd.h>

#  include "config/ini_file_access.h"
#endif

static int Depth;
static bool Held;
static bool FolderMissing;

/* The folder part of SettingsFilePath, as written ("." for none). */
static void SettingsFolder(char* folder, size_t size)
{
    snprintf(folder, size, "%s", SettingsFilePath);
    char* slash = strrchr(folder, '\\');
    char* other = strrchr(folder, '/');
    if (!slash || (other && other > slash))
        slash = other;
    if (!slash)
        snprintf(folder, size, ".");
    else if (slash == folder)
        folder[1] = '\0';
    else
        *slash = '\0';
}

#if defined(_WIN32)

static HANDLE Mutex;
static char MutexNameInUse[64];

/* The folder's own identity, its volume and file id, whatever spelling
 * reaches it: an 8.3 name, another letter case, "." or "..", doubled or
 * forward slashes all open the same folder. False when it cannot be
 * opened. */
static bool MutexName(char* name, size_t size)
{
    char folder[PathBufferSize];
    SettingsFolder(folder, sizeof folder);
    HANDLE handle = CreateFileA(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    BOOL known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    snprintf(name, size, "Local\\Kestrin-settings-%08lx-%08lx%08lx", (unsigned long)info.dwVolumeSerialNumber,
             (unsigned long)info.nFileIndexHigh, (unsigned long)info.nFileIndexLow);
    return true;
}

/* The mutex of the folder as it is now: a folder removed and made again
 * is another folder. */
static bool OpenFolderMutex()
{
    char name[64];
    if (!MutexName(name, sizeof name))
        return false;
    if (Mutex && strcmp(name, MutexNameInUse) == 0)
        return true;
    if (Mutex)
        CloseHandle(Mutex);
    Mutex = CreateMutexA(NULL, FALSE, name);
    snprintf(MutexNameInUse, sizeof MutexNameInUse, "%s", Mutex ? name : "");
    return Mutex != NULL;
}

static bool Acquire(int waitMs)
{
    if (!OpenFolderMutex()) {
        FolderMissing = true;
        return false;
    }
    DWORD result = WaitForSingleObject(Mutex, (DWORD)waitMs);
    /* A client that died holding the lock hands it over abandoned: the
     * file is whole either way, since every change replaces it whole. */
    Held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return Held;
}

static void Release()
{
    if (Held)
        ReleaseMutex(Mutex);
    Held = false;
}

void ReleaseSettingsLock()
{
    Release();
    Depth = 0;
    if (Mutex)
        CloseHandle(Mutex);
    Mutex = NULL;
    MutexNameInUse[0] = '\0';
}

#else

static int FolderFd = -1;

static int64_t NowUs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

/* The folder that holds the settings file: its lock stays put while the
 * file itself is replaced, and every spelling of the folder opens the
 * same one. */
static int OpenFolder()
{
    char written[PathBufferSize];
    SettingsFolder(written, sizeof written);
    char folder[PathBufferSize];
    IniNativePath(written, folder, sizeof folder);
    return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

static bool Acquire(int waitMs)
{
    int fd = OpenFolder();
    if (fd < 0) {
        FolderMissing = true;
        return false;
    }
    int64_t deadline = NowUs() + (int64_t)waitMs * 1000;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            FolderFd = fd;
            Held = true;
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || NowUs() >= deadline)
            break;
        /* Short steps: a client making change after change gives the lock
         * up only for the moment between two of them. */
        struct timespec pause = {0, 100000};
        nanosleep(&pause, NULL);
    }
    close(fd);
    return false;
}

static void Release()
{
    if (FolderFd >= 0) {
        flock(FolderFd, LOCK_UN);
        close(FolderFd);
    }
    FolderFd = -1;
    Held = false;
}

void ReleaseSettingsLock()
{
    Release();
    Depth = 0;
}

#endif

bool LockSettingsFile(int waitMs)
{
    if (Depth > 0) {
        Depth++;
        return true;
    }
    FolderMissing = false;
    /* Without a settings path nothing is read or written at all. */
    if (SettingsFilePath[0] != '\0' && !Acquire(waitMs))
        return false;
    Depth = 1;
    return true;
}

void UnlockSettingsFile()
{
    if (Depth == 0)
        return;
    if (--Depth == 0)
        Release();
}

int SettingsLockDepth()
{
    return Depth;
}

bool SettingsFolderMissing()
{
    return FolderMissing;
}
