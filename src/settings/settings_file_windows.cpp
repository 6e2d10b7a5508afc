/*
 * The settings file on Windows: the platform's private-profile functions,
 * and a change made in a copy beside the file that is then moved over it.
 *
 * Other programs open a player's files all the time (editors, backup and
 * sync tools, scanners, indexers), some without sharing. The platform's
 * reads take a file they cannot open for a missing one; so a read that
 * may have met one looks, and tells missing (the defaults) from held or
 * denied (a failed read: the load keeps what memory holds). A hold of a
 * moment is waited out, in short steps, within the wait of the work under
 * way; only one that lasts fails the read or the change. The waits are counted in the pauses
 * made, not read off a clock: the simulated host moves the plug-in's clock
 * by frames.
 */
#include "settings/settings_file.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <winternl.h>

#include "settings/settings_file_platform.h"
#include "settings/settings_lock.h"
#include "identity/plugin_identity.h"

static unsigned long FailedReads;

/* The file the change under way replaces (a link's target, so the link
 * stays one), and whether other names share it (hard links). */
static char Target[PathBufferSize];
static bool TargetShared;
/* How much longer one piece of work may wait out a hold, and its next
 * pause: short steps, so that a program opening the file again and again
 * is caught between two of its opens. */
struct Patience {
    int leftMs;
    int nextMs;
};

static Patience Allow(int waitMs)
{
    Patience p = {waitMs, 1};
    return p;
}

/* What the change under way may still wait, for all its steps together;
 * and what the reads that load it back may, once it is in place. */
static Patience ChangeWait;
static Patience ReadBackWait;

/* Errors another program's open gives for a while: a handle without the
 * sharing asked for, a locked range, a file still being deleted or
 * replaced (which reads as access denied until its last handle closes). */
static bool Momentary(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

/* One pause before the next try, or false once the wait is spent. */
static bool PauseWithin(Patience* wait)
{
    if (wait->leftMs <= 0)
        return false;
    int ms = wait->nextMs < wait->leftMs ? wait->nextMs : wait->leftMs;
    Sleep((DWORD)ms);
    wait->leftMs -= ms;
    if (wait->nextMs < 4)
        wait->nextMs *= 2;
    return true;
}

enum FileState { FileMissing, FileReadable, FileUnreadable };

/* A hold that outlasted a read's wait: until a look finds the file free
 * again, later reads (a frame's, say) wait no more than a frame does, so
 * a program that keeps the file does not stall every one of them. */
static bool HeldLately;

/* The handle of the look, kept open through the platform's read: while it
 * is open, no program can open the file without sharing, so the read
 * finds it as the look did. */
static HANDLE Looked = INVALID_HANDLE_VALUE;

static void EndLook()
{
    if (Looked != INVALID_HANDLE_VALUE)
        CloseHandle(Looked);
    Looked = INVALID_HANDLE_VALUE;
}

/* The look of its own before a read: the file opened for reading with
 * every sharing, as the platform's read would, and why not when it cannot
 * be. Missing: no such file, or no such folder. A readable file stays
 * open until EndLook. */
static FileState LookBeforeReading(const char* path, Patience* wait)
{
    EndLook();
    for (;;) {
        HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            Looked = h;
            HeldLately = false;
            return FileReadable;
        }
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FileMissing;
        /* A folder in the file's place is denied too, and for good. */
        DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return FileUnreadable;
        if (!Momentary(error))
            return FileUnreadable;
        if (!PauseWithin(wait)) {
            HeldLately = true;
            return FileUnreadable;
        }
    }
}

/* What a read may wait: its own work's wait, or what is left of a
 * change's read-back. */
static Patience* ReadWait(Patience* own)
{
    int waitMs = SettingsFileWait();
    *own = Allow(HeldLately && waitMs > FrameWaitMs ? FrameWaitMs : waitMs);
    return ReadBackWait.leftMs > own->leftMs ? &ReadBackWait : own;
}

void ReadKeyFromFile(const char* section, const char* key, const char* def, char* buffer, size_t size)
{
    Patience own;
    if (LookBeforeReading(SettingsFilePath, ReadWait(&own)) == FileUnreadable) {
        FailedReads++;
        snprintf(buffer, size, "%s", def ? def : "");
        return;
    }
    GetPrivateProfileStringA(section, key, def, buffer, (DWORD)size, SettingsFilePath);
    EndLook();
}

