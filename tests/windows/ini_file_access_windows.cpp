/*
 * The INI layer's file-system calls on Windows. The plug-in itself reads
 * and writes its settings there through the platform's private-profile
 * functions; this is built only into the tests and tools that run the INI
 * layer beside those functions (profile_differential, profile_compare).
 */
#include "profile/ini_file_access.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

/* Windows takes both slashes as they are. */
void IniNativePath(const char* path, char* native, size_t size)
{
    size_t n = strnlen(path, size - 1);
    memcpy(native, path, n);
    native[n] = '\0';
}

/* The C runtime's stat: whole seconds, and no device or inode to tell a
 * replaced file by, so those stay zero. */
FileIdentity IniLookAtFile(const char* native)
{
    FileIdentity id;
    memset(&id, 0, sizeof id);
    struct _stat64 st;
    if (_stat64(native, &st) != 0)
        return id;
    id.exists = true;
    id.regular = (st.st_mode & _S_IFREG) != 0;
    id.writable = (st.st_mode & _S_IWRITE) != 0;
    id.size = st.st_size;
    id.modifiedSeconds = st.st_mtime;
    id.mode = st.st_mode;
    return id;
}

/* Binary, so that the file's CR bytes reach the parser. The identity from
 * the look stands: the open file has nothing more to add to it. */
int IniOpenForReading(const char* native, FileIdentity* id)
{
    (void)id;
    int fd = _open(native, _O_RDONLY | _O_BINARY);
    return fd < 0 ? -1 : fd;
}

/* _read counts in an int: a larger buffer is filled a part at a time. */
bool IniReadSome(int fd, char* buffer, size_t size, size_t* got)
{
    unsigned part = size > (size_t)INT_MAX ? (unsigned)INT_MAX : (unsigned)size;
    int n = _read(fd, buffer, part);
    *got = n > 0 ? (size_t)n : 0;
    return n >= 0;
}

/* Nothing was written through fd: closing it cannot lose anything. */
void IniCloseReading(int fd)
{
    _close(fd);
}

/* The read-only attribute, which the identity holds, is all there is to
 * ask. */
bool IniMayWrite(const char* native)
{
    (void)native;
    return true;
}

/* No links to follow: the file is replaced under the name it was given. */
void IniReplacementTarget(const char* native, char* target, size_t size)
{
    snprintf(target, size, "%s", native);
}

/* The process id: unique among the processes running now. */
unsigned long IniProcessId()
{
    return (unsigned long)GetCurrentProcessId();
}

/* A process that cannot be opened by its number is gone; one that can
 * may have ended and still be held open by another. */
bool IniProcessRunning(unsigned long process)
{
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)process);
    if (!h)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

void IniForEachInFolder(const char* folder, void (*visit)(const char* folder, const char* name, void* context),
                        void* context)
{
    char pattern[MAX_PATH + 4];
    snprintf(pattern, sizeof pattern, "%s\\*", folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
            visit(folder, found.cFileName, context);
    while (FindNextFileA(search, &found));
    FindClose(search);
}

/* _O_EXCL: an existing name is never opened. */
FILE* IniCreateExclusively(const char* name, bool* taken)
{
    *taken = false;
    int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        *taken = errno == EEXIST;
        return NULL;
    }
    FILE* file = _fdopen(fd, "wb");
    if (!file) {
        _close(fd);
        remove(name);
    }
    return file;
}

/* Windows keeps no permission bits beyond the read-only attribute, and a
 * read-only file is never rewritten. */
void IniKeepMode(FILE* file, unsigned mode)
{
    (void)file;
    (void)mode;
}

/* _commit: the rename that follows is only safe once the data is down. */
bool IniFlushToDisk(FILE* file)
{
    return _commit(_fileno(file)) == 0;
}

/* MoveFileEx replaces an existing file, which rename() on Windows will not;
 * write-through returns only once the move is on the disk. */
bool IniRenameOver(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

/* The C runtime's descriptor on the file itself, written over and cut. */
bool IniWriteInPlace(const char* native, const char* text, size_t length)
{
    int fd = _open(native, _O_WRONLY | _O_BINARY);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < length;) {
        size_t part = length - done > (size_t)INT_MAX ? (size_t)INT_MAX : length - done;
        int n = _write(fd, text + done, (unsigned)part);
        ok = n > 0;
        done += ok ? (size_t)n : 0;
    }
    ok = ok && _chsize_s(fd, (__int64)length) == 0 && _commit(fd) == 0;
    return _close(fd) == 0 && ok;
}
