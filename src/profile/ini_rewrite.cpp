/* The writes of Kestrin's own INI layer: each change of the kept copy put
 * on the disk by one atomic rewrite (a temporary file of a name of its own,
 * flushed, renamed over the old one), and the copy then kept as a read of
 * the new file gives it. A change that leaves the text as it is does not
 * touch the file; a failed rewrite leaves the old file whole. A file of
 * more than one name (hard links) is written in place instead, so that
 * every name still shows it. */
#include "profile/ini_profile.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "profile/ini_file_access.h"
#include "profile/ini_parsed_file.h"
#include "profile/ini_text_form.h"

using namespace ini;

unsigned long IniFailedWrites;

namespace {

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

/* True when the text not yet parsed is already what a rewrite writes for
 * it, byte for byte: no NUL byte in it, each line ended by one CR LF and
 * none empty, no blank at either end of a line, a section line "[name]"
 * with a name of its own not blank at its ends, and no blank on either
 * side of a key line's first '='. With emptied, neither a section of the
 * rest nor the last one parsed (whose keys are in the rest) has that name
 * as a section write compares it. A rewrite then writes that text as it stands
 * after the sections parsed, and need not parse it; any other text is
 * parsed and written as the platform writes it. The lines from where the
 * text is known to be in that form (KnownWrittenFrom: what a rewrite
 * copied, or the same bytes as that) are not checked again; only their
 * section lines are compared with emptied. */
bool RestInWrittenForm(const char* emptied)
{
    const char* at = Parsed.text + Parsed.parsedTo;
    const char* end = Parsed.text + Parsed.textLength;
    if (at >= end)
        return true;
    if (emptied && SameNameIgnoringCase(Parsed.sections[Parsed.count - 1].name, emptied, emptied + strlen(emptied)))
        return false;
    size_t known = KnownWrittenFrom();
    const char* checkedTo = known > Parsed.textLength ? end : known < Parsed.parsedTo ? at : Parsed.text + known;
    if (memchr(at, '\0', (size_t)(checkedTo - at)))
        return false;
    while (at < checkedTo) {
        const char* feed = (const char*)memchr(at, '\n', (size_t)(end - at));
        if (!feed || feed - at < 2 || feed[-1] != '\r')
            return false;
        const char* lineEnd = feed - 1;
        size_t length = (size_t)(lineEnd - at);
        if (IsProfileSpace(at[0]) || IsProfileSpace(lineEnd[-1]) || memchr(at, '\r', length))
            return false;
        if (at[0] == '[' && lineEnd[-1] == ']') {
            const char* name = at + 1;
            const char* nameEnd = lineEnd - 1;
            if (name == nameEnd || IsProfileSpace(name[0]) || IsProfileSpace(nameEnd[-1]))
                return false;
            if (emptied && SameNameIgnoringCase(emptied, name, nameEnd))
                return false;
        } else if (at[0] == '[' && memchr(at, ']', length)) {
            return false;
        } else {
            const char* equals = (const char*)memchr(at, '=', length);
            if (equals && ((equals > at && IsProfileSpace(equals[-1])) ||
                           (equals + 1 < lineEnd && IsProfileSpace(equals[1]))))
                return false;
        }
        at = feed + 1;
    }
    /* In written form a section line is a '[' at a line's start, up to a
     * ']' just before the line's CR. */
    for (const char* line = at; emptied && line < end;) {
        const char* open = (const char*)memchr(line, '[', (size_t)(end - line));
        if (!open)
            break;
        const char* lineEnd = open == at || open[-1] == '\n' ? (const char*)memchr(open, '\r', (size_t)(end - open)) : NULL;
        if (lineEnd && lineEnd[-1] == ']' && SameNameIgnoringCase(emptied, open + 1, lineEnd - 1))
            return false;
        line = open + 1;
    }
    return true;
}

/* Parses as much of the file as a write of section needs: up to the end
 * of the first section of the name when the rest is in written form
 * (RestInWrittenForm, emptied as it takes it), else all of it. False when
 * the parse ran out of memory. */
bool ParseForWrite(const char* section, const char* emptied)
{
    FindSection(section);
    return Parsed.valid && (RestInWrittenForm(emptied) || ParseAll());
}

/* The whole parsed file as a rewrite writes it, then the text not parsed
 * (in written form: see ParseForWrite) as it stands, in one buffer sized
 * for the text it was parsed from and grown only past that. */
char* Serialize(size_t* outLength)
{
    char* buffer = NULL;
    size_t length = 0, capacity = Parsed.textLength + 1024;
    buffer = (char*)malloc(capacity);
    bool ok = buffer && Append(&buffer, &length, &capacity, "", 0);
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
    if (ok && Parsed.parsedTo < Parsed.textLength)
        ok = Append(&buffer, &length, &capacity, Parsed.text + Parsed.parsedTo, Parsed.textLength - Parsed.parsedTo);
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
 * file stands as it was and no temporary file is left. A file that other
 * names share (links) is written over in place: a rename would leave them
 * on the old file. */
bool ReplaceFile(const char* native, const char* text, size_t length, unsigned mode, uint64_t links)
{
    char target[NativePathSize];
    IniReplacementTarget(native, target, sizeof target);
    if (links > 1)
        return !Fails(IniStepWrite) && IniWriteInPlace(target, text, length);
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
    /* The text not parsed is written as it stands, in written form (see
     * ParseForWrite), after what the sections serialize to. */
    size_t restLength = Parsed.textLength - Parsed.parsedTo;
    char* text = ok ? Serialize(&length) : NULL;
    /* A plain file is stored as the text is; a Unicode one encoded. */
    char* stored = text && form != IniFormPlain ? IniEncodeText(text, length, form, &storedLength) : text;
    if (stored == text)
        storedLength = length;
    ok = ok && stored && ReplaceFile(Parsed.path, stored, storedLength, id.exists ? id.mode : 0, id.exists ? id.links : 0);
    if (stored != text)
        free(text);
    FreeParsed();
    if (!ok) {
        IniFailedWrites++;
        free(stored);
        return;
    }
    IniStats.rewrites++;
    /* Keep what a read of the new file gives (names and values trimmed as
     * a parse trims them, and a plain file that now begins with a mark read
     * as Unicode), not the edited model: every call then sees the file as
     * it stands on disk, as the platform's functions do. The text is kept
     * unparsed, so a caller that reads the file back from the disk next
     * parses none of it here. */
    const char* reread = NULL;
    size_t rereadLength = 0;
    char* decoded = NULL;
    if (IniDecodeText(stored, storedLength, &form, &reread, &rereadLength, &decoded)) {
        char* kept = decoded ? decoded : stored;
        if (decoded)
            free(stored);
        if (KeepText(kept, rereadLength)) {
            Parsed.valid = true;
            Parsed.form = form;
            Parsed.identity = Identify(Parsed.path);
            if (!decoded && form == IniFormPlain && rereadLength == length && restLength <= length)
                Parsed.writtenFrom = length - restLength;
        } else {
            FreeParsed();
        }
    } else {
        FreeParsed();
        free(stored);
    }
}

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
    if (!stored) {
        IniFailedWrites++;
        return;
    }
    if (!s)
        s = AppendSection(CopyWithoutLeadingBlanks(section));
    if (s && !k)
        k = AppendKey(s, CopyWithoutLeadingBlanks(key), NULL);
    if (!k) {
        free(stored);
        FreeParsed();
        IniFailedWrites++;
        return;
    }
    FreeText(k->value);
    k->value = stored;
    s->ownsTexts = true;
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
            IniFailedWrites++;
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
    if (inValue && ParseForWrite(inSection, NULL))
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
    if (inList && ParseForWrite(inSection, inSection))
        WriteSection(inSection, inList);
    free(ownSection);
    free(ownList);
}