/* A section that reads as anything was read from the file: the platform
 * reads a file it cannot open as empty. So only an empty answer is looked
 * into, and read again under the look; a key's default cannot be told
 * from a failed read, so a key is looked at first. */
size_t ReadSectionFromFile(const char* section, char* buffer, size_t size)
{
    size_t length = GetPrivateProfileSectionA(section, buffer, (DWORD)size, SettingsFilePath);
    if (length > 0) {
        HeldLately = false;
        return length;
    }
    buffer[0] = buffer[1] = '\0';
    Patience own;
    FileState state = LookBeforeReading(SettingsFilePath, ReadWait(&own));
    if (state == FileUnreadable) {
        FailedReads++;
        return 0;
    }
    if (state == FileReadable)
        length = GetPrivateProfileSectionA(section, buffer, (DWORD)size, SettingsFilePath);
    EndLook();
    return length;
}

/* The platform's functions keep no copy Kestrin could ask for. The last
 * read of a load: a change's read-back ends with it. */
size_t ReadKeptSectionFromFile(const char* section, char* buffer, size_t size)
{
    size_t length = ReadSectionFromFile(section, buffer, size);
    ReadBackWait = Allow(0);
    return length;
}

/* The platform's writes change the file in place, part by part: a change
 * is made in a copy. */
bool ChangeWritesFileItself(bool wholeNewFile)
{
    (void)wholeNewFile;
    return false;
}

/* Finds, through h (the settings file opened by its path, links
 * followed), the file a change replaces: the settings file itself, or the
 * file a symbolic link in its place names (as the system resolves it),
 * whether other names share it, and its attributes (INVALID_FILE_ATTRIBUTES
 * when they cannot be had). A path the system cannot resolve, or one too
 * long to name in the platform's limit, is replaced as it is. */
static void FindTargetThrough(HANDLE h, DWORD* attributes)
{
    snprintf(Target, sizeof Target, "%s", SettingsFilePath);
    TargetShared = false;
    *attributes = INVALID_FILE_ATTRIBUTES;
    if (h == INVALID_HANDLE_VALUE)
        return;
    /* The count of names alone: the whole of a file's information holds
     * its volume's serial number too, which Wine asks its mount manager
     * for, at more than half a millisecond a change. */
    FILE_STANDARD_INFO info;
    if (GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info))
        TargetShared = info.NumberOfLinks > 1;
    /* Asked through the handle already asked once, not by name again. */
    FILE_BASIC_INFO basic;
    if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        *attributes = basic.FileAttributes;
    char final[PathBufferSize + 16];
    DWORD n = GetFinalPathNameByHandleA(h, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= sizeof final)
        return;
    const char* name = final;
    char unc[sizeof final];
    if (strncmp(name, "\\\\?\\UNC\\", 8) == 0) {
        snprintf(unc, sizeof unc, "\\\\%s", name + 8);
        name = unc;
    } else if (strncmp(name, "\\\\?\\", 4) == 0) {
        name += 4;
    }
    if (strlen(name) < sizeof Target)
        snprintf(Target, sizeof Target, "%s", name);
}

/* FindTargetThrough on a handle of its own, which any file or folder in
 * the settings file's place gives, whoever holds it. */
