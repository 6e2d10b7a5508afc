/* The reads of Kestrin's own INI layer (see ini_profile.h), from the kept
 * copy of the file (ini_parsed_file.h) brought up to the disk first. */
#include "profile/ini_profile.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "profile/ini_file_access.h"
#include "profile/ini_parsed_file.h"
#include "profile/ini_text_form.h"
#include "text/profile_value.h"

using namespace ini;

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
    for (size_t i = 0; inSection && !s && SectionReady(i); i++)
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

void IniForget()
{
    ForgetParsedKeepingWrite();
}

void IniRelease()
{
    FreeParsed();
    DropLastWrite();
}
