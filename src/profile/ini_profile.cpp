#include "profile/ini_profile.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "profile/ini_file_access.h"
#include "profile/ini_text_form.h"
#include "text/profile_value.h"

IniCounters IniStats;
int (*IniFailHook)(IniStep step);
unsigned long IniFailedReads;

namespace {

struct IniKey {
    char* name;
    char* value; /* NULL for a line without '=' */
};

struct IniSection {
    char* name;
    IniKey* keys;
    size_t count;
    size_t capacity;
};

enum { NativePathSize = 4096 };

/* The one file kept parsed: the host uses a single settings file. */
struct ParsedFile {
    bool valid;
    bool unreadable; /* the file at identity could not be read: nothing is written */
    IniTextForm form; /* the form the file is written back in */
    char path[NativePathSize];
    FileIdentity identity;
    IniSection* sections;
    size_t count;
    size_t capacity;
};

ParsedFile Parsed;

bool Fails(IniStep step)
{
    return IniFailHook && IniFailHook(step) != 0;
}

bool IsProfileSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x1a;
}

void Trim(const char** start, const char** end)
{
    while (*start < *end && IsProfileSpace(**start))
        (*start)++;
    while (*end > *start && IsProfileSpace((*end)[-1]))
        (*end)--;
}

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
    return *stored == '\0';
}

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

void FreeParsed()
{
    for (size_t i = 0; i < Parsed.count; i++)
        FreeSection(&Parsed.sections[i]);
    free(Parsed.sections);
    Parsed.sections = NULL;
    Parsed.count = Parsed.capacity = 0;
    Parsed.valid = false;
    Parsed.unreadable = false;
    Parsed.form = IniFormPlain;
}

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

/* Builds the sections from the file's text, line by line. A line ends at
 * any run of CR and LF bytes, so CR-only files and a lone CR inside a line
 * split as the platform splits them. A NUL byte is text like any other while
 * the line is split at its '=' and trimmed; a name or value that holds one
 * then ends there, as a C string does. */