static void FindTarget()
{
    HANDLE h = CreateFileA(SettingsFilePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    DWORD attributes;
    FindTargetThrough(h, &attributes);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
}

/* The length of path's folder part with its last separator. */
static size_t FolderPart(const char* path)
{
    const char* back = strrchr(path, '\\');
    const char* forward = strrchr(path, '/');
    const char* last = back > forward ? back : forward;
    return last ? (size_t)(last - path + 1) : 0;
}

/* Deleted, even with the read-only attribute, the pause of another
 * program's open waited out until the deadline. True when it is gone. */
static bool DeleteWithin(const char* name, Patience* wait)
{
    for (;;) {
        SetFileAttributesA(name, FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileA(name))
            return true;
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return true;
        if (!Momentary(error) || !PauseWithin(wait))
            return false;
    }
}

void RemoveChangeCopy(const char* copy)
{
    /* A scanner may look at a new file the moment it is made; the copy is
     * still removed, with a wait of its own. */
    Patience own = Allow(CommandWaitMs);
    DeleteWithin(copy, &own);
}

/* A write into the change's copy since the room beside it was last asked
 * for: the room is asked before the next write into it, and before it is
 * put in place. */
static bool RoomUnasked;

/* The attributes a copy of a file of these is made with: those the file
 * keeps for the player (hidden, say), none of the system's own. */
static DWORD CopyAttributes(DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FILE_ATTRIBUTE_NORMAL;
    DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

/* The copy made new at copy (nothing may stand there: a file written
 * over would keep its own attributes), byte for byte what from (a handle
 * at the file's start) reads, or empty without one: the platform's
 * CopyFileA would open the file once more. False, the error kept, when it
 * could not be made or a write fell short (a full disk): what it left is
 * cut. */
static bool MakeCopyThrough(HANDLE from, const char* copy, DWORD attributes)
{
    HANDLE to = CreateFileA(copy, GENERIC_WRITE, 0, NULL, CREATE_NEW, CopyAttributes(attributes), NULL);
    if (to == INVALID_HANDLE_VALUE)
        return false;
    static char part[65536];
    bool ok = true;
    DWORD got = 0;
    while (from != INVALID_HANDLE_VALUE && ok && (ok = ReadFile(from, part, sizeof part, &got, NULL) != 0) && got > 0) {
        DWORD put = 0;
        SetLastError(ERROR_DISK_FULL);
        ok = WriteFile(to, part, got, &put, NULL) && put == got;
    }
    DWORD error = GetLastError();
    CloseHandle(to);
    SetLastError(error);
    return ok;
}

/* The copy beside the file it replaces, under this process's short name
 * (see IsShortSettingsTemporary), made anew: a name of this process's
 * number is its own, so whatever stands there is an earlier copy of it,
 * removed. With the file
 * there, the copy starts as the file byte for byte, read through the look
 * that holds it; without it, as an empty file. A read-only file gets no
 * copy: it is never written. A file there but held past the wait, or not
 * to be read, gets none either. */
bool MakeChangeCopy(bool wholeNewFile, char* copy, size_t size)
{
    ChangeWait = Allow(CommandWaitMs);
    ReadBackWait = Allow(0);
    RoomUnasked = false;
    /* The look the copy is made under, held from here, is also the handle
     * the target is found through and the copy read from: one open of the
     * file for all three. */
    FileState state = wholeNewFile ? FileMissing : LookBeforeReading(SettingsFilePath, &ChangeWait);
    if (state == FileUnreadable) {
        EndLook();
        return false;
    }
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (state == FileReadable)
        FindTargetThrough(Looked, &attributes);
    else
        FindTarget();
    bool fileThere = state == FileReadable;
    size_t folder = FolderPart(Target);
    int n = snprintf(copy, size, "%.*s~KS%08lX", (int)folder, Target, (unsigned long)GetCurrentProcessId());
    if ((fileThere && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) || n < 0 ||
        (size_t)n >= size || (size_t)n >= PathBufferSize) {
        EndLook();
        return false;
    }
    bool leftRemoved = false;
    for (;;) {
        /* The file held open meanwhile, as for a read (after a failed try,
         * looked at again, from its start). */
        if (fileThere && Looked == INVALID_HANDLE_VALUE && LookBeforeReading(Target, &ChangeWait) != FileReadable) {
            EndLook();
            return false;
        }
        bool made = MakeCopyThrough(fileThere ? Looked : INVALID_HANDLE_VALUE, copy, attributes);
        DWORD error = GetLastError();
        EndLook();
        if (made)
            return true;
        /* One left before, by an earlier process of this number: removed,
         * whatever it holds, and the copy made once more. */
        if (error == ERROR_FILE_EXISTS && !leftRemoved) {
            leftRemoved = true;
            if (!DeleteWithin(copy, &ChangeWait))
                return false;
            continue;
        }
        /* A copy cut short (a full disk) is this process's own. */
        RemoveChangeCopy(copy);
        if (!Momentary(error) || !PauseWithin(&ChangeWait))
            return false;
    }
}

typedef NTSTATUS(NTAPI* VolumeQuery)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FS_INFORMATION_CLASS);

/* The system's question of a volume's room through a handle on it, looked
 * up once (NULL where the system has none). */
static VolumeQuery QueryVolume;
static bool QueryVolumeSought;

/* The bytes the caller may still write on the volume of open, asked
 * through the handle: the platform's own question by name opens the
 * folder and closes it again, three times the work under Wine. False when
 * it cannot be asked so. */
static bool AvailableThrough(HANDLE open, ULARGE_INTEGER* available)
{
    if (!QueryVolumeSought) {
        QueryVolume = (VolumeQuery)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryVolumeInformationFile");
        QueryVolumeSought = true;
    }
    FILE_FS_FULL_SIZE_INFORMATION info;
    IO_STATUS_BLOCK io;
    if (!QueryVolume || open == INVALID_HANDLE_VALUE ||
        QueryVolume(open, &io, &info, sizeof info, FileFsFullSizeInformation) != 0)
        return false;
    available->QuadPart = (ULONGLONG)info.CallerAvailableAllocationUnits.QuadPart * info.SectorsPerAllocationUnit *
                          info.BytesPerSector;
    return true;
}

/* False when the disk holding file (open: a handle of it, or
 * INVALID_HANDLE_VALUE) has not a byte left. The platform's writes
 * rewrite the file whole and report success even when the disk filled up
 * under them and cut it short; such a write leaves the disk full, and a
 * copy so cut must never be written again (the next write would build on
 * what was cut) nor moved over the player's file. Where the room cannot
 * be asked for, the write is believed. */
static bool RoomLeftBeside(const char* file, HANDLE open)
{
    RoomUnasked = false;
    ULARGE_INTEGER available;
    if (!AvailableThrough(open, &available)) {
        char folder[PathBufferSize + 40];
        size_t length = FolderPart(file);
        int n = snprintf(folder, sizeof folder, "%.*s", (int)length, file);
        if (n < 0 || (size_t)n >= sizeof folder)
            return true;
        if (!GetDiskFreeSpaceExA(length > 0 ? folder : NULL, &available, NULL, NULL))
            return true;
    }
    return available.QuadPart > 0;
}

/* A write the platform refused because another program opened the copy
 * (a scanner at a new file) is made again. The room left after a write is
 * asked for before the next one, or through the handle that flushes the
 * copy (PutChangeCopyInPlace); a write after one that filled the disk
 * fails. */
bool WriteKeyInto(const char* target, const char* section, const char* key, const char* value)
{
    if (RoomUnasked && !RoomLeftBeside(target, INVALID_HANDLE_VALUE))
        return false;
    for (;;) {
        SetLastError(0);
        if (WritePrivateProfileStringA(section, key, value, target)) {
            RoomUnasked = true;
            return true;
        }
        if (!Momentary(GetLastError()) || !PauseWithin(&ChangeWait))
            return false;
    }
}

bool WriteSectionInto(const char* target, const char* section, const char* keyList)
{
    if (RoomUnasked && !RoomLeftBeside(target, INVALID_HANDLE_VALUE))
        return false;
    for (;;) {
        SetLastError(0);
        if (WritePrivateProfileSectionA(section, keyList, target)) {
            RoomUnasked = true;
            return true;
        }
        if (!Momentary(GetLastError()) || !PauseWithin(&ChangeWait))
            return false;
    }
}

/* Opened, another program's hold of a moment waited out. */
static HANDLE OpenWithin(const char* name, DWORD access, DWORD disposition, Patience* wait)
{
    for (;;) {
        HANDLE h = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               disposition, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE || !Momentary(GetLastError()) || !PauseWithin(wait))
            return h;
    }
}

