/*
 * The forms a settings file's text is stored in, and the text Kestrin's INI
 * layer parses from each. A file without a mark is 8-bit text, parsed as it
 * is. A file with a UTF-8 mark, or a UTF-16 mark of either byte order, is
 * Unicode, as the platform's functions read it: it is parsed as UTF-8 and
 * written back in its own form, so that what no call touches (a comment
 * with an accent, a name in any script) stays as it was. Callers hand over
 * and get back 8-bit text; for a Unicode file it goes through the Western
 * code page on the way, as the platform's 8-bit functions convert it.
 */
#ifndef KESTRIN_PROFILE_INI_TEXT_FORM_H
#define KESTRIN_PROFILE_INI_TEXT_FORM_H

#include <stddef.h>

enum IniTextForm { IniFormPlain, IniFormUtf8, IniFormUtf16Le, IniFormUtf16Be };

/* The form of the file's bytes and the text to parse from them: the mark
 * dropped; bytes that are not UTF-8 in a UTF-8 file each become the
 * replacement character, as the platform replaces them (so a rewrite
 * stores that character); a UTF-16 file's last byte, when the length is
 * odd, taken with a zero byte beyond it. Any file of any content decodes.
 * *text is raw itself or a new buffer that *owned takes; false only when
 * there is no memory. */
bool IniDecodeText(const char* raw, size_t length, IniTextForm* form, const char** text, size_t* textLength,
                   char** owned);

/* The bytes to store for parsed text in form, in a new buffer (NULL when
 * there is no memory): the mark first for a Unicode form. Decoding the
 * bytes gives the text back. */
char* IniEncodeText(const char* text, size_t length, IniTextForm form, size_t* outLength);

/* A caller's 8-bit text as the parsed text of a file in form holds it:
 * text itself for a plain file; for a Unicode one a new UTF-8 copy that
 * *owned takes. NULL when there is no memory. */
const char* IniInward(const char* text, IniTextForm form, char** owned);

/* Parsed text as a caller of the 8-bit functions gets it: text itself for a
 * plain file; for a Unicode one a new copy that *owned takes, each
 * character as its Western byte, its best fit or '?', one '?' for each
 * half of a character beyond the 16-bit range. Never longer than text.
 * NULL when there is no memory. */
const char* IniOutward(const char* text, IniTextForm form, char** owned);

#endif
