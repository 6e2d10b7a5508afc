/*
 * The one INI file Kestrin's own layer keeps parsed (the host uses a single
 * settings file), shared by the reads (ini_reads.cpp) and the rewrite
 * (ini_rewrite.cpp) and by nothing outside src/profile/. The copy is read
 * again whenever the file on disk is not the one parsed (size, modification
 * time, identity); names are looked up as the platform looks them up.
 *
 * The file's text is kept in one block, and its names and values are cut
 * out of it in place (each ended by a NUL written over the byte after it),
 * so a parse allocates nothing for them. The text is parsed as far as a
 * caller needs it, section by section in the file's order: a read of the
 * first section of a name stops at the end of that section, and only what
 * writes the file back (or looks for a section the file lacks) parses it
 * to the end.
 */
#ifndef KESTRIN_PROFILE_INI_PARSED_FILE_H
#define KESTRIN_PROFILE_INI_PARSED_FILE_H

#include <stddef.h>
#include <stdint.h>

#include "profile/ini_file_access.h"
#include "profile/ini_profile.h"
#include "profile/ini_text_form.h"
#include "text/profile_value.h"

namespace ini {

/* A name or value lies in the kept text (see OwnedByText) or, made by a
 * write, in a block of its own. */
struct IniKey {
    char* name;
    char* value; /* NULL for a line without '=' */
    /* Of name, made at the section's first lookup (a load by section
     * never needs them), so that a lookup compares two numbers for each
     * key that is not the one it looks for. */
    size_t nameLength;
    uint32_t nameHash;
};

struct IniSection {
    char* name;
    IniKey* keys;
    size_t count;
    size_t capacity;
    bool keysHashed; /* every key's nameLength and nameHash are made */
    /* Some name or value of the section (or its name) is not in the kept
     * text: freeing the section then frees each one. */
    bool ownsTexts;
};

enum { NativePathSize = 4096 };

/* The one file kept parsed: the host uses a single settings file. */
struct ParsedFile {
    bool valid;
    bool unreadable; /* the file at identity could not be read: nothing is written */
    IniTextForm form; /* the form the file is written back in */
    char path[NativePathSize];
    FileIdentity identity;
    /* The text parsed (decoded), in a block of textLength + 1 bytes that
     * Parsed owns; the sections hold what lies before parsedTo. */
    char* text;
    size_t textLength;
    size_t parsedTo;
    /* The first LF at or after parsedTo (textLength for none), found once
     * for the lines before it, so that a file of CR-only lines is not
     * searched to its end for each. */
    size_t nextLineFeed;
    IniSection* sections;
    size_t count;
    size_t capacity;
    /* A line start from which the text is known to be in the form a
     * rewrite writes (see RestInWrittenForm), or NothingWritten: what a
     * rewrite copied as it stood, or found equal to such text. */
    size_t writtenFrom;
};

extern ParsedFile Parsed;

enum : size_t { NothingWritten = (size_t)-1 };

/* The text of a file that was in written form from intactFrom on (a
 * rewrite's, mostly), kept past IniForget so that the next read of that
 * file can tell, by comparing bytes, that it still is: the block the
 * parse left (what lies before intactFrom may be cut by the parse), tied
 * to the path it was read or written as. */
struct KeptWrite {
    char path[NativePathSize];
    char* text; /* NULL for none */
    size_t length;
    size_t intactFrom;
};

extern KeptWrite LastWrite;

/* True when the fault seam (IniFailHook) fails this step. */
bool Fails(IniStep step);
/* A new NUL-terminated copy of [start, end) or of text; NULL without memory. */
char* CopyRange(const char* start, const char* end);
char* CopyString(const char* text);
/* True when stored equals [start, end) without ASCII case. */
bool SameNameIgnoringCase(const char* stored, const char* start, const char* end);
/* True when name or value lies in Parsed's kept text (and is freed with
 * it); FreeText frees any other. */
bool OwnedByText(const char* text);
void FreeText(char* text);
/* Frees a section's keys and name, or every section of Parsed. */
void FreeSection(IniSection* section);
void FreeParsed();
/* Forgets Parsed, its text kept as LastWrite when it is known to be in
 * written form from some line on (a plain file's only); else LastWrite
 * stays as it is. */
void ForgetParsedKeepingWrite();
/* Frees LastWrite. */
void DropLastWrite();
/* Parsed.writtenFrom, or, when it is not known, the line from which the
 * text not parsed is the same bytes as LastWrite's intact text (LastWrite
 * then dropped); NothingWritten when neither. */
size_t KnownWrittenFrom();
/* Appends a section to Parsed or a key to a section, taking ownership of
 * the texts; NULL, with them freed, without memory. */
IniSection* AppendSection(char* ownedName);
IniKey* AppendKey(IniSection* section, char* name, char* value);
/* Makes Parsed the file's decoded text (length bytes in a block of at
 * least length + 1, which Parsed takes; NULL for no text), with nothing of
 * it parsed yet; false without memory (Parsed still owns the block). */
bool KeepText(char* text, size_t length);
/* Parses on until section i of Parsed holds all its keys. False when the
 * file has no such section, or when the parse ran out of memory: the file
 * is then taken for unreadable (see GiveUpParse) and Parsed holds none. */
bool SectionReady(size_t i);
/* Parses the rest of the text; false as SectionReady. */
bool ParseAll();
/* Forgets what was parsed and takes the file for one that could not be
 * read, as a parse without memory leaves it: reads give their defaults and
 * no write touches it until the file changes. */
void GiveUpParse();
/* One counted look at the file, and whether two looks show the same file. */
FileIdentity Identify(const char* native);
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);
/* Brings Parsed up to the file at path; false when it cannot be read. */
bool Refresh(const char* path);
/* The first section or key of the name, names trimmed and compared
 * without ASCII case, the section with all its keys; NULL when there is
 * none (or the parse ran out of memory). */
IniSection* FindSection(const char* name);
IniKey* FindKey(IniSection* section, const char* name);
/* A caller's text in the parsed file's form, or a parsed text in the
 * caller's; NULL, counted as a failed read, without memory. */
const char* Inward(const char* text, char** owned);
const char* Outward(const char* text, char** owned);

} /* namespace ini */

#endif