/* The copy's bytes over the file itself, for a file other names share: a
 * move would leave them on the old one. Under the lock, as careful
 * editors write such a file: over the old bytes, the rest cut off, on
 * the disk before the copy goes. */
static bool CopyIntoTarget(const char* copy)
{
    HANDLE from = OpenWithin(copy, GENERIC_READ, OPEN_EXISTING, &ChangeWait);
    if (from == INVALID_HANDLE_VALUE)
        return false;
    HANDLE to = OpenWithin(Target, GENERIC_WRITE, OPEN_EXISTING, &ChangeWait);
    if (to == INVALID_HANDLE_VALUE) {
        CloseHandle(from);
        return false;
    }
    bool ok = true;
    char part[4096];
    DWORD got = 0;
    while (ok && ReadFile(from, part, sizeof part, &got, NULL) && got > 0) {
        DWORD put = 0;
        ok = WriteFile(to, part, got, &put, NULL) && put == got;
    }
    ok = ok && SetEndOfFile(to) && FlushFileBuffers(to);
    CloseHandle(to);
    CloseHandle(from);
    return ok;
}

/* The copy, whole (room was left after its last write), its bytes on the
 * disk, then the copy in the file's place in one move that returns only
 * once it is on the disk; the reads that follow may wait out a hold as
 * the change did. */
