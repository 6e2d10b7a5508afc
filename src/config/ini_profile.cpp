/*
 * Reads and writes INI files in the manner of the Windows profile functions, with the last file
 * used kept parsed in memory. Reads and writes go through Refresh, which parses again when the
 * path or the file's identity has changed; only the kept-section read may skip that look. Writers
 * edit the model in Parsed, and Save then turns it into text, puts a new file in place of the old
 * one and parses that text back. Parsed is shared by all of it without a lock, so calls must not
 * overlap, and pointers into it end with FreeParsed.
 */
#include "config/ini_profile.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#  include <io.h>
#  include <windows.h>
#else
#  include <limits.h>
#  include <unistd.h>
#endif

// Counts the looks at a file's identity, the parses done by Refresh and the rewrites that
// succeeded.
IniCounters IniStats;
// When set, it is asked before or after each step of ReplaceFile, and a nonzero answer makes that
// step count as failed. Left null, it fails nothing.
int (*IniFailHook)(IniStep step);

namespace {

// Both strings are heap copies owned by the key and freed with its section.
struct IniKey {
    char* name;
    char* value; /* NULL for a line without '=' */
};

// Sections with the same name stay separate entries in file order, and lookups take the first. The
// unnamed one at index 0 holds the lines that precede any header.
struct IniSection {
    char* name;
    IniKey* keys;
    size_t count;
    size_t capacity;
};

// What a stat call tells about a file; two equal identities are taken to mean that the content has
// not changed. All zero stands for a file that could not be looked at. On Windows the nanoseconds,
// device and inode stay zero.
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
};

enum { NativePathSize = 4096 };

/* The one file kept parsed: the host uses a single settings file. */
struct ParsedFile {
    // While false, path and identity say nothing about the sections, and Refresh has to read the
    // file.
    bool valid;
    char path[NativePathSize];
    FileIdentity identity;
    IniSection* sections;
    size_t count;
    size_t capacity;
};

ParsedFile Parsed;

// 0x1a is Ctrl-Z, the old DOS end-of-file mark; counting it as a blank makes one at the end of a
// file disappear in Trim.
bool IsProfileSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x1a;
}

// Narrows the range from both ends without touching the text. A range of blanks only ends up
// empty, with start equal to end.
void Trim(const char** start, const char** end)
{
    while (*start < *end && IsProfileSpace(**start))
        (*start)++;
    while (*end > *start && IsProfileSpace((*end)[-1]))
        (*end)--;
}

// The range needs no NUL of its own, so pieces of a line can be copied straight from the file's
// text. The caller owns the copy; NULL means out of memory.
char* CopyRange(const char* start, const char* end)
{
    size_t n = (size_t)(end - start);
    char* copy = (char*)malloc(n + 1);
    if (!copy)
        return NULL;
    memcpy(copy, start, n);
    copy[n] = '\0';
    return copy;
}

char* CopyString(const char* text)
{
    return CopyRange(text, text + strlen(text));
}

