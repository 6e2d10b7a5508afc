/*
 * Stands in for the C library's heap, file and formatting functions and counts the calls made
 * while sim::HostCallDepth is zero, which are the plug-in's own. Each replacement counts first and
 * then forwards, the heap functions to the __libc_ names and the others to the definition Next
 * finds. The counters only grow, so a caller measures a stretch of work by reading one before and
 * after and subtracting. FailPluginAllocation arms one failure, malloc delivers it through
 * FailsNow, and PluginAllocationFailed tells whether that has happened.
 */
#include "cost_counters.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "sim_host.h"

extern "C" {
// The heap functions forward to these names and not through dlsym, since dlsym may allocate memory
// itself and would then come back into malloc before the lookup is done.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {

unsigned long Allocations;
unsigned long FileAccesses;
unsigned long FileOpens;
unsigned long FileRenames;
unsigned long Formats;

// Zero means that no failure is armed, so an allocation of zero bytes can't be made to fail.
size_t FailingSize;
unsigned long FailingSkip;
bool FailedOnce;

void CountAllocation()
{
    if (sim::HostCallDepth == 0)
        Allocations++;
}

/* True for the one plug-in allocation FailPluginAllocation asked for. */
bool FailsNow(size_t size)
{
    // Host allocations are passed over before the skip count is touched, so only the plug-in's own
    // requests of this size use it up.
    if (FailingSize == 0 || size != FailingSize || sim::HostCallDepth != 0)
        return false;
    // With size 64 and skip 2, the first two malloc(64) calls lower the count to 1 and 0, and the
    // third gets the null pointer.
    if (FailingSkip > 0) {
        FailingSkip--;
        return false;
    }
    // Disarms before reporting, so that the next allocation of the same size succeeds again.
    FailingSize = 0;
    FailedOnce = true;
    return true;
}

void CountFormat()
{
    if (sim::HostCallDepth == 0)
        Formats++;
}

void CountFileAccess()
{
    if (sim::HostCallDepth == 0)
        FileAccesses++;
}

// RTLD_NEXT searches the objects after this one, which leads past the replacement to the C
// library's function; a plain call by name would come back here without end.
template <typename F>
F Next(const char* name)
{
    return (F)dlsym(RTLD_NEXT, name);
}

} /* namespace */

unsigned long sim::PluginAllocations()
{
    return Allocations;
}

unsigned long sim::PluginFileAccesses()
{
    return FileAccesses;
}

unsigned long sim::PluginFileOpens()
{
    return FileOpens;
}

unsigned long sim::PluginFileRenames()
{
    return FileRenames;
}

unsigned long sim::PluginFormats()
{
    return Formats;
}

void sim::FailPluginAllocation(size_t size, unsigned long skip)
{
    FailingSize = size;
    FailingSkip = skip;
    // A new request forgets the earlier outcome, so that PluginAllocationFailed speaks of the
    // latest one.
    if (size != 0)
        FailedOnce = false;
}

bool sim::PluginAllocationFailed()
{
    return FailedOnce;
}

extern "C" {

void* malloc(size_t size)
{
    // Counted before the failure is decided, so an allocation made to fail counts as well.
    CountAllocation();
    if (FailsNow(size))
        return nullptr;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    CountAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    // Each call counts as one allocation, whether the block grows, shrinks or moves.
    CountAllocation();
    return __libc_realloc(p, size);
}

void free(void* p)
{
    __libc_free(p);
}

int vsnprintf(char* text, size_t size, const char* format, va_list args)
{
    CountFormat();
    // The lookup runs on the first call only; the static keeps its result for later ones.
    static auto real = Next<int (*)(char*, size_t, const char*, va_list)>("vsnprintf");
    return real(text, size, format, args);
}

int snprintf(char* text, size_t size, const char* format, ...)
{
    // Variable arguments can't be handed on to another "..." function, so this goes to the real
    // vsnprintf with a va_list. Going there directly, and not through the replacement above, keeps
    // it at one count for each text.
    CountFormat();
    static auto real = Next<int (*)(char*, size_t, const char*, va_list)>("vsnprintf");
    va_list args;
    va_start(args, format);
    int n = real(text, size, format, args);
    va_end(args);
    return n;
}

// The checked forms are what a fortified build calls in place of vsnprintf and snprintf, so they
// need replacements of their own to be counted.
int __vsnprintf_chk(char* text, size_t size, int flag, size_t room, const char* format, va_list args)
{
    CountFormat();
    static auto real = Next<int (*)(char*, size_t, int, size_t, const char*, va_list)>("__vsnprintf_chk");
    return real(text, size, flag, room, format, args);
}

int __snprintf_chk(char* text, size_t size, int flag, size_t room, const char* format, ...)
{
    CountFormat();
    static auto real = Next<int (*)(char*, size_t, int, size_t, const char*, va_list)>("__vsnprintf_chk");
    va_list args;
    va_start(args, format);
    int n = real(text, size, flag, room, format, args);
    va_end(args);
    return n;
}

FILE* fopen(const char* path, const char* mode)
{
    CountFileAccess();
    // An fopen raises two counters, accesses and opens, and does so before the real call, so a
    // failed open counts too.
    if (sim::HostCallDepth == 0)
        FileOpens++;
    static auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    CountFileAccess();
    if (sim::HostCallDepth == 0)
        FileOpens++;
    static auto real = Next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

int stat(const char* path, struct stat* st)
{
    CountFileAccess();
    static auto real = Next<int (*)(const char*, struct stat*)>("stat");
    return real(path, st);
}

int stat64(const char* path, struct stat64* st)
{
    CountFileAccess();
    static auto real = Next<int (*)(const char*, struct stat64*)>("stat64");
    return real(path, st);
}

// Shared by the open variants: each call is an access, but one with O_DIRECTORY is left out of the
// file opens.
static void CountOpen(int flags)
{
    CountFileAccess();
    if (sim::HostCallDepth == 0 && !(flags & O_DIRECTORY))
        FileOpens++;
}

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = (mode_t)va_arg(args, int);
        va_end(args);
    }
    CountOpen(flags);
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = (mode_t)va_arg(args, int);
        va_end(args);
    }
    CountOpen(flags);
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int __open_2(const char* path, int flags)
{
    CountOpen(flags);
    static auto real = Next<int (*)(const char*, int)>("__open_2");
    return real(path, flags);
}

int fstat(int fd, struct stat* st)
{
    CountFileAccess();
    static auto real = Next<int (*)(int, struct stat*)>("fstat");
    return real(fd, st);
}

int flock(int fd, int operation)
{
    CountFileAccess();
    static auto real = Next<int (*)(int, int)>("flock");
    return real(fd, operation);
}

int rename(const char* from, const char* to)
{
    CountFileAccess();
    if (sim::HostCallDepth == 0)
        FileRenames++;
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

} /* extern "C" */