bool PutChangeCopyInPlace(const char* copy)
{
    HANDLE h = OpenWithin(copy, GENERIC_WRITE, OPEN_EXISTING, &ChangeWait);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL flushed = (!RoomUnasked || RoomLeftBeside(copy, h)) && FlushFileBuffers(h);
    CloseHandle(h);
    if (!flushed)
        return false;
    bool placed;
    if (TargetShared) {
        placed = CopyIntoTarget(copy);
        if (placed)
            RemoveChangeCopy(copy);
    } else {
        for (;;) {
            placed = MoveFileExA(copy, Target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            if (placed || !Momentary(GetLastError()) || !PauseWithin(&ChangeWait))
                break;
        }
    }
    ReadBackWait = Allow(CommandWaitMs);
    return placed;
}

/* True while the process that made a temporary may still be at work on
 * it. This process is not: its own changes end with their temporary moved
 * or removed, and its number may be that of an ended client. */
static bool ProcessRunning(unsigned long process)
{
    if (process == (unsigned long)GetCurrentProcessId())
        return false;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)process);
    if (!h)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

/* Every temporary of a client no longer running in the folder of file
 * (a full name): the copies of this build, and the longer names of the
 * INI layer and of earlier builds, which start with the file's name. */
static void RemoveStaleIn(const char* file)
{
    size_t folderLength = FolderPart(file);
    const char* name = file + folderLength;
    char pattern[PathBufferSize + 4];
    int n = snprintf(pattern, sizeof pattern, "%.*s*", (int)folderLength, file);
    if (n < 0 || (size_t)n >= sizeof pattern)
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        unsigned long process;
        bool ours = IsShortSettingsTemporary(found.cFileName, &process) ||
                    IsSettingsTemporary(found.cFileName, name, &process);
        if (!ours || ProcessRunning(process))
            continue;
        char stale[PathBufferSize + MAX_PATH];
        snprintf(stale, sizeof stale, "%.*s%s", (int)folderLength, file, found.cFileName);
        SetFileAttributesA(stale, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(stale);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void RemoveStaleTemporaries()
{
    if (SettingsFilePath[0] == '\0' || SettingsLockDepth() == 0)
        return;
    RemoveStaleIn(SettingsFilePath);
    FindTarget();
    if (_stricmp(Target, SettingsFilePath) != 0)
        RemoveStaleIn(Target);
}

void SettingsRelease()
{
    ReleaseSettingsLock();
}

/* The platform's functions read the file again whenever its time has
 * changed. Asking them to drop their copy (all three names absent) is not
 * done: Wine then writes back a copy it still holds as changed, even over
 * a file that has gone. */
void SettingsForgetFile()
{
}

unsigned long SettingsFailedReads()
{
    return FailedReads;
}

/* The content stamp of the file read whole, with every sharing; false
 * when it could not be (held, or it changed size meanwhile). */
static bool StampContent(SettingsStamp* stamp)
{
    HANDLE h = CreateFileA(SettingsFilePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    char part[ContentStampPart];
    uint64_t hash = ContentStampStart;
    int64_t total = 0;
    DWORD got = 0;
    BOOL ok;
    while ((ok = ReadFile(h, part, sizeof part, &got, NULL)) && got > 0) {
        hash = FoldIntoContentStamp(hash, part, got);
        total += got;
    }
    CloseHandle(h);
    if (!ok || total != stamp->size)
        return false;
    stamp->content = hash;
    return true;
}

void LookAtSettingsFile(SettingsStamp* stamp)
{
    memset(stamp, 0, sizeof *stamp);
    if (SettingsFilePath[0] == '\0')
        return;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(SettingsFilePath, GetFileExInfoStandard, &data))
        return;
    stamp->exists = true;
    stamp->regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    stamp->size = (int64_t)(((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow);
    stamp->modified = (int64_t)(((uint64_t)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime);
    stamp->identity[0] = (int64_t)(((uint64_t)data.ftCreationTime.dwHighDateTime << 32) | data.ftCreationTime.dwLowDateTime);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    int64_t nowTicks = (int64_t)(((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime);
    stamp->recent = stamp->modified > nowTicks - RecentSeconds * 10000000;
    if (stamp->modified > nowTicks && stamp->regular)
        stamp->hashed = StampContent(stamp);
}
