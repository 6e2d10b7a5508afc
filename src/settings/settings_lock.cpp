#include "settings/settings_lock.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "identity/plugin_identity.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <errno.h>
#  include <fcntl.h>
#  include <sys/file.h>
#  include <time.h>
#  include <unistd.h>

#  include "profile/ini_file_access.h"
#endif

static int Depth;
static bool Held;
static bool FolderMissing;

/* The folder part of SettingsFilePath, as written ("." for none). */
static void SettingsFolder(char* folder, size_t size)
{
    size_t length = SettingsFolderLength();
    if (length == 0)
        snprintf(folder, size, ".");
    else /* the root keeps its separator */
        snprintf(folder, size, "%.*s", (int)(length == 1 ? 1 : length - 1), SettingsFilePath);
}

#if defined(_WIN32)

static HANDLE Mutex;

/* The folder's canonical name, as every spelling of it comes out: the full
 * path (which has "." and ".." resolved and no doubled separators),
 * backslashes only, short 8.3 names expanded, ASCII letters in one case. Made once
 * the folder is there, and kept: it depends only on the spelling, so a
 * folder removed and made again under the same name meets the same lock.
 * False when the folder is not there. */
static bool CanonicalFolder(char* canonical, size_t size)
{
    char folder[PathBufferSize];
    SettingsFolder(folder, sizeof folder);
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
        SettingsFolder(folder, sizeof folder);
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
