/*
 * Every access to Kestrin.ini goes through here, always on SettingsFilePath.
 * On Windows these are the platform's private-profile functions; elsewhere
 * Kestrin's own INI layer. With no usable settings path (see
 * ComposeSettingsPath) reads give their defaults and writes do nothing, so
 * no other file is ever read or written in its place.
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_FILE_H
#define KESTRIN_SETTINGS_SETTINGS_FILE_H

#include <stddef.h>
#include <stdint.h>

/* The value, or def when missing; cut to size-1 bytes and terminated. */
void SettingsReadString(const char* section, const char* key, const char* def, char* buffer, size_t size);
/* The keys of the section as one list: "key=value" entries (a line without
 * '=' as "key"), each NUL-terminated, the list ended by an empty entry.
 * Returns the list's length; size-2 or more means it may have been cut. */
size_t SettingsReadSection(const char* section, char* buffer, size_t size);
/* The same, for a later read of one load: natively from the copy of the
 * file that the load's first read looked at (or that its own writes left),
 * so a load looks at the file once; on Windows a read like the first. */
size_t SettingsReadKeptSection(const char* section, char* buffer, size_t size);
/* One change of the file, from BeginFileChange to EndFileChange, made
 * under the settings lock: the reader, another client, an editor, a crash
 * or a full disk at any moment find the old file or the new one, never a
 * part. On Windows the platform's functions change a copy made beside the
 * file under a name of its own, which is flushed and moved over the file;
 * natively each write of Kestrin's own layer is one such replacement
 * already, and a whole new file (wholeNewFile) is built in a copy too. */
void BeginFileChange(bool wholeNewFile);
/* Stores one key; creates the file, section and key as needed. Does
 * nothing outside a change. */
void SettingsWriteString(const char* section, const char* key, const char* value);
/* Replaces every key of the section with keyList: "key=value" texts, each
 * NUL-terminated, the list ended by an empty text. Nothing outside a
 * change. */
void SettingsWriteSection(const char* section, const char* keyList);
/* Puts the changed copy in the file's place. False when a step failed:
 * the file then stands as it was and the copy is gone. */
bool EndFileChange();

/* Removes the temporary files that clients no longer running (or this
 * process, under an earlier run of its number) left beside the settings
 * file, or beside the file a link to it names, when they were stopped in
 * the middle of a change: every name Kestrin makes there. */
void RemoveStaleTemporaries();

/* Releases what the settings layer keeps in memory; called at unload. */
void SettingsRelease();

/* Drops what Kestrin's own layer keeps of the file between calls, so that
 * the next read reads the file as it is on disk: another client may have
 * replaced it within the same tick of the file clock, or a hand edit kept
 * its size and time, which the kept identity alone would not show. */
void SettingsForgetFile();

/* Reads that found the file there but could not read it, since the start:
 * natively what Kestrin's layer could not read; on Windows a file held by
 * another program without read sharing past the wait, one the player may
 * not read, or a folder in its place, which the platform's functions
 * would read as a missing file. */
unsigned long SettingsFailedReads();

/* How long a read waits out another program holding the file for a
 * moment (Windows): the wait of the settings work under way, as given to
 * LockSettingsFile; CommandWaitMs until set, so that no command and no
 * start takes a moment's hold for an unreadable file. The steps of a
 * change, and the reads that load it back, wait up to CommandWaitMs
 * whatever is set. */
void SetSettingsFileWait(int waitMs);

/* What one cheap look at the settings file shows: its time, size and
 * identity, and for a file dated in the future its content's stamp too. */
struct SettingsStamp {
    bool exists;
    bool regular;
    /* Changed so lately that a further change within the same tick of the
     * file clock would not alter the stamp: such a stamp never counts as
     * unchanged, unless its content was stamped. */
    bool recent;
    /* The file is dated in the future (a clock set wrong, a copy from a
     * machine ahead of this one): it would stay recent for good, so the
     * look stamps its bytes in content, read whole. */
    bool hashed;
    int64_t size;
    int64_t modified;
    int64_t identity[2];
    uint64_t content;
};

/* One look at the file: one system call, and for a file dated in the
 * future one read of its bytes (in a buffer on the stack). */
void LookAtSettingsFile(SettingsStamp* stamp);
/* True when both looks show the same settled file, or the same bytes of
 * a file dated in the future, or both show none. */
bool SameSettingsStamp(const SettingsStamp* a, const SettingsStamp* b);

#endif
