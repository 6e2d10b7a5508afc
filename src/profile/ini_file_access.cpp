/*
 * The INI layer's file-system calls on POSIX systems: the ones Kestrin.so
 * reads and writes its settings file with.
 */
#include "profile/ini_file_access.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* A path written for Windows (the host's own form) names the same file
 * here: its backslashes become slashes. */
void IniNativePath(const char* path, char* native, size_t size)
{
    size_t n = strnlen(path, size - 1);
    memcpy(native, path, n);
    native[n] = '\0';
    for (size_t i = 0; i < n; i++)
        if (native[i] == '\\')
            native[i] = '/';
}

/* The identity to the nanosecond, with device and inode, so that a file
 * rewritten within one second, or replaced by one of the same size, is not
 * taken for the one already parsed. */
FileIdentity IniLookAtFile(const char* native)
{
    FileIdentity id;
    memset(&id, 0, sizeof id);
    struct stat st;
    if (stat(native, &st) != 0)
        return id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    /* A file without any write bit is read-only even for root, as the
     * platform's read-only attribute is; whether this user may write it
     * is asked only when it is about to be (see IniMayWrite). */
    id.writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    id.size = (int64_t)st.st_size;
    id.modifiedSeconds = (int64_t)st.st_mtim.tv_sec;
    id.modifiedNanoseconds = (int64_t)st.st_mtim.tv_nsec;
    id.device = (uint64_t)st.st_dev;
    id.inode = (uint64_t)st.st_ino;
    id.mode = (unsigned)st.st_mode;
    id.links = (uint64_t)st.st_nlink;
    return id;
}

/* Opened without blocking and checked on the open descriptor: a FIFO put in
 * the file's place between the look and the open would block the game. */
int IniOpenForReading(const char* native, FileIdentity* id)
{
    int fd = open(native, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    /* What was read is the file that this identity names. */
    id->size = (int64_t)st.st_size;
    id->modifiedSeconds = (int64_t)st.st_mtim.tv_sec;
    id->modifiedNanoseconds = (int64_t)st.st_mtim.tv_nsec;
    id->device = (uint64_t)st.st_dev;
    id->inode = (uint64_t)st.st_ino;
    id->mode = (unsigned)st.st_mode;
    id->links = (uint64_t)st.st_nlink;
    id->writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return fd;
}

/* A read cut off by a signal is made again: it is no fault of the file. */
bool IniReadSome(int fd, char* buffer, size_t size, size_t* got)
{
    ssize_t n;
    do
        n = read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    *got = n > 0 ? (size_t)n : 0;
    return n >= 0;
}

/* Nothing was written through fd: closing it cannot lose anything. */
void IniCloseReading(int fd)
{
    close(fd);
}

/* Asked of the system for this user, who may lack the write bit the file
 * has, or hold a right the bits do not show. */
bool IniMayWrite(const char* native)
{
    return access(native, W_OK) == 0;
}

/* A link is resolved to the file it names: the rename then replaces that
 * file and leaves the link in place. A path that cannot be resolved (no
 * file yet, or too long) is replaced as it is. Only a link in the file's
 * own place changes what a rename replaces (one among its folders leads
 * to the same folder either way), so a file that is no link keeps its
 * name, without the readlink of every part of the path realpath makes. */
void IniReplacementTarget(const char* native, char* target, size_t size)
{
    struct stat st;
    if (lstat(native, &st) == 0 && !S_ISLNK(st.st_mode)) {
        snprintf(target, size, "%s", native);
        return;
    }
    char resolved[PATH_MAX];
    if (realpath(native, resolved) && strlen(resolved) < size) {
        memcpy(target, resolved, strlen(resolved) + 1);
        return;
    }
    snprintf(target, size, "%s", native);
}

/* The process id: unique among the processes running now. */
unsigned long IniProcessId()
{
    return (unsigned long)getpid();
}

/* Signal 0 asks only whether the process exists; one of another user
 * (EPERM) is there too. */
bool IniProcessRunning(unsigned long process)
{
    if (process == 0 || process > (unsigned long)INT_MAX)
        return true;
    return kill((pid_t)process, 0) == 0 || errno != ESRCH;
}

void IniForEachInFolder(const char* folder, void (*visit)(const char* folder, const char* name, void* context),
                        void* context)
{
    DIR* listing = opendir(folder);
    if (!listing)
        return;
    for (struct dirent* entry = readdir(listing); entry; entry = readdir(listing))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            visit(folder, entry->d_name, context);
    closedir(listing);
}

/* O_EXCL with O_NOFOLLOW: an existing name, or a link planted under it, is
 * never opened, so a rewrite cannot be made to write elsewhere. */
FILE* IniCreateExclusively(const char* name, bool* taken)
{
    *taken = false;
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *taken = errno == EEXIST;
        return NULL;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        remove(name);
    }
    return file;
}

/* The new file would otherwise have the umask's bits, and a rewrite would
 * open up (or shut) a file the player had set apart. */
void IniKeepMode(FILE* file, unsigned mode)
{
    if (mode)
        fchmod(fileno(file), (mode_t)(mode & 07777));
}

/* fsync: the rename that follows is only safe once the data is down. */
bool IniFlushToDisk(FILE* file)
{
    return fsync(fileno(file)) == 0;
}

/* rename() replaces to atomically within one file system, and the
 * temporary file is made beside the target for that reason. */
bool IniRenameOver(const char* from, const char* to)
{
    return rename(from, to) == 0;
}

/* As editors write a file of several names: the bytes over the old ones,
 * the rest cut off, then fsync. The descriptor is of the file itself, a
 * link followed; no new file is made. */
bool IniWriteInPlace(const char* native, const char* text, size_t length)
{
    int fd = open(native, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    for (size_t done = 0; ok && done < length;) {
        ssize_t n = write(fd, text + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? (size_t)n : 0;
    }
    ok = ok && ftruncate(fd, (off_t)length) == 0 && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}
