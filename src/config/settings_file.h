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
