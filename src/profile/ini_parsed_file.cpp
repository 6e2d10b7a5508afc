#include "profile/ini_parsed_file.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>


/* The layer's counters and fault seam (ini_profile.h). */
IniCounters IniStats;
int (*IniFailHook)(IniStep step);
unsigned long IniFailedReads;

namespace ini {

ParsedFile Parsed;
KeptWrite LastWrite;

/* The text of a missing file, which no block holds. */
static char NoText[1];

bool Fails(IniStep step)
{
    return IniFailHook && IniFailHook(step) != 0;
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
    return SameProfileName(stored, strlen(stored), start, (size_t)(end - start));
}

/* The block ends with the NUL after the text, which the unnamed first
 * section takes for its name. */
bool OwnedByText(const char* text)
{
    uintptr_t at = (uintptr_t)text, start = (uintptr_t)Parsed.text;
    return text && Parsed.text && at >= start && at <= start + Parsed.textLength;
}

void FreeText(char* text)
{
    if (!OwnedByText(text))
        free(text);
}

void FreeSection(IniSection* section)
{
    for (size_t i = 0; section->ownsTexts && i < section->count; i++) {
        FreeText(section->keys[i].name);
        FreeText(section->keys[i].value);
    }
    free(section->keys);
    FreeText(section->name);
    section->keys = NULL;
    section->count = section->capacity = 0;
    section->keysHashed = false;
    section->ownsTexts = false;
    section->name = NULL;
}

/* Frees the sections, and the text unless keep; Parsed then holds none. */
static void FreeParsedKeepingText(bool keep)
{
    for (size_t i = 0; i < Parsed.count; i++)
        FreeSection(&Parsed.sections[i]);
    free(Parsed.sections);
    Parsed.sections = NULL;
    Parsed.count = Parsed.capacity = 0;
    if (!keep && Parsed.text != NoText)
        free(Parsed.text);
    Parsed.text = NULL;
    Parsed.textLength = Parsed.parsedTo = Parsed.nextLineFeed = 0;
    Parsed.writtenFrom = NothingWritten;
    Parsed.valid = false;
    Parsed.unreadable = false;
    Parsed.form = IniFormPlain;
}

void FreeParsed()
{
    FreeParsedKeepingText(false);
}

void DropLastWrite()
{
    free(LastWrite.text);
    LastWrite.text = NULL;
    LastWrite.length = LastWrite.intactFrom = 0;
}

/* The parse cuts names and values in place only before parsedTo, so the
 * block is whole from the later of the two on. */
void ForgetParsedKeepingWrite()
{
    if (!Parsed.valid || Parsed.form != IniFormPlain || Parsed.writtenFrom == NothingWritten ||
        Parsed.writtenFrom > Parsed.textLength || Parsed.text == NoText) {
        FreeParsed();
        return;
    }
    DropLastWrite();
    memcpy(LastWrite.path, Parsed.path, sizeof LastWrite.path);
    LastWrite.text = Parsed.text;
    LastWrite.length = Parsed.textLength;
    LastWrite.intactFrom = Parsed.writtenFrom > Parsed.parsedTo ? Parsed.writtenFrom : Parsed.parsedTo;
    FreeParsedKeepingText(true);
}

/* The bytes compared start at a line of LastWrite's written text: its
 * intact start, or just after a line feed within it. */
size_t KnownWrittenFrom()
{
    if (Parsed.writtenFrom != NothingWritten || !LastWrite.text)
        return Parsed.writtenFrom;
    size_t from = Parsed.parsedTo > LastWrite.intactFrom ? Parsed.parsedTo : LastWrite.intactFrom;
    bool same = Parsed.valid && Parsed.form == IniFormPlain && LastWrite.length == Parsed.textLength &&
                strcmp(LastWrite.path, Parsed.path) == 0 && from <= LastWrite.length &&
                (from == LastWrite.intactFrom || LastWrite.text[from - 1] == '\n') &&
                memcmp(Parsed.text + from, LastWrite.text + from, LastWrite.length - from) == 0;
    DropLastWrite();
    if (same)
        Parsed.writtenFrom = from;
    return Parsed.writtenFrom;
}

IniSection* AppendSection(char* ownedName)
{
    if (!ownedName)
        return NULL;
    if (Parsed.count == Parsed.capacity) {
        size_t capacity = Parsed.capacity ? Parsed.capacity * 2 : 8;
        IniSection* grown = (IniSection*)realloc(Parsed.sections, capacity * sizeof *grown);
        if (!grown) {
            FreeText(ownedName);
            return NULL;
        }
        Parsed.sections = grown;
        Parsed.capacity = capacity;
    }
    IniSection* section = &Parsed.sections[Parsed.count++];
    section->name = ownedName;
    section->keys = NULL;
    section->count = section->capacity = 0;
    section->keysHashed = false;
    section->ownsTexts = !OwnedByText(ownedName);
    return section;
}

static void HashKey(IniKey* key)
{
    key->nameLength = strlen(key->name);
    key->nameHash = ProfileNameHash(key->name, key->nameLength);
}

/* Takes ownership of name and value; both are freed on failure. */
IniKey* AppendKey(IniSection* section, char* name, char* value)
{
    if (!name) {
        FreeText(value);
        return NULL;
    }
    if (section->count == section->capacity) {
        size_t capacity = section->capacity ? section->capacity * 2 : 8;
        IniKey* grown = (IniKey*)realloc(section->keys, capacity * sizeof *grown);
        if (!grown) {
            FreeText(name);
            FreeText(value);
            return NULL;
        }
        section->keys = grown;
        section->capacity = capacity;
    }
    IniKey* key = &section->keys[section->count++];
    key->name = name;
    key->value = value;
    if (!OwnedByText(name) || (value && !OwnedByText(value)))
        section->ownsTexts = true;
    if (section->keysHashed)
        HashKey(key);
    return key;
}

bool KeepText(char* text, size_t length)
{
    if (!text)
        text = NoText;
    Parsed.text = text;
    Parsed.textLength = length;
    Parsed.parsedTo = 0;
    Parsed.writtenFrom = NothingWritten;
    Parsed.nextLineFeed = length + 1; /* not looked for yet */
    text[length] = '\0';
    return AppendSection(text + length) != NULL;
}

/* Parses the line at parsedTo into the last section, or into a new one
 * for a section line, and moves parsedTo past it; false without memory. A
 * line ends at any run of CR and LF bytes, so CR-only files and a lone CR
 * inside a line split as the platform splits them. A NUL byte is text like
 * any other while the line is split at its '=' and trimmed; a name or
 * value that holds one then ends there, as a C string does. Each name and
 * value is ended by a NUL written over the byte after it: a blank, the
 * '=', the line's end or the block's final NUL, none of them part of a
 * name or value still to come. */
static bool ParseLine()
{
    char* text = Parsed.text;
    const char* end = text + Parsed.textLength;
    const char* line = text + Parsed.parsedTo;
    if (Parsed.nextLineFeed < Parsed.parsedTo || Parsed.nextLineFeed > Parsed.textLength) {
        const char* feed = (const char*)memchr(line, '\n', (size_t)(end - line));
        Parsed.nextLineFeed = feed ? (size_t)(feed - text) : Parsed.textLength;
    }
    const char* lineEnd = text + Parsed.nextLineFeed;
    const char* ret = (const char*)memchr(line, '\r', (size_t)(lineEnd - line));
    if (ret)
        lineEnd = ret;
    const char* next = lineEnd;
    while (next < end && (*next == '\n' || *next == '\r'))
        next++;
    Parsed.parsedTo = (size_t)(next - text);
    const char* start = line;
    TrimProfileSpace(&start, &lineEnd);
    if (start == lineEnd)
        return true;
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
            TrimProfileSpace(&nameStart, &nameEnd);
            text[nameEnd - text] = '\0';
            return AppendSection(text + (nameStart - text)) != NULL;
        }
    }
    const char* equals = (const char*)memchr(start, '=', (size_t)(lineEnd - start));
    char* value = NULL;
    if (equals) {
        const char* nameEnd = equals;
        TrimProfileSpace(&start, &nameEnd);
        const char* valueStart = equals + 1;
        const char* valueEnd = lineEnd;
        TrimProfileSpace(&valueStart, &valueEnd);
        text[nameEnd - text] = '\0';
        text[valueEnd - text] = '\0';
        value = text + (valueStart - text);
    } else {
        text[lineEnd - text] = '\0';
    }
    return AppendKey(&Parsed.sections[Parsed.count - 1], text + (start - text), value) != NULL;
}

