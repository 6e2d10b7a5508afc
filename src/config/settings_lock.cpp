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

#if defined(_WIN32)

static HANDLE Mutex;

/* One name per settings file, whatever the case or slashes it is spelled
 * with: Windows names the same file either way. */
static void MutexName(char* name, size_t size)
{
    uint64_t hash = 1469598103934665603ull;
    for (const char* p = SettingsFilePath; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (c >= 'a' && c <= 'z')
            c = (unsigned char)(c - 'a' + 'A');
        if (c == '/')
            c = '\\';
        hash = (hash ^ c) * 1099511628211ull;
    }
    snprintf(name, size, "Local\\Kestrin-settings-%08lx%08lx", (unsigned long)(hash >> 32),
             (unsigned long)(hash & 0xFFFFFFFFu));
}

static void Acquire()
{
    if (!Mutex) {
        char name[64];
        MutexName(name, sizeof name);
        Mutex = CreateMutexA(NULL, FALSE, name);
    }
    if (!Mutex)
        return;
    DWORD result = WaitForSingleObject(Mutex, LockWaitMs);
    /* A client that died holding the lock hands it over abandoned: the
     * file is whole either way, since every write replaces it whole. */
    Held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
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

static int64_t NowMs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* The folder that holds the settings file: its lock stays put while the
 * file itself is replaced. */
static int OpenFolder()
{
    char folder[PathBufferSize];
    IniNativePath(SettingsFilePath, folder, sizeof folder);
    char* slash = strrchr(folder, '/');
    if (!slash)
        snprintf(folder, sizeof folder, ".");
    else if (slash == folder)
        folder[1] = '\0';
    else
        *slash = '\0';
    return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

static void Acquire()
{
    int fd = OpenFolder();
    if (fd < 0)
        return;
    int64_t deadline = NowMs() + LockWaitMs;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            FolderFd = fd;
            Held = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || NowMs() >= deadline)
            break;
        /* Short steps: a client making change after change gives the lock
         * up only for the moment between two of them. */
        struct timespec pause = {0, 100000};
        nanosleep(&pause, NULL);
    }
    close(fd);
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

void LockSettingsFile()
{
    if (Depth++ > 0)
        return;
    if (SettingsFilePath[0] != '\0')
        Acquire();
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

bool SettingsLockHeld()
{
    return Held;
}
