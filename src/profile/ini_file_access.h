/*
 * The file-system calls of Kestrin's INI layer (src/profile/):
 * each thing the platform does in a way of its own, so that the layer
 * itself is the same everywhere. ini_file_access.cpp is the POSIX one, the
 * one Kestrin.so is built with. The Windows one lives with the Windows
 * tests (tests/windows/), since on Windows the plug-in uses the platform's
 * private-profile functions and builds the INI layer only for the tests and
 * tools that compare the two.
 *
 * None of these calls counts or fails on purpose: the layer's counters and
 * its fault seam (IniFailHook) stay in the layer, around the calls.
 */
#ifndef KESTRIN_PROFILE_INI_FILE_ACCESS_H
#define KESTRIN_PROFILE_INI_FILE_ACCESS_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

/* What tells one state of a file on disk from another. Fields the platform
 * cannot give stay zero. */
struct FileIdentity {
    bool exists;
    bool regular;
    bool writable;
    int64_t size;
    int64_t modifiedSeconds;
    int64_t modifiedNanoseconds;
    uint64_t device;
    uint64_t inode;
    unsigned mode;
    /* Names the file has (hard links); 0 where the platform cannot say. */
    uint64_t links;
};

/* The path as the file system names it, cut to size-1 bytes, always
 * terminated. */
void IniNativePath(const char* path, char* native, size_t size);

/* The file's identity as the system reports it now; all zero (exists
 * false) when there is no such file or it cannot be asked about. */
FileIdentity IniLookAtFile(const char* native);

/* Opens the file for reading and returns its descriptor, or -1. Where the
 * platform can tell, only a regular file is opened, without blocking, and
 * *id is renewed from the open file, so that what is read is the file it
 * names. */
int IniOpenForReading(const char* native, FileIdentity* id);

/* Reads up to size bytes into buffer. True with *got zero at the end of the
 * file; false when the read fails. */
bool IniReadSome(int fd, char* buffer, size_t size, size_t* got);

/* Closes a descriptor from IniOpenForReading. */
void IniCloseReading(int fd);

/* Whether this process may write the file that is there, beyond what its
 * identity says; true where the platform has nothing more to ask. */
bool IniMayWrite(const char* native);

/* The file a rewrite of native replaces, cut to size-1 bytes: a link is
 * followed so that it stays a link. */
void IniReplacementTarget(const char* native, char* target, size_t size);

/* A number of this process, to make names no other process makes. */
unsigned long IniProcessId();

/* True while the process of that number (IniProcessId) may be running:
 * only a process known to be gone is not. */
bool IniProcessRunning(unsigned long process);

/* Calls visit with the folder and each name in it, "." and ".." left out;
 * nothing when the folder cannot be listed. */
void IniForEachInFolder(const char* folder, void (*visit)(const char* folder, const char* name, void* context),
                        void* context);

/* Creates name for writing only if nothing of that name exists, a planted
 * link included, and opens it as a binary stream. NULL when it was not
 * made; *taken then says whether that was because the name exists. */
FILE* IniCreateExclusively(const char* name, bool* taken);

/* Gives the new file the permission bits of the file it replaces (mode,
 * as IniLookAtFile gave it; 0 when there was none), where the platform
 * keeps such bits. */
void IniKeepMode(FILE* file, unsigned mode);

/* Puts what was written to file on the disk before the rename, so that a
 * crash cannot leave a renamed but empty file. */
bool IniFlushToDisk(FILE* file);

/* Replaces to with from by one rename, so that a reader finds the old file
 * or the new one, never a part of either. */
bool IniRenameOver(const char* from, const char* to);

/* Writes text over the file native in place (the same file, so every name
 * a hard link gives it sees the new text), cut to length, on the disk
 * before it returns. Not atomic: only for a file of more than one name,
 * under the caller's lock. */
bool IniWriteInPlace(const char* native, const char* text, size_t length);

#endif