void GiveUpParse()
{
    FreeParsed();
    Parsed.unreadable = true;
    IniFailedReads++;
}

/* Section i is whole once a later section has begun or the text ends. */
bool SectionReady(size_t i)
{
    while (Parsed.count <= i + 1 && Parsed.parsedTo < Parsed.textLength)
        if (!ParseLine()) {
            GiveUpParse();
            return false;
        }
    return i < Parsed.count;
}

bool ParseAll()
{
    while (Parsed.parsedTo < Parsed.textLength)
        if (!ParseLine()) {
            GiveUpParse();
            return false;
        }
    return Parsed.valid;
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
    /* What was kept of a write is only of use for the same file, read
     * again as the same number of bytes of plain text (KnownWrittenFrom
     * compares them, and drops it either way). */
    if (LastWrite.text && strcmp(LastWrite.path, native) != 0)
        DropLastWrite();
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
    /* The text parsed is the file's bytes themselves, or what decoding
     * them made; either block is kept, the other freed (a missing file
     * keeps none). */
    char* kept = decoded ? decoded : raw;
    if (decoded)
        free(raw);
    if (!KeepText(kept, textLength)) {
        GiveUpParse();
        DropLastWrite();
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
    TrimProfileSpace(&start, &end);
    for (size_t i = 0; SectionReady(i); i++)
        if (SameNameIgnoringCase(Parsed.sections[i].name, start, end))
            return &Parsed.sections[i];
    return NULL;
}

IniKey* FindKey(IniSection* section, const char* name)
{
    const char* start = name;
    const char* end = name + strlen(name);
    TrimProfileSpace(&start, &end);
    size_t length = (size_t)(end - start);
    uint32_t hash = ProfileNameHash(start, length);
    if (!section->keysHashed) {
        for (size_t i = 0; i < section->count; i++)
            HashKey(&section->keys[i]);
        section->keysHashed = true;
    }
    for (size_t i = 0; i < section->count; i++) {
        const IniKey* key = &section->keys[i];
        if (key->nameHash == hash && SameProfileName(key->name, key->nameLength, start, length))
            return &section->keys[i];
    }
    return NULL;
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

} /* namespace ini */