// Compares a stored, NUL-ended name with a range. Only A to Z are folded, so the result does not
// depend on the locale, and other bytes must match exactly.
bool SameNameIgnoringCase(const char* stored, const char* start, const char* end)
{
    const char* p = start;
    for (; p < end; p++, stored++) {
        char a = *stored, b = *p;
        if (a == '\0')
            return false;
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = (char)(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    // The range may be a mere prefix: "Auto" against a stored "AutoDelay" gets this far and is
    // refused here.
    return *stored == '\0';
}

// Leaves the section empty but usable, so that IniWriteSection can clear a section and fill it
// again in its old place.
void FreeSection(IniSection* section)
{
    for (size_t i = 0; i < section->count; i++) {
        free(section->keys[i].name);
        free(section->keys[i].value);
    }
    free(section->keys);
    free(section->name);
    section->keys = NULL;
    section->count = section->capacity = 0;
    section->name = NULL;
}

// Path and identity are left as they are: Save still uses the path afterwards. Calling it on an
// empty model does no harm.
void FreeParsed()
{
    for (size_t i = 0; i < Parsed.count; i++)
        FreeSection(&Parsed.sections[i]);
    free(Parsed.sections);
    Parsed.sections = NULL;
    Parsed.count = Parsed.capacity = 0;
    Parsed.valid = false;
}

// Owns the name from the call on, even on failure. A NULL name counts as a failed copy, so callers
// can pass a copy's result unchecked. Growing may move the array, which ends earlier section
// pointers.
IniSection* AppendSection(char* ownedName)
{
    if (!ownedName)
        return NULL;
    if (Parsed.count == Parsed.capacity) {
        size_t capacity = Parsed.capacity ? Parsed.capacity * 2 : 8;
        IniSection* grown = (IniSection*)realloc(Parsed.sections, capacity * sizeof *grown);
        if (!grown) {
            free(ownedName);
            return NULL;
        }
        Parsed.sections = grown;
        Parsed.capacity = capacity;
    }
    IniSection* section = &Parsed.sections[Parsed.count++];
    section->name = ownedName;
    section->keys = NULL;
    section->count = section->capacity = 0;
    return section;
}

/* Takes ownership of name and value; both are freed on failure. */
IniKey* AppendKey(IniSection* section, char* name, char* value)
{
    // A failed copy of the name must still release the value, since the caller has given both
    // away.
    if (!name) {
        free(value);
        return NULL;
    }
    if (section->count == section->capacity) {
        size_t capacity = section->capacity ? section->capacity * 2 : 8;
        IniKey* grown = (IniKey*)realloc(section->keys, capacity * sizeof *grown);
        if (!grown) {
            free(name);
            free(value);
            return NULL;
        }
        section->keys = grown;
        section->capacity = capacity;
    }
    IniKey* key = &section->keys[section->count++];
    key->name = name;
    key->value = value;
    return key;
}

/* Builds the sections from the file's text, line by line. */
bool ParseText(const char* text, size_t length)
{
    // This unnamed section gives lines ahead of the first header a place to go, so current is set
    // from the start.
    IniSection* current = AppendSection(CopyString(""));
    if (!current)
        return false;
    const char* end = text + length;
    const char* line = text;
    while (line < end) {
        const char* lineEnd = (const char*)memchr(line, '\n', (size_t)(end - line));
        if (!lineEnd)
            lineEnd = end;
        const char* next = lineEnd < end ? lineEnd + 1 : end;
        /* A NUL ends the line's usable text. */
        const char* nul = (const char*)memchr(line, '\0', (size_t)(lineEnd - line));
        if (nul)
            lineEnd = nul;
        const char* start = line;
        Trim(&start, &lineEnd);
        line = next;
        // Blank lines are not kept, so a rewrite drops them. Comment lines go on as keys and
        // survive it.
        if (start == lineEnd)
            continue;
        if (*start == '[') {
            const char* close = NULL;
            // Searched from the end, so the last bracket closes the name: "[a]b] x" gives "a]b",
            // and the text after it is dropped. A line with no closing bracket is treated as a key
            // line.
            for (const char* p = lineEnd; p > start; p--)
                if (p[-1] == ']') {
                    close = p - 1;
                    break;
                }
            if (close) {
                const char* nameStart = start + 1;
                const char* nameEnd = close;
                Trim(&nameStart, &nameEnd);
                current = AppendSection(CopyRange(nameStart, nameEnd));
                if (!current)
                    return false;
                continue;
            }
        }
        // The first equals sign splits the line: "a=b=c" gives the name "a" and the value "b=c".
        // "a=" gives an empty value, which is not the same as the NULL of a bare "a".
        const char* equals = (const char*)memchr(start, '=', (size_t)(lineEnd - start));
        char* name;
        char* value = NULL;
        if (equals) {
            const char* nameEnd = equals;
            const char* nameStart = start;
            Trim(&nameStart, &nameEnd);
            const char* valueStart = equals + 1;
            const char* valueEnd = lineEnd;
            Trim(&valueStart, &valueEnd);
            name = CopyRange(nameStart, nameEnd);
            value = CopyRange(valueStart, valueEnd);
            if (!value) {
                free(name);
                return false;
            }
        } else {
            name = CopyRange(start, lineEnd);
        }
        if (!AppendKey(current, name, value))
            return false;
    }
    return true;
}

// Cuts the path to size - 1 bytes. Outside Windows, backslashes become slashes, so "cfg\a.ini"
// opens as "cfg/a.ini".
void NativePath(const char* path, char* native, size_t size)
{
    size_t n = strnlen(path, size - 1);
    memcpy(native, path, n);
    native[n] = '\0';
#if !defined(_WIN32)
    for (size_t i = 0; i < n; i++)
        if (native[i] == '\\')
            native[i] = '/';
#endif
}

// When the stat call fails, the zeroed identity is returned, so a file that appears later compares
// as different.
FileIdentity Identify(const char* native)
{
    IniStats.looks++;
    FileIdentity id;
    memset(&id, 0, sizeof id);
#if defined(_WIN32)
    struct _stat64 st;
    if (_stat64(native, &st) != 0)
        return id;
    id.exists = true;
    id.regular = (st.st_mode & _S_IFREG) != 0;
    id.writable = (st.st_mode & _S_IWRITE) != 0;
    id.size = st.st_size;
    id.modifiedSeconds = st.st_mtime;
    id.mode = st.st_mode;
#else
    struct stat st;
    if (stat(native, &st) != 0)
        return id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    /* A file without any write bit is read-only even for root, as the
     * platform's read-only attribute is; whether this user may write it
     * is asked only when it is about to be (see Save). */
    id.writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    id.size = (int64_t)st.st_size;
    id.modifiedSeconds = (int64_t)st.st_mtim.tv_sec;
    id.modifiedNanoseconds = (int64_t)st.st_mtim.tv_nsec;
    id.device = (uint64_t)st.st_dev;
    id.inode = (uint64_t)st.st_ino;
    id.mode = (unsigned)st.st_mode;
#endif
    return id;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b)
{
    return a.exists == b.exists && a.regular == b.regular && a.writable == b.writable &&
           a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
           a.modifiedNanoseconds == b.modifiedNanoseconds && a.device == b.device &&
           a.inode == b.inode && a.mode == b.mode;
}

/* Reads the file into Parsed unless what is kept is still the file on disk.
 * A missing, unreadable or non-regular file parses as empty. */
bool Refresh(const char* path)
{
    char native[NativePathSize];
    NativePath(path, native, sizeof native);
    // Taken before the content is read: if the file changes during the read, the kept identity is
    // the older one and the next look can tell them apart.
    FileIdentity id = Identify(native);
    if (Parsed.valid && strcmp(Parsed.path, native) == 0 && SameIdentity(Parsed.identity, id))
        return true;
    FreeParsed();
    memcpy(Parsed.path, native, sizeof native);
    Parsed.identity = id;
    char* text = NULL;
    size_t length = 0;
    // Something that is not a regular file is not opened at all; opening a named pipe, for
    // instance, could block.
    if (id.exists && id.regular) {
        FILE* file = fopen(native, "rb");
        if (file) {
            size_t capacity = 0;
            for (;;) {
                if (length == capacity) {
                    size_t grown = capacity ? capacity * 2 : 4096;
                    char* bigger = (char*)realloc(text, grown);
                    if (!bigger)
                        break;
                    text = bigger;
                    capacity = grown;
                }
                size_t got = fread(text + length, 1, capacity - length, file);
                if (got == 0)
                    break;
                length += got;
            }
            fclose(file);
        }
    }
    IniStats.parses++;
    // Parsing fails only when memory runs out, and may leave some sections behind, which are
    // dropped below.
    bool ok = ParseText(text ? text : "", length);
    free(text);
    if (!ok) {
        FreeParsed();
        return false;
    }
    Parsed.valid = true;
    return true;
}

// The wanted name is trimmed, and an empty one finds the unnamed section. The pointer holds only
// until a section is appended or the model is freed.
IniSection* FindSection(const char* name)
{
    const char* start = name;
    const char* end = name + strlen(name);
    Trim(&start, &end);
    for (size_t i = 0; i < Parsed.count; i++)
        if (SameNameIgnoringCase(Parsed.sections[i].name, start, end))
            return &Parsed.sections[i];
    return NULL;
}

// Also finds lines without an equals sign, so callers must check value for NULL.
IniKey* FindKey(IniSection* section, const char* name)
{
    const char* start = name;
    const char* end = name + strlen(name);
    Trim(&start, &end);
    for (size_t i = 0; i < section->count; i++)
        if (SameNameIgnoringCase(section->keys[i].name, start, end))
            return &section->keys[i];
    return NULL;
}

/* New names and values lose their leading blanks; trailing ones stay
 * until the file is read again. */
char* CopyWithoutLeadingBlanks(const char* text)
{
    while (IsProfileSpace(*text))
        text++;
    return CopyString(text);
}

// Keeps the text NUL-ended, hence the one extra byte in the size check. On failure the old buffer
// stays with the caller, who frees it.
bool Append(char** buffer, size_t* length, size_t* capacity, const char* text, size_t n)
{
    if (*length + n + 1 > *capacity) {
        size_t grown = *capacity ? *capacity : 1024;
        // Doubles until the text fits: 1000 bytes held plus 100 new need 1101, so 1024 grows to
        // 2048.
        while (*length + n + 1 > grown)
            grown *= 2;
        char* bigger = (char*)realloc(*buffer, grown);
        if (!bigger)
            return false;
        *buffer = bigger;
        *capacity = grown;
    }
    memcpy(*buffer + *length, text, n);
    *length += n;
    (*buffer)[*length] = '\0';
    return true;
}

bool AppendText(char** buffer, size_t* length, size_t* capacity, const char* text)
{
    return Append(buffer, length, capacity, text, strlen(text));
}

// The caller frees the result. Lines end in CR LF whatever the file used before.
char* Serialize(size_t* outLength)
{
    char* buffer = NULL;
    size_t length = 0, capacity = 0;
    // Appending nothing still allocates the buffer, so an empty model gives an empty text rather
    // than NULL, which Save takes as failure.
    bool ok = Append(&buffer, &length, &capacity, "", 0);
    for (size_t i = 0; ok && i < Parsed.count; i++) {
        IniSection* section = &Parsed.sections[i];
        // The unnamed section gets no header; since it is first, its lines land ahead of every
        // header and are read back into it.
        if (section->name[0])
            ok = AppendText(&buffer, &length, &capacity, "[") &&
                 AppendText(&buffer, &length, &capacity, section->name) &&
                 AppendText(&buffer, &length, &capacity, "]\r\n");
        for (size_t k = 0; ok && k < section->count; k++) {
            ok = AppendText(&buffer, &length, &capacity, section->keys[k].name);
            if (ok && section->keys[k].value)
                ok = AppendText(&buffer, &length, &capacity, "=") &&
                     AppendText(&buffer, &length, &capacity, section->keys[k].value);
            if (ok)
                ok = AppendText(&buffer, &length, &capacity, "\r\n");
        }
    }
    if (!ok) {
        free(buffer);
        return NULL;
    }
    *outLength = length;
    return buffer;
}

bool Fails(IniStep step)
{
    return IniFailHook && IniFailHook(step) != 0;
}

/* The file a rewrite replaces: a link is followed so that it stays a link. */
void ReplacementTarget(const char* native, char* target, size_t size)
{
#if !defined(_WIN32)
    // Resolving fails for a file that does not exist yet, and the path is then used as given.
    char resolved[PATH_MAX];
    if (realpath(native, resolved) && strlen(resolved) < size) {
        memcpy(target, resolved, strlen(resolved) + 1);
        return;
    }
#endif
    snprintf(target, size, "%s", native);
}

// Writes the whole text to a new file beside the target and then renames it over the target, so a
// failure before the rename leaves the old file as it was. Being in the same directory keeps both
// on one file system, which rename needs.
bool ReplaceFile(const char* native, const char* text, size_t length, unsigned mode)
{
    char target[NativePathSize];
    ReplacementTarget(native, target, sizeof target);
    // The suffix takes 12 characters and the NUL one more, so 16 extra bytes are enough for the
    // longest target.
    char temporary[NativePathSize + 16];
    int n = snprintf(temporary, sizeof temporary, "%s.kestrin-new", target);
    if (n < 0 || (size_t)n >= sizeof temporary)
        return false;
    FILE* file = Fails(IniStepOpen) ? NULL : fopen(temporary, "wb");
    if (!file)
        return false;
#if !defined(_WIN32)
    // Gives the new file the old one's permissions, which the rename would otherwise replace with
    // the defaults. Mode 0 means there was no old file; the mask strips the file type bits.
    if (mode)
        fchmod(fileno(file), (mode_t)(mode & 07777));
#else
    (void)mode;
#endif
    bool ok = !Fails(IniStepWrite) && fwrite(text, 1, length, file) == length;
    ok = ok && !Fails(IniStepFlush) && fflush(file) == 0;
#if defined(_WIN32)
    ok = ok && _commit(_fileno(file)) == 0;
#else
    // The content has to reach the disk before the rename does, or a crash between them could
    // leave the name on an incomplete file.
    ok = ok && fsync(fileno(file)) == 0;
#endif
    // Closing comes first in the condition, so the handle is released even after an earlier
    // failure. It also has to be closed before Windows can move the file.
    bool closed = fclose(file) == 0 && !Fails(IniStepClose);
    ok = ok && closed;
#if defined(_WIN32)
    ok = ok && !Fails(IniStepRename) &&
         MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    ok = ok && !Fails(IniStepRename) && rename(temporary, target) == 0;
#endif
    if (!ok)
        remove(temporary);
    return ok;
}

/* Writes the parsed file back. On failure what is kept in memory is
 * dropped, so the next read sees the file as it is on disk. */
void Save()
{
    FileIdentity id = Parsed.identity;
    // Has to be checked here because a rename replaces even a read-only file: it needs rights on
    // the directory, not on the file. A file that does not exist passes.
    bool ok = !(id.exists && (!id.regular || !id.writable));
#if !defined(_WIN32)
    ok = ok && !(id.exists && access(Parsed.path, W_OK) != 0);
#endif
    size_t length = 0;
    char* text = ok ? Serialize(&length) : NULL;
    ok = ok && text && ReplaceFile(Parsed.path, text, length, id.exists ? id.mode : 0);
    FreeParsed();
    if (!ok) {
        free(text);
        return;
    }
    IniStats.rewrites++;
    /* Keep what a read of the new file gives (names and values trimmed as
     * a parse trims them), not the edited model: every call then sees the
     * file as it stands on disk, as the platform's functions do. */
    if (ParseText(text, length)) {
        Parsed.valid = true;
        // Takes the new file's identity, so the next Refresh finds it unchanged and does not parse
        // again.
        Parsed.identity = Identify(Parsed.path);
    } else {
        FreeParsed();
    }
    free(text);
}

} /* namespace */

void IniGetString(const char* section, const char* key, const char* def,
                  char* buffer, size_t size, const char* path)
{
    // With a usable buffer the result is NUL-ended on every path below. The default serves for a
    // missing section or key, a line without an equals sign, and a failed Refresh; a stored empty
    // value counts as found.
    if (!buffer || size == 0)
        return;
    const char* found = NULL;
    if (section && key && Refresh(path)) {
        IniSection* s = FindSection(section);
        IniKey* k = s ? FindKey(s, key) : NULL;
        if (k && k->value)
            found = k->value;
    }
    size_t n;
    if (found) {
        n = strlen(found);
    } else {
        /* The default loses its trailing blanks, then its quotes like a
         * stored value. */
        found = def ? def : "";
        n = strlen(found);
        while (n > 0 && found[n - 1] == ' ')
            n--;
    }
    // One matching pair is removed. A single quote character alone is shorter than 2 and stays.
    bool quoted = n >= 2 && (found[0] == '"' || found[0] == '\'') && found[n - 1] == found[0];
    if (quoted) {
        found++;
        // With size 8, a quoted "abcdefg" leaves n at 7 and is cut to "abcdef", while a quoted
        // "abcdefgh" leaves 8 and is cut to "abcdefg".
        n -= 2;
    }
    /* The platform cuts before it drops the closing quote: a quoted text of
     * exactly size-1 characters loses its last one with the quote. */
    if (quoted && n == size - 1)
        n--;
    if (n > size - 1)
        n = size - 1;
    memcpy(buffer, found, n);
    buffer[n] = '\0';
}

namespace {

/* Lists the first section of the name from what Parsed holds. */
size_t CopySection(const char* section, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    // Below 3 bytes there is no room for a character and the two closing NULs, and size - 2
    // further down would reach zero or wrap around.
    if (size < 3) {
        buffer[size - 1] = '\0';
        return 0;
    }
    /* The name compared whole, not trimmed, as the platform's section
     * read compares it. */
    IniSection* s = NULL;
    for (size_t i = 0; section && !s && i < Parsed.count; i++)
        if (SameNameIgnoringCase(Parsed.sections[i].name, section, section + strlen(section)))
            s = &Parsed.sections[i];
    size_t used = 0;
    for (size_t i = 0; s && i < s->count; i++) {
        const IniKey* k = &s->keys[i];
        // Skips comments and nameless bare lines; a nameless line that has a value is still
        // listed.
        if (k->name[0] == ';' || (k->name[0] == '\0' && !k->value))
            continue;
        size_t nameLength = strlen(k->name);
        size_t valueLength = k->value ? strlen(k->value) : 0;
        size_t entry = nameLength + (k->value ? 1 + valueLength : 0);
        // An entry that exactly fills the space goes this way too. With size 10, "ab=cde" is
        // listed normally and gives 7, while "ab=cdef" is copied whole here and gives 8.
        if (used + entry + 1 >= size - 2) {
            /* Cut as the platform cuts: what fits, then two NULs. */
            char* at = buffer + used;
            // At least 1, because each entry listed before left used below size - 2. With size 10,
            // "abcdef=ghi" becomes "abcdef=g". Later entries are dropped.
            size_t room = size - 2 - used;
            memset(at, 0, size - used);
            size_t n = nameLength < room ? nameLength : room;
            memcpy(at, k->name, n);
            if (k->value && n < room) {
                at[n++] = '=';
                size_t v = valueLength < room - n ? valueLength : room - n;
                memcpy(at + n, k->value, v);
            }
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        memcpy(buffer + used, k->name, nameLength);
        used += nameLength;
        if (k->value) {
            buffer[used++] = '=';
            memcpy(buffer + used, k->value, valueLength);
            used += valueLength;
        }
        buffer[used++] = '\0';
    }
    // The last entry's own NUL is counted in used, these two are not. An empty or missing section
    // gives two NULs and 0.
    buffer[used] = '\0';
    buffer[used + 1] = '\0';
    return used;
}

} /* namespace */

// Looks at the file first, so the list reflects a change made on disk since the last call.
size_t IniGetSection(const char* section, char* buffer, size_t size, const char* path)
{
    if (!Refresh(path)) {
        if (buffer && size > 0)
            memset(buffer, 0, size < 2 ? size : 2);
        return 0;
    }
    return CopySection(section, buffer, size);
}

// Does not look at the disk when this path is the one kept, so several sections can be listed from
// the same state of the file. A change on disk stays unseen until another call refreshes.
size_t IniGetKeptSection(const char* section, char* buffer, size_t size, const char* path)
{
    char native[NativePathSize];
    NativePath(path, native, sizeof native);
    if (!Parsed.valid || strcmp(Parsed.path, native) != 0)
        return IniGetSection(section, buffer, size, path);
    return CopySection(section, buffer, size);
}

void IniWriteString(const char* section, const char* key, const char* value, const char* path)
{
    // A null value changes nothing; it does not delete the key as it would in the Windows
    // function.
    if (!section || !key || !value || !Refresh(path))
        return;
    while (IsProfileSpace(*value))
        value++;
    IniSection* s = FindSection(section);
    IniKey* k = s ? FindKey(s, key) : NULL;
    // An equal value, compared with case and with any quotes, causes no rewrite, so the file's
    // time stays as it is.
    if (k && k->value && strcmp(k->value, value) == 0)
        return;
    // Copied before the model is touched: if memory runs out here, the model still matches the
    // file.
    char* stored = CopyString(value);
    if (!stored)
        return;
    if (!s)
        s = AppendSection(CopyWithoutLeadingBlanks(section));
    if (s && !k)
        k = AppendKey(s, CopyWithoutLeadingBlanks(key), NULL);
    // A section may already have been added by now, so the model no longer matches the file and is
    // dropped unsaved.
    if (!k) {
        free(stored);
        FreeParsed();
        return;
    }
    // For a bare line the old value is NULL, and the line now becomes a name with a value.
    free(k->value);
    k->value = stored;
    Save();
}

// The list holds "name=value" entries, each ended by a NUL, with an empty entry closing it.
// Entries without an equals sign are skipped, and the section's old comments go with its old keys.
void IniWriteSection(const char* section, const char* keyList, const char* path)
{
    if (!section || !keyList || !Refresh(path))
        return;
    /* Every section of the name is emptied (the name compared whole, not
     * trimmed); the new keys then go to the first one. */
    bool changed = false;
    for (size_t i = 0; i < Parsed.count; i++) {
        IniSection* each = &Parsed.sections[i];
        // The unnamed section is left out, and one that is already empty does not count as a
        // change.
        if (each->name[0] && each->count > 0 && SameNameIgnoringCase(each->name, section, section + strlen(section))) {
            char* name = each->name;
            // Taken off the section first, so that FreeSection releases the keys but not the name;
            // the header then keeps its place in the file.
            each->name = NULL;
            FreeSection(each);
            each->name = name;
            changed = true;
        }
    }
    for (const char* entry = keyList; *entry; entry += strlen(entry) + 1) {
        const char* equals = strchr(entry, '=');
        if (!equals)
            continue;
        /* Looked up for each key, as the platform does: a section created
         * here keeps trailing blanks in its name, and then no longer
         * matches, until the file is read again. */
        IniSection* s = FindSection(section);
        if (!s)
            s = AppendSection(CopyWithoutLeadingBlanks(section));
        const char* nameStart = entry;
        while (nameStart < equals && IsProfileSpace(*nameStart))
            nameStart++;
        // Keys are added without a search for the same name, so repeated names all go into the
        // file and FindKey gives the first.
        if (!s || !AppendKey(s, CopyRange(nameStart, equals), CopyWithoutLeadingBlanks(equals + 1))) {
            FreeParsed();
            return;
        }
        changed = true;
    }
    // Clearing a section that is missing or already empty leaves the file unwritten.
    if (changed)
        Save();
}

// Makes the next call read the file even if its identity looks the same, and releases the memory
// held for it.
void IniForget()
{
    FreeParsed();
}
