/*
 * Every access to Kestrin.ini goes through here, always on SettingsFilePath.
 * On Windows these are the platform's private-profile functions; elsewhere
 * Kestrin's own INI layer. With no usable settings path (see
 * ComposeSettingsPath) reads give their defaults and writes do nothing, so
 * no other file is ever read or written in its place.
 */
#ifndef KESTRIN_CONFIG_SETTINGS_FILE_H
#define KESTRIN_CONFIG_SETTINGS_FILE_H

#include <stddef.h>

/* The value, or def when missing; cut to size-1 bytes and terminated. */
void SettingsReadString(const char* section, const char* key, const char* def, char* buffer, size_t size);
/* The keys of the section as one list: "key=value" entries (a line without
 * '=' as "key"), each NUL-terminated, the list ended by an empty entry.
 * Returns the list's length; size-2 or more means it may have been cut. */
size_t SettingsReadSection(const char* section, char* buffer, size_t size);
/* The same, for a later read of one load: natively from the copy of the
 * file that the load's first read looked at (or that its own writes left),
 * so a load looks at the file once; on Windows a read like the first. */
size_t SettingsReadKeptSection(const char* section, char* buffer, size_t size);
/* Stores one key; creates the file, section and key as needed. */
void SettingsWriteString(const char* section, const char* key, const char* value);
/* Removes every key of the section. */
void SettingsClearSection(const char* section);
/* Replaces every key of the section with keyList: "key=value" texts, each
 * NUL-terminated, the list ended by an empty text. */
void SettingsWriteSection(const char* section, const char* keyList);
/* Releases what the settings layer keeps in memory; called at unload. */
void SettingsRelease();

#endif
