/*
 * Kestrin's own reader and writer of INI files, for platforms that have no
 * private-profile functions. It gives the same results as those functions:
 * section and key names compared without case, the first section of a name
 * is the one read and written, values trimmed of surrounding blanks and of
 * one pair of matching quotes, lines ended by any run of CR and LF, a name
 * or value ending at a NUL byte, the file written with CRLF line ends, a new
 * key appended to its section and a new section appended to the file. A
 * file with a UTF-8 or UTF-16 mark is Unicode: it is written back in its
 * form, and what callers read and write goes through the Western code page
 * on the way, as the platform's 8-bit functions convert it (see
 * ini_text_form.h). No file is refused for what it holds.
 *
 * The parsed file is kept while the file on disk is unchanged (size,
 * modification time, identity), so a run of reads parses it once. Every
 * change is written with one atomic rewrite: a temporary file of a unique
 * name, created exclusively in the same folder, flushed, then renamed over
 * the old one. A change that would leave the text as it is does not touch
 * the file. A failed write leaves the old file whole and reports nothing.
 *
 * A file that is there but cannot be read whole (not a regular file, an
 * open or read that fails, fewer bytes than it holds, no memory for it)
 * reads as missing, every read giving its default, and is never written:
 * a write would replace it with what little was read. IniFailedReads
 * counts such reads, so that a caller can tell them from a missing file.
 */
#ifndef KESTRIN_PROFILE_INI_PROFILE_H
#define KESTRIN_PROFILE_INI_PROFILE_H

#include <stddef.h>

/* The value of key in section, or def when the file, the section or the key
 * is missing (or the key has no '='). Cut to size-1 bytes, always
 * terminated. A NULL def reads as empty. */
void IniGetString(const char* section, const char* key, const char* def,
                  char* buffer, size_t size, const char* path);

/* The keys of the first section named section, as the platform's section
 * read gives them: "key=value" for each key, "key" for a line without '=',
 * comment lines (a name beginning with ';') left out, each entry
 * NUL-terminated and the list ended by an empty entry. Returns the length
 * without the final NUL; a list that does not fit is cut, ended by two
 * NULs, and size-2 is returned. A missing file or section gives an empty
 * list. */
size_t IniGetSection(const char* section, char* buffer, size_t size, const char* path);

/* As IniGetSection, from the copy of the file that the last call on path
 * looked at (or wrote), without looking at the file again; looks when no
 * copy of path is kept. For a run of reads that sees one state of the file
 * for one look. */
size_t IniGetKeptSection(const char* section, char* buffer, size_t size, const char* path);

/* Stores value under section and key, creating the file, the section and the
 * key as needed. Leading blanks of the value are not kept. */
void IniWriteString(const char* section, const char* key, const char* value, const char* path);

/* Replaces every key of section with keyList: "key=value" texts, each
 * NUL-terminated, the list ended by an empty text. A section that does not
 * exist is created only when the list holds a key. */
void IniWriteSection(const char* section, const char* keyList, const char* path);

/* Drops the parsed file kept in memory: the next call reads the file again,
 * whatever its identity says. The text of a file in the form a rewrite
 * writes (this client's own write, mostly) is still kept, so that the next
 * write of that file, finding the same bytes in it, need not check that
 * form again; only IniRelease frees it. */
void IniForget();

/* Frees everything the layer keeps (IniForget's and the kept text); for
 * unload. */
void IniRelease();

/* Reads (and writes, which read first) that found the file there but could
 * not read it, since the start; each such call counts. */
extern unsigned long IniFailedReads;

/* Writes that were to change the file but could not (the file refused, a
 * step of its rewrite failing, no memory), since the start. */
extern unsigned long IniFailedWrites;

/* Counters of real file work, for the tests and benchmarks that guard the
 * per-frame and per-load costs. */
struct IniCounters {
    unsigned long looks;    /* file's identity asked of the system */
    unsigned long parses;   /* file read from disk and parsed */
    unsigned long rewrites; /* file replaced on disk */
};
extern IniCounters IniStats;

/* Fault seam: the steps of a rewrite, and of a read, that can fail. When
 * IniFailHook is set and returns non-zero for a step, that step fails as the
 * system call would: the rename is made for real and refused by the system,
 * the read's open as for an unreadable file, the read itself by ending early
 * (a short read), its memory as an allocation. */
enum IniStep {
    IniStepOpen, IniStepWrite, IniStepFlush, IniStepClose, IniStepRename,
    IniStepReadOpen, IniStepRead, IniStepReadMemory
};
extern int (*IniFailHook)(IniStep step);

#endif
