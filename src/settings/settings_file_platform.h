/*
 * What each platform's half of the settings file gives the shared half
 * (settings_file.cpp): settings_file_windows.cpp over the platform's
 * private-profile functions, settings_file_posix.cpp over Kestrin's own
 * INI layer. Only these three files include it. Every function here is
 * called with a settings path set (SettingsFilePath not empty).
 */
#ifndef KESTRIN_SETTINGS_SETTINGS_FILE_PLATFORM_H
#define KESTRIN_SETTINGS_SETTINGS_FILE_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

/* File times closer to the look than this may still change unseen: the
 * file clock of common file systems ticks in steps up to 2 seconds. */
static const int64_t RecentSeconds = 2;

/* The reads of settings_file.h, on the platform's terms. */
void ReadKeyFromFile(const char* section, const char* key, const char* def, char* buffer, size_t size);
size_t ReadSectionFromFile(const char* section, char* buffer, size_t size);
size_t ReadKeptSectionFromFile(const char* section, char* buffer, size_t size);

/* True when the writes of a change go straight to the file (each one
 * already a whole replacement of it), false when they go to a copy. */
bool ChangeWritesFileItself(bool wholeNewFile);
/* Makes the copy a change is written in, beside the file, under a name of
 * this process's own that fits in size bytes: the file's bytes to start
 * with, or an empty file for a whole new one. False when it could not be
 * made; nothing is left behind then. */
bool MakeChangeCopy(bool wholeNewFile, char* copy, size_t size);
/* The copy's bytes on the disk, then the copy in the file's place. */
bool PutChangeCopyInPlace(const char* copy);
/* The copy gone, whatever it holds. */
void RemoveChangeCopy(const char* copy);
/* One key or one section into target (the file or the copy); false when
 * the platform says the write failed. */
bool WriteKeyInto(const char* target, const char* section, const char* key, const char* value);
bool WriteSectionInto(const char* target, const char* section, const char* keyList);

/* The content stamp of LookAtSettingsFile: bytes folded into hash, from
 * ContentStampStart on, a part at a time. */
static const uint64_t ContentStampStart = 1469598103934665603ull;
uint64_t FoldIntoContentStamp(uint64_t hash, const char* bytes, size_t length);
/* The size of the parts a look reads a recent file in. */
enum { ContentStampPart = 4096 };

/* The wait of SetSettingsFileWait. */
int SettingsFileWait();

/* The short name of Windows copies: "~KS" and the process number in eight
 * hexadecimal digits, no longer than "Kestrin.ini" itself, so that a copy
 * fits wherever the file does. */
enum { ShortTemporaryLength = 11 };
/* True when name is such a copy; *process its client. */
bool IsShortSettingsTemporary(const char* name, unsigned long* process);

/* True when name is a temporary of the form "<file>.kestrin-<process>-<number>",
 * both in hexadecimal, or a temporary of one ("<that>.kestrin-<process>-<number>":
 * the INI layer's own, beside a copy); *process is the number of the client
 * that made it. */
bool IsSettingsTemporary(const char* name, const char* file, unsigned long* process);

#endif
