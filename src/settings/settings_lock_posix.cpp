/*
 * The settings lock on POSIX systems: an advisory lock on the settings
 * folder itself, which the rename of the file does not disturb.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include "identity/plugin_identity.h"
#include "profile/ini_file_access.h"
#include "settings/settings_lock_platform.h"

static int FolderFd = -1;

static int64_t NowUs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

/* The folder that really holds the settings file: where a symbolic link
 * to Kestrin.ini leads, since the file is replaced there, or the folder as
 * written when there is no file (a link to the folder is followed by the
 * open). Its lock stays put while the file itself is replaced, and every
 * route to the folder opens the same one. */
static int OpenFolder()
{
    char native[PathBufferSize];
    IniNativePath(SettingsFilePath, native, sizeof native);
    char target[PathBufferSize];
    IniReplacementTarget(native, target, sizeof target);
    char folder[PathBufferSize];
    if (strcmp(target, native) == 0) {
        char written[PathBufferSize];
        WrittenSettingsFolder(written, sizeof written);
        IniNativePath(written, folder, sizeof folder);
    } else {
        /* The target is a full name: it holds a separator. */
        snprintf(folder, sizeof folder, "%s", target);
        char* slash = strrchr(folder, '/');
        if (slash)
            slash[slash == folder ? 1 : 0] = '\0';
    }
    return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderLockResult TakeFolderLock(int waitMs)
{
    int fd = OpenFolder();
    if (fd < 0)
        return FolderLockNoFolder;
    int64_t deadline = NowUs() + (int64_t)waitMs * 1000;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            FolderFd = fd;
            return FolderLockHeld;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || NowUs() >= deadline)
            break;
        /* Short steps: a client making change after change gives the lock
         * up only for the moment between two of them. */
        struct timespec pause = {0, 100000};
        nanosleep(&pause, NULL);
    }
    close(fd);
    return FolderLockBusy;
}

void GiveBackFolderLock()
{
    if (FolderFd >= 0) {
        flock(FolderFd, LOCK_UN);
        close(FolderFd);
    }
    FolderFd = -1;
}

void CloseFolderLock()
{
    GiveBackFolderLock();
}
