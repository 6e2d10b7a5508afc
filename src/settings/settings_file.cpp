/*
 * The half of the settings file that is the same on every platform: the
 * guards every access passes, the change and its copy, the names of
 * Kestrin's temporaries, and the comparison of two looks. The platform's
 * own half is settings_file_windows.cpp or settings_file_posix.cpp.
 */
#include "settings/settings_file.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "settings/settings_file_platform.h"
#include "settings/settings_lock.h"
#include "identity/plugin_identity.h"

void SettingsReadString(const char* section, const char* key, const char* def, char* buffer, size_t size)
{
    if (size == 0)
        return;
    buffer[0] = '\0';
    if (SettingsFilePath[0] == '\0') {
        snprintf(buffer, size, "%s", def ? def : "");
        return;
    }
    ReadKeyFromFile(section, key, def, buffer, size);
}

static size_t EmptyList(char* buffer, size_t size)
{
    if (size > 0)
        buffer[0] = '\0';
    if (size > 1)
        buffer[1] = '\0';
    return 0;
}

size_t SettingsReadSection(const char* section, char* buffer, size_t size)
{
    if (size < 2 || SettingsFilePath[0] == '\0')
        return EmptyList(buffer, size);
    return ReadSectionFromFile(section, buffer, size);
}

size_t SettingsReadKeptSection(const char* section, char* buffer, size_t size)
{
    if (size < 2 || SettingsFilePath[0] == '\0')
        return EmptyList(buffer, size);
    return ReadKeptSectionFromFile(section, buffer, size);
}

/* The change in progress: where its writes go, and how it is going. */
static struct {
    bool open;
    bool whole;  /* a whole new file, built in a copy on every platform */
    bool copied; /* the copy exists and takes the writes */
    bool failed;
    char copy[PathBufferSize + 40];
} Change;

void BeginFileChange(bool wholeNewFile)
{
    memset(&Change, 0, sizeof Change);
    Change.open = true;
    Change.whole = wholeNewFile;
}

/* Where the next write goes: the copy, made at the first write, or (where
 * each write replaces the file whole already) the file itself. NULL when
 * the write is not to be made. Nothing is written without the settings
 * lock. */
static const char* WriteTarget()
{
    if (!Change.open || Change.failed || SettingsFilePath[0] == '\0' || SettingsLockDepth() == 0)
        return NULL;
    if (ChangeWritesFileItself(Change.whole))
        return SettingsFilePath;
    if (!Change.copied) {
        if (!MakeChangeCopy(Change.whole, Change.copy, sizeof Change.copy)) {
            Change.failed = true;
            return NULL;
        }
        Change.copied = true;
    }
    return Change.copy;
}

void SettingsWriteString(const char* section, const char* key, const char* value)
{
    const char* target = WriteTarget();
    if (target && !WriteKeyInto(target, section, key, value))
        Change.failed = true;
}

void SettingsWriteSection(const char* section, const char* keyList)
{
    const char* target = WriteTarget();
    if (target && !WriteSectionInto(target, section, keyList))
        Change.failed = true;
}

bool EndFileChange()
{
    bool ok = !Change.failed;
    if (Change.copied) {
        ok = ok && PutChangeCopyInPlace(Change.copy);
        if (!ok)
            RemoveChangeCopy(Change.copy);
    }
    Change.open = false;
    return ok;
}

static int FileWaitMs = CommandWaitMs;

void SetSettingsFileWait(int waitMs)
{
    FileWaitMs = waitMs < 0 ? 0 : waitMs;
}

int SettingsFileWait()
{
    return FileWaitMs;
}

/* Upper or lower case: Windows keeps the case a name was made in, but
 * another tool may have renamed it. */
static int HexDigit(char c)
{
    if (isdigit((unsigned char)c))
        return c - '0';
    return isxdigit((unsigned char)c) ? tolower((unsigned char)c) - 'a' + 10 : -1;
}

bool IsShortSettingsTemporary(const char* name, unsigned long* process)
{
    if (strlen(name) != ShortTemporaryLength || (name[0] != '~') || toupper((unsigned char)name[1]) != 'K' ||
        toupper((unsigned char)name[2]) != 'S')
        return false;
    unsigned long pid = 0;
    for (const char* p = name + 3; *p; p++) {
        int digit = HexDigit(*p);
        if (digit < 0)
            return false;
        pid = pid * 16 + (unsigned long)digit;
    }
    *process = pid;
    return true;
}

bool IsSettingsTemporary(const char* name, const char* file, unsigned long* process)
{
    size_t n = strlen(file);
    if (strncmp(name, file, n) != 0)
        return false;
    const char* p = name + n;
    bool first = true;
    do {
        if (strncmp(p, ".kestrin-", 9) != 0)
            return false;
        p += 9;
        unsigned long pid = 0;
        int digits = 0;
        for (; isxdigit((unsigned char)*p) && digits < 9; p++, digits++)
            pid = pid * 16 + (unsigned long)(isdigit((unsigned char)*p) ? *p - '0' : tolower((unsigned char)*p) - 'a' + 10);
        if (digits == 0 || *p++ != '-' || !isxdigit((unsigned char)*p))
            return false;
        while (isxdigit((unsigned char)*p))
            p++;
        if (first)
            *process = pid;
        first = false;
    } while (*p != '\0');
    return true;
}

/* FNV-1a: any byte changed, moved or added changes the stamp but by
 * a chance far below that of a clock tick's edit. */
uint64_t FoldIntoContentStamp(uint64_t hash, const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; i++)
        hash = (hash ^ (unsigned char)bytes[i]) * 1099511628211ull;
    return hash;
}

bool SameSettingsStamp(const SettingsStamp* a, const SettingsStamp* b)
{
    if (!a->exists || !b->exists)
        return a->exists == b->exists;
    bool sameLook = a->regular == b->regular && a->size == b->size && a->modified == b->modified &&
                    a->identity[0] == b->identity[0] && a->identity[1] == b->identity[1];
    if (!a->recent && !b->recent)
        return sameLook;
    /* A recent file: only its bytes can tell, where they were stamped. */
    return sameLook && a->hashed && b->hashed && a->content == b->content;
}