bool ParseText(const char* text, size_t length)
{
    IniSection* current = AppendSection(CopyString(""));
    if (!current)
        return false;
    const char* end = text + length;
    const char* line = text;
    while (line < end) {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            lineEnd++;
        const char* next = lineEnd;
        while (next < end && (*next == '\n' || *next == '\r'))
            next++;
        const char* start = line;
        Trim(&start, &lineEnd);
        line = next;
        if (start == lineEnd)
            continue;
        if (*start == '[') {
            const char* close = NULL;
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

/* The file's identity now; every look is counted, since looks are what a
 * frame may spend on the file. */
FileIdentity Identify(const char* native)
{
    IniStats.looks++;
    return IniLookAtFile(native);
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b)
{
    return a.exists == b.exists && a.regular == b.regular && a.writable == b.writable &&
           a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
           a.modifiedNanoseconds == b.modifiedNanoseconds && a.device == b.device &&
           a.inode == b.inode && a.mode == b.mode;
}

/* The whole file's bytes into a new buffer. False when any of it cannot be
 * had: the file cannot be opened, a read fails, fewer bytes come than the
 * file holds, or there is no memory for them. A file that is not a regular
 * file is never opened for reading (a FIFO would block the game). */
bool ReadWholeFile(const char* native, FileIdentity* id, char** out, size_t* outLength)
{
    *out = NULL;
    *outLength = 0;
    size_t length = 0, capacity = 0;
    char* text = NULL;
    bool ok = true;
    int fd = Fails(IniStepReadOpen) ? -1 : IniOpenForReading(native, id);
    if (fd < 0)
        return false;
    for (;;) {
        if (length == capacity) {
            size_t grown = capacity ? capacity * 2 : (size_t)id->size + 1;
            char* bigger = Fails(IniStepReadMemory) ? NULL : (char*)realloc(text, grown);
            if (!bigger) {
                ok = false;
                break;
            }
            text = bigger;
            capacity = grown;
        }
        /* A failing read step ends the file early, as a short read does. */
        size_t got = 0;
        if (!Fails(IniStepRead) && !IniReadSome(fd, text + length, capacity - length, &got)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        length += got;
    }
    IniCloseReading(fd);
    if (ok && (int64_t)length < id->size)
        ok = false;
    if (!ok) {
        free(text);
        return false;
    }
    *out = text;
    *outLength = length;
    return true;
}

/* Reads the file into Parsed unless what is kept is still the file on disk.
 * A missing file parses as empty. A file that is there but cannot be read
 * whole is remembered as unreadable: reads give their defaults, and no write
 * touches it, since a write would replace the file with what little was
 * read. */
bool Refresh(const char* path)
{
    char native[NativePathSize];
    IniNativePath(path, native, sizeof native);
    FileIdentity id = Identify(native);
    if ((Parsed.valid || Parsed.unreadable) && strcmp(Parsed.path, native) == 0 && SameIdentity(Parsed.identity, id)) {
        /* Every read of an unreadable file counts, not just the first. */
        if (Parsed.unreadable)
            IniFailedReads++;
        return Parsed.valid;
    }
    FreeParsed();
    memcpy(Parsed.path, native, sizeof native);
    char* raw = NULL;
    size_t length = 0;
    if (id.exists && (!id.regular || !ReadWholeFile(native, &id, &raw, &length))) {
        Parsed.identity = id;
        Parsed.unreadable = true;
        IniFailedReads++;
        return false;
    }
    Parsed.identity = id;
    IniStats.parses++;
    IniTextForm form = IniFormPlain;
    const char* text = "";
    size_t textLength = 0;
    char* decoded = NULL;
    if (!IniDecodeText(raw ? raw : "", length, &form, &text, &textLength, &decoded)) {
        free(raw);
        Parsed.unreadable = true;
        IniFailedReads++;
        return false;
    }
    bool ok = ParseText(text, textLength);
    free(decoded);
    free(raw);
    if (!ok) {
        FreeParsed();
        Parsed.unreadable = true;
        memcpy(Parsed.path, native, sizeof native);
        Parsed.identity = id;
        IniFailedReads++;
        return false;
    }
    Parsed.form = form;
    Parsed.valid = true;
    return true;
}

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

bool Append(char** buffer, size_t* length, size_t* capacity, const char* text, size_t n)
{
    if (*length + n + 1 > *capacity) {
        size_t grown = *capacity ? *capacity : 1024;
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

char* Serialize(size_t* outLength)
{
    char* buffer = NULL;
    size_t length = 0, capacity = 0;
    bool ok = Append(&buffer, &length, &capacity, "", 0);
    for (size_t i = 0; ok && i < Parsed.count; i++) {
        IniSection* section = &Parsed.sections[i];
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

/* Creates a temporary file of a name of its own beside target, exclusively:
 * a name that exists already, a planted link included, is never opened. */
FILE* CreateTemporary(const char* target, char* temporary, size_t size)
{
    static unsigned long sequence;
    unsigned long process = IniProcessId();
    for (int attempt = 0; attempt < 100; attempt++) {
        int n = snprintf(temporary, size, "%s.kestrin-%lx-%lx", target, process, ++sequence);
        if (n < 0 || (size_t)n >= size)
            return NULL;
        bool taken = false;
        FILE* file = IniCreateExclusively(temporary, &taken);
        if (!file && taken)
            continue;
        return file;
    }
    return NULL;
}

/* Puts text in native's place whole or not at all: written to a temporary
 * file, put on the disk, then renamed over the target. On failure the old
 * file stands as it was and no temporary file is left. */
bool ReplaceFile(const char* native, const char* text, size_t length, unsigned mode)
{
    char target[NativePathSize];
    IniReplacementTarget(native, target, sizeof target);
    char temporary[NativePathSize + 40];
    FILE* file = Fails(IniStepOpen) ? NULL : CreateTemporary(target, temporary, sizeof temporary);
    if (!file)
        return false;
    IniKeepMode(file, mode);
    bool ok = !Fails(IniStepWrite) && fwrite(text, 1, length, file) == length;
    ok = ok && !Fails(IniStepFlush) && fflush(file) == 0;
    ok = ok && IniFlushToDisk(file);
    bool closed = fclose(file) == 0 && !Fails(IniStepClose);
    ok = ok && closed;
    /* A failing rename step is a real rename that the system refuses (into
     * a folder that is not there), so what follows it is what follows a
     * rename that fails. */
    char refused[sizeof temporary + 16];
    snprintf(refused, sizeof refused, "%s.absent/file", temporary);
    ok = ok && IniRenameOver(temporary, Fails(IniStepRename) ? refused : target);
    if (!ok)
        remove(temporary);
    return ok;
}

/* Writes the parsed file back. On failure what is kept in memory is
 * dropped, so the next read sees the file as it is on disk. */
void Save()
{
    FileIdentity id = Parsed.identity;
    IniTextForm form = Parsed.form;
    bool ok = !(id.exists && (!id.regular || !id.writable));
    ok = ok && !(id.exists && !IniMayWrite(Parsed.path));
    size_t length = 0, storedLength = 0;
    char* text = ok ? Serialize(&length) : NULL;
    char* stored = text ? IniEncodeText(text, length, form, &storedLength) : NULL;
    ok = ok && stored && ReplaceFile(Parsed.path, stored, storedLength, id.exists ? id.mode : 0);
    free(text);
    FreeParsed();
    if (!ok) {
        free(stored);
        return;
    }
    IniStats.rewrites++;
    /* Keep what a read of the new file gives (names and values trimmed as
     * a parse trims them, and a plain file that now begins with a mark read
     * as Unicode), not the edited model: every call then sees the file as
     * it stands on disk, as the platform's functions do. */
    const char* reread = NULL;
    size_t rereadLength = 0;
    char* decoded = NULL;
    if (IniDecodeText(stored, storedLength, &form, &reread, &rereadLength, &decoded) &&
        ParseText(reread, rereadLength)) {
        Parsed.valid = true;
        Parsed.form = form;
        Parsed.identity = Identify(Parsed.path);
    } else {
        FreeParsed();
    }
    free(decoded);
    free(stored);
}

/* A caller's name or value in the parsed file's own form; NULL, counted as
 * a read that failed, when there is no memory for it. */
const char* Inward(const char* text, char** owned)
{
    const char* inward = IniInward(text, Parsed.form, owned);
    if (!inward)
        IniFailedReads++;
    return inward;
}

/* A parsed name or value as the caller gets it; NULL, counted as a read
 * that failed, when there is no memory for it. */
const char* Outward(const char* text, char** owned)
{
    const char* outward = IniOutward(text, Parsed.form, owned);
    if (!outward)
        IniFailedReads++;
    return outward;
}

} /* namespace */

void IniGetString(const char* section, const char* key, const char* def,
                  char* buffer, size_t size, const char* path)
{
    if (!buffer || size == 0)
        return;
    const char* found = NULL;
    char* shown = NULL;
    if (section && key && Refresh(path)) {
        char* ownSection = NULL;
        char* ownKey = NULL;
        const char* inSection = Inward(section, &ownSection);
        const char* inKey = inSection ? Inward(key, &ownKey) : NULL;
        IniSection* s = inKey ? FindSection(inSection) : NULL;
        IniKey* k = s ? FindKey(s, inKey) : NULL;
        if (k && k->value)
            found = Outward(k->value, &shown);
        free(ownSection);
        free(ownKey);
    }
    CopyProfileValue(found, def, buffer, size);
    free(shown);
}

namespace {

/* A key's name and value as a caller of the 8-bit functions gets them. */
struct ShownKey {
    const char* name;
    const char* value; /* NULL for a line without '=' */
    char* ownedName;
    char* ownedValue;
};

/* Fills shown with the key as a caller gets it; false, with nothing left to
 * free, when there is no memory for it. */
bool ShowKey(const IniKey* key, ShownKey* shown)
{
    shown->ownedName = shown->ownedValue = NULL;
    shown->value = NULL;
    shown->name = Outward(key->name, &shown->ownedName);
    if (shown->name && key->value)
        shown->value = Outward(key->value, &shown->ownedValue);
    if (!shown->name || (key->value && !shown->value)) {
        free(shown->ownedName);
        free(shown->ownedValue);
        return false;
    }
    return true;
}

/* Frees what ShowKey made. */
void UnshowKey(ShownKey* shown)
{
    free(shown->ownedName);
    free(shown->ownedValue);
}

/* Lists the first section of the name from what Parsed holds. */
size_t CopySection(const char* section, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    if (size < 3) {
        buffer[size - 1] = '\0';
        return 0;
    }
    /* The name compared whole, not trimmed, as the platform's section
     * read compares it. */
    char* ownSection = NULL;
    const char* inSection = section ? Inward(section, &ownSection) : NULL;
    IniSection* s = NULL;
    for (size_t i = 0; inSection && !s && i < Parsed.count; i++)
        if (SameNameIgnoringCase(Parsed.sections[i].name, inSection, inSection + strlen(inSection)))
            s = &Parsed.sections[i];
    free(ownSection);
    size_t used = 0;
    for (size_t i = 0; s && i < s->count; i++) {
        if (s->keys[i].name[0] == ';' || (s->keys[i].name[0] == '\0' && !s->keys[i].value))
            continue;
        ShownKey shown;
        if (!ShowKey(&s->keys[i], &shown))
            break;
        const ShownKey* k = &shown;
        size_t nameLength = strlen(k->name);
        size_t valueLength = k->value ? strlen(k->value) : 0;
        size_t entry = nameLength + (k->value ? 1 + valueLength : 0);
        if (used + entry + 1 >= size - 2) {
            /* Cut as the platform cuts: what fits, then two NULs. */
            char* at = buffer + used;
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
            UnshowKey(&shown);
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
        UnshowKey(&shown);
    }
    buffer[used] = '\0';
    buffer[used + 1] = '\0';
    return used;
}

} /* namespace */

size_t IniGetSection(const char* section, char* buffer, size_t size, const char* path)
{
    if (!Refresh(path)) {
        if (buffer && size > 0)
            memset(buffer, 0, size < 2 ? size : 2);
        return 0;
    }
    return CopySection(section, buffer, size);
}

size_t IniGetKeptSection(const char* section, char* buffer, size_t size, const char* path)
{
    char native[NativePathSize];
    IniNativePath(path, native, sizeof native);
    if (!Parsed.valid || strcmp(Parsed.path, native) != 0)
        return IniGetSection(section, buffer, size, path);
    return CopySection(section, buffer, size);
}

namespace {

/* IniWriteString on the file just refreshed, with its texts in the file's
 * own form. */
void WriteKey(const char* section, const char* key, const char* value)
{
    while (IsProfileSpace(*value))
        value++;
    IniSection* s = FindSection(section);
    IniKey* k = s ? FindKey(s, key) : NULL;
    if (k && k->value && strcmp(k->value, value) == 0)
        return;
    char* stored = CopyString(value);
    if (!stored)
        return;
    if (!s)
        s = AppendSection(CopyWithoutLeadingBlanks(section));
    if (s && !k)
        k = AppendKey(s, CopyWithoutLeadingBlanks(key), NULL);
    if (!k) {
        free(stored);
        FreeParsed();
        return;
    }
    free(k->value);
    k->value = stored;
    Save();
}

/* IniWriteSection on the file just refreshed, with its texts in the
 * file's own form. */
void WriteSection(const char* section, const char* keyList)
{
    /* Every section of the name is emptied (the name compared whole, not
     * trimmed); the new keys then go to the first one. */
    bool changed = false;
    for (size_t i = 0; i < Parsed.count; i++) {
        IniSection* each = &Parsed.sections[i];
        if (each->name[0] && each->count > 0 && SameNameIgnoringCase(each->name, section, section + strlen(section))) {
            char* name = each->name;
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
        if (!s || !AppendKey(s, CopyRange(nameStart, equals), CopyWithoutLeadingBlanks(equals + 1))) {
            FreeParsed();
            return;
        }
        changed = true;
    }
    if (changed)
        Save();
}

/* A key list ("key=value" texts, each NUL-terminated, ended by an empty
 * one) in the file's own form, in a new buffer that *owned takes (none for
 * a plain file); NULL when there is no memory. */
const char* InwardList(const char* keyList, char** owned)
{
    *owned = NULL;
    if (Parsed.form == IniFormPlain)
        return keyList;
    size_t length = 0;
    for (const char* entry = keyList; *entry; entry += strlen(entry) + 1)
        length += strlen(entry) + 1;
    /* A byte becomes at most three in UTF-8. */
    char* list = (char*)malloc(3 * length + 1);
    if (!list) {
        IniFailedReads++;
        return NULL;
    }
    size_t used = 0;
    for (const char* entry = keyList; *entry; entry += strlen(entry) + 1) {
        char* converted = NULL;
        if (!Inward(entry, &converted)) {
            free(list);
            return NULL;
        }
        size_t n = strlen(converted);
        memcpy(list + used, converted, n + 1);
        used += n + 1;
        free(converted);
    }
    list[used] = '\0';
    *owned = list;
    return list;
}

} /* namespace */

void IniWriteString(const char* section, const char* key, const char* value, const char* path)
{
    if (!section || !key || !value || !Refresh(path))
        return;
    char* ownSection = NULL;
    char* ownKey = NULL;
    char* ownValue = NULL;
    const char* inSection = Inward(section, &ownSection);
    const char* inKey = inSection ? Inward(key, &ownKey) : NULL;
    const char* inValue = inKey ? Inward(value, &ownValue) : NULL;
    if (inValue)
        WriteKey(inSection, inKey, inValue);
    free(ownSection);
    free(ownKey);
    free(ownValue);
}

void IniWriteSection(const char* section, const char* keyList, const char* path)
{
    if (!section || !keyList || !Refresh(path))
        return;
    char* ownSection = NULL;
    char* ownList = NULL;
    const char* inSection = Inward(section, &ownSection);
    const char* inList = inSection ? InwardList(keyList, &ownList) : NULL;
    if (inList)
        WriteSection(inSection, inList);
    free(ownSection);
    free(ownList);
}

void IniForget()
{
    FreeParsed();
}
