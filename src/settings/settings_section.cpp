#include "settings/settings_section.h"

#include <string.h>

#include "text/profile_value.h"
#include "text/text.h"
#include "settings/settings_file.h"

/* The slot of a name's hash: its bytes folded to lower case, so that names
 * equal without ASCII case share a slot. */
static unsigned NameSlot(const char* name, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++)
        hash = (hash ^ (unsigned char)FoldAscii(name[i])) * 16777619u;
    return hash % SectionIndexSlots;
}

/* The one pass over the section's lines: each line's name measured once
 * and chained into its slot, in the file's order. */
static void IndexSection(SettingsSectionRecord* record)
{
    uint16_t slotLast[SectionIndexSlots];
    memset(record->slotFirst, 0, sizeof record->slotFirst);
    record->indexed = false;
    int count = 0;
    for (const char* entry = record->text; *entry;) {
        if (count == MaxIndexedEntries)
            return;
        size_t nameLength = 0;
        while (entry[nameLength] && entry[nameLength] != '=')
            nameLength++;
        uint16_t n = (uint16_t)++count;
        record->offset[n] = (uint16_t)(entry - record->text);
        record->nameLength[n] = (uint16_t)nameLength;
        record->next[n] = 0;
        unsigned slot = NameSlot(entry, nameLength);
        if (record->slotFirst[slot] == 0)
            record->slotFirst[slot] = n;
        else
            record->next[slotLast[slot]] = n;
        slotLast[slot] = n;
        entry += nameLength;
        entry += strlen(entry) + 1;
    }
    record->indexed = true;
}

static void Keep(const char* section, SettingsSectionRecord* record, size_t length)
{
    record->name = section;
    /* A full buffer may have been cut; so may one that is nearly full. */
    record->whole = length + 2 < sizeof record->text;
    if (record->whole)
        IndexSection(record);
    else
        record->indexed = false;
}

void ReadSettingsSection(const char* section, SettingsSectionRecord* record)
{
    Keep(section, record, SettingsReadSection(section, record->text, sizeof record->text));
}

void ReadKeptSettingsSection(const char* section, SettingsSectionRecord* record)
{
    Keep(section, record, SettingsReadKeptSection(section, record->text, sizeof record->text));
}

/* The first line named key, found through the index (or line by line in
 * a section too long for it): its value after '=', or NULL for a line
 * without '=' and when there is none. */
static const char* FindEntry(const SettingsSectionRecord* record, const char* key)
{
    const char* start = key;
    const char* end = key + strlen(key);
    TrimProfileSpace(&start, &end);
    size_t keyLength = (size_t)(end - start);
    if (record->indexed) {
        for (uint16_t n = record->slotFirst[NameSlot(start, keyLength)]; n != 0; n = record->next[n]) {
            const char* entry = record->text + record->offset[n];
            size_t nameLength = record->nameLength[n];
            if (SameProfileName(entry, nameLength, start, keyLength))
                return entry[nameLength] == '=' ? entry + nameLength + 1 : NULL;
        }
        return NULL;
    }
    for (const char* entry = record->text; *entry; entry += strlen(entry) + 1) {
        const char* equals = strchr(entry, '=');
        size_t nameLength = equals ? (size_t)(equals - entry) : strlen(entry);
        if (SameProfileName(entry, nameLength, start, keyLength))
            return equals ? equals + 1 : NULL;
    }
    return NULL;
}

void SectionValue(const SettingsSectionRecord* record, const char* key, const char* def,
                  char* buffer, size_t size)
{
    if (size == 0)
        return;
    if (!record->whole) {
        SettingsReadString(record->name, key, def, buffer, size);
        return;
    }
    const char* value = key ? FindEntry(record, key) : NULL;
    CopyProfileValue(value, def, buffer, size);
}

bool SectionHolds(const SettingsSectionRecord* record, const char* key, const char* value)
{
    if (!record->whole)
        return false;
    const char* stored = FindEntry(record, key);
    return stored && strcmp(stored, value) == 0;
}
