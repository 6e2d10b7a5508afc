/*
 * A section of Kestrin.ini read whole in one call, and its keys found in it
 * with the rules the platform's single-key read applies, so that a load
 * costs one call per section instead of one per key. A section too long for
 * the buffer is not trusted: its keys are then read one by one as before.
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_SECTION_H
#define KESTRIN_SETTINGS_SETTINGS_SECTION_H

#include <stddef.h>
#include <stdint.h>

/* Holds 100 names of 640 characters each; longer sections are read key by
 * key. The index finds a key among up to MaxIndexedEntries lines without
 * walking the text again; a section of more lines is searched line by
 * line. */
enum { SectionBufferSize = 65536, MaxIndexedEntries = 1024, SectionIndexSlots = 256, MaxNumberedKeys = 100 };

struct SettingsSectionRecord {
    const char* name; /* the section, for reads key by key */
    bool whole;       /* text holds every key of the section */
    char text[SectionBufferSize];
    /* Made in one pass over text at its first key search (a section whose
     * keys are all numbered never needs it): the lines whose names share a
     * slot of the names' hash are chained in the order of the file, so the
     * first line of a name is the first one found. Entries are numbered
     * from 1; 0 ends a chain. */
    bool indexMade;
    bool indexed; /* the index covers every line of text */
    int entries;  /* the lines indexed */
    uint16_t slotFirst[SectionIndexSlots];
    uint16_t next[MaxIndexedEntries + 1];
    uint16_t offset[MaxIndexedEntries + 1];     /* where the line starts in text */
    uint16_t nameLength[MaxIndexedEntries + 1]; /* bytes before its '=' (or the whole line) */
    uint32_t nameHash[MaxIndexedEntries + 1];
    /* The numbered keys <numberedPrefix>0 to <numberedPrefix>99, found in
     * one pass over text at the first SectionNumberedValue: whether a line
     * of the number's name was seen, and the value of the first (NULL for
     * one without '='). */
    const char* numberedPrefix;
    bool numberedSeen[MaxNumberedKeys];
    const char* numberedValue[MaxNumberedKeys];
};

/* Reads the section in one call (the first read of a load). */
void ReadSettingsSection(const char* section, SettingsSectionRecord* record);
/* Reads the section in one call, as a later read of the same load (see
 * SettingsReadKeptSection). */
void ReadKeptSettingsSection(const char* section, SettingsSectionRecord* record);

/* What a single-key read of key with default def would give when the
 * section was read: the first key of the name (names compared without
 * ASCII case and without surrounding blanks), def when there is none or
 * its line has no '=', one pair of matching quotes dropped, cut to size-1
 * bytes and terminated. def loses its trailing blanks; NULL reads as "".
 * Each search is one look through the section's index, not a walk of its
 * text. */
void SectionValue(SettingsSectionRecord* record, const char* key, const char* def, char* buffer, size_t size);

/* SectionValue of the key made of prefix and the decimal number (no
 * leading zeros), 0 <= number < MaxNumberedKeys, with an empty default:
 * the same text, without composing the key. */
void SectionNumberedValue(SettingsSectionRecord* record, const char* prefix, int number, char* buffer,
                          size_t size);

/* True when writing value under key would leave the file as it is: the
 * first key of the name has a '=' and holds exactly value. */
bool SectionHolds(SettingsSectionRecord* record, const char* key, const char* value);

#endif
