#include "settings/settings_section.h"

#include <stdio.h>
#include <string.h>

#include "text/profile_value.h"
#include "text/text.h"
#include "settings/settings_file.h"

/* The one pass over the section's lines: each line's name measured and
 * hashed once and chained into its slot, in the file's order. */
static void IndexSection(SettingsSectionRecord* record)
{
    uint16_t slotLast[SectionIndexSlots];
    memset(record->slotFirst, 0, sizeof record->slotFirst);
    record->indexMade = true;
    record->indexed = false;
    record->entries = 0;
    int count = 0;
    for (const char* entry = record->text; *entry;) {
        if (count == MaxIndexedEntries)
            return;
        size_t nameLength = 0;
        while (entry[nameLength] && entry[nameLength] != '=')
            nameLength++;
        uint16_t n = (uint16_t)++count;
        uint32_t hash = ProfileNameHash(entry, nameLength);
        record->offset[n] = (uint16_t)(entry - record->text);
        record->nameLength[n] = (uint16_t)nameLength;
        record->nameHash[n] = hash;
        record->next[n] = 0;
        unsigned slot = hash % SectionIndexSlots;
        if (record->slotFirst[slot] == 0)
            record->slotFirst[slot] = n;
        else
            record->next[slotLast[slot]] = n;
        slotLast[slot] = n;
        entry += nameLength;
        entry += strlen(entry) + 1;
    }
    record->entries = count;
    record->indexed = true;
}

static void Keep(const char* section, SettingsSectionRecord* record, size_t length)
{
    record->name = section;
    /* A full buffer may have been cut; so may one that is nearly full. */
    record->whole = length + 2 < sizeof record->text;
    record->indexMade = false;
    record->indexed = false;
    record->numberedPrefix = NULL;
}

void ReadSettingsSection(const char* section, SettingsSectionRecord* record)
{
    Keep(section, record, SettingsReadSection(section, record->text, sizeof record->text));
}

void ReadKeptSettingsSection(const char* section, SettingsSectionRecord* record)
{
    Keep(section, record, SettingsReadKeptSection(section, record->text, sizeof record->text));
}

/* A line's value after its '=', or NULL for a line without one. */
static const char* EntryValue(const char* entry, size_t nameLength)
{
    return entry[nameLength] == '=' ? entry + nameLength + 1 : NULL;
}

/* The first line named key, found through the index (or line by line in
 * a section too long for it): its value after '=', or NULL for a line
 * without '=' and when there is none. */
static const char* FindEntry(SettingsSectionRecord* record, const char* key)
{
    if (!record->indexMade)
        IndexSection(record);
    const char* start = key;
    const char* end = key + strlen(key);
    TrimProfileSpace(&start, &end);
    size_t keyLength = (size_t)(end - start);
    if (record->indexed) {
        uint32_t hash = ProfileNameHash(start, keyLength);
        for (uint16_t n = record->slotFirst[hash % SectionIndexSlots]; n != 0; n = record->next[n]) {
            const char* entry = record->text + record->offset[n];
            size_t nameLength = record->nameLength[n];
            if (record->nameHash[n] == hash && SameProfileName(entry, nameLength, start, keyLength))
                return EntryValue(entry, nameLength);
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

void SectionValue(SettingsSectionRecord* record, const char* key, const char* def,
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

bool SectionHolds(SettingsSectionRecord* record, const char* key, const char* value)
{
    if (!record->whole)
        return false;
    const char* stored = FindEntry(record, key);
    return stored && strcmp(stored, value) == 0;
}

/* The number of a line named prefix and decimal digits with no leading
 * zero (as the key made of them is spelled), below MaxNumberedKeys; -1 for
 * any other line. foldedPrefix is the prefix folded to lower case. *valueAt gets where its value starts after the '=', or
 * NULL for a line without one. */
static int NumberOfLine(const char* entry, const char* foldedPrefix, size_t prefixLength, const char** valueAt)
{
    for (size_t i = 0; i < prefixLength; i++)
        if (entry[i] != foldedPrefix[i] && FoldAscii(entry[i]) != foldedPrefix[i])
            return -1;
    const char* digits = entry + prefixLength;
    const char* p = digits;
    int number = 0;
    while (*p >= '0' && *p <= '9' && p - digits < 9)
        number = number * 10 + (*p++ - '0');
    if (p == digits || (*p != '=' && *p != '\0') || (digits[0] == '0' && p - digits > 1) || number >= MaxNumberedKeys)
        return -1;
    *valueAt = *p == '=' ? p + 1 : NULL;
    return number;
}

/* The one pass for numbered keys: each number's first line. */
static void IndexNumberedKeys(SettingsSectionRecord* record, const char* prefix)
{
    memset(record->numberedSeen, 0, sizeof record->numberedSeen);
    record->numberedPrefix = prefix;
    char folded[32];
    CopyText(folded, sizeof folded, prefix);
    LowerAscii(folded);
    size_t prefixLength = strlen(folded);
    for (const char* entry = record->text; *entry; entry += strlen(entry) + 1) {
        const char* value;
        int number = NumberOfLine(entry, folded, prefixLength, &value);
        if (number >= 0 && !record->numberedSeen[number]) {
            record->numberedSeen[number] = true;
            record->numberedValue[number] = value;
        }
    }
}

void SectionNumberedValue(SettingsSectionRecord* record, const char* prefix, int number, char* buffer, size_t size)
{
    if (size == 0)
        return;
    if (!record->whole || number < 0 || number >= MaxNumberedKeys) {
        char key[32];
        snprintf(key, sizeof key, "%s%d", prefix, number);
        SectionValue(record, key, "", buffer, size);
        return;
    }
    if (record->numberedPrefix != prefix)
        IndexNumberedKeys(record, prefix);
    CopyProfileValue(record->numberedSeen[number] ? record->numberedValue[number] : NULL, "", buffer, size);
}
