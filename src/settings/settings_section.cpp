/*
 * Answers key lookups from one section read in bulk into a record. Either read function fills the
 * record through Keep, which also judges whether the text is complete; lookups then search that
 * text, and SectionValue goes back to single-key reads when it is not.
 */
#include "settings/settings_section.h"

#include <string.h>

#include "text/profile_value.h"
#include "settings/settings_file.h"

// In the 65536-byte buffer a length of 65533 counts as whole, 65534 does not. Only the pointer to
// the name is kept, so the section string must outlive the record.
static void Keep(const char* section, SettingsSectionRecord* record, size_t length)
{
    record->name = section;
    /* A full buffer may have been cut; so may one that is nearly full. */
    record->whole = length + 2 < sizeof record->text;
}

void ReadSettingsSection(const char* section, SettingsSectionRecord* record)
{
    Keep(section, record, SettingsReadSection(section, record->text, sizeof record->text));
}

void ReadKeptSettingsSection(const char* section, SettingsSectionRecord* record)
{
    Keep(section, record, SettingsReadKeptSection(section, record->text, sizeof record->text));
}

/* The first entry named key: its value after '=', or NULL (with *found
 * still set) for a line without '='. */
static const char* FindEntry(const SettingsSectionRecord* record, const char* key, bool* found)
{
    *found = false;
    const char* start = key;
    const char* end = key + strlen(key);
    TrimProfileSpace(&start, &end);
    for (const char* entry = record->text; *entry; entry += strlen(entry) + 1) {
        const char* equals = strchr(entry, '=');
        size_t nameLength = equals ? (size_t)(equals - entry) : strlen(entry);
        if (!SameProfileName(entry, nameLength, start, (size_t)(end - start)))
            continue;
        *found = true;
        // Points into the record's text, so it holds only until the record is refilled.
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
    bool found;
    // A NULL key skips the search and gives def.
    const char* value = key ? FindEntry(record, key, &found) : NULL;
    CopyProfileValue(value, def, buffer, size);
}

bool SectionHolds(const SettingsSectionRecord* record, const char* key, const char* value)
{
    if (!record->whole)
        return false;
    bool found;
    const char* stored = FindEntry(record, key, &found);
    // Compares the raw text: a stored "on" with its quotes does not match a plain on.
    return stored && strcmp(stored, value) == 0;
}
