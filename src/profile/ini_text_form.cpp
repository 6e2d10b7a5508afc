#include "profile/ini_text_form.h"

#include <stdlib.h>
#include <string.h>

#include "profile/western_code_page.h"

namespace {

const unsigned char Utf8Mark[3] = {0xEF, 0xBB, 0xBF};
const unsigned Replacement = 0xFFFD;

/* Appends codePoint (of the 16-bit range; a lone surrogate too, as its own
 * three bytes) as UTF-8 at out, returning the end. */
char* PutUtf8(char* out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        *out++ = (char)codePoint;
    } else if (codePoint < 0x800) {
        *out++ = (char)(0xC0 | codePoint >> 6);
        *out++ = (char)(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = (char)(0xE0 | codePoint >> 12);
        *out++ = (char)(0x80 | (codePoint >> 6 & 0x3F));
        *out++ = (char)(0x80 | (codePoint & 0x3F));
    }
    return out;
}

/* The code point of the parsed UTF-8 text at *at, which this layer made
 * well-formed itself, moving *at past it; a sequence cut by the end reads
 * as the replacement character. */
unsigned TakeUtf8(const unsigned char** at, const unsigned char* end)
{
    const unsigned char* p = *at;
    unsigned lead = *p++;
    int more = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    unsigned codePoint = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 0; i < more; i++) {
        if (p == end) {
            *at = p;
            return Replacement;
        }
        codePoint = codePoint << 6 | (*p++ & 0x3F);
    }
    *at = p;
    return codePoint;
}

/* UTF-8 as the platform converts it: a well-formed character is kept; a
 * byte that cannot begin one, a sequence cut short, and a sequence whose
 * first two bytes already rule out a character (too long a form, a
 * surrogate, beyond 0x10FFFF) each become one replacement character, the
 * last of these taking both its bytes. */
size_t NormaliseUtf8(const unsigned char* in, size_t length, char* out)
{
    char* start = out;
    size_t i = 0;
    while (i < length) {
        unsigned lead = in[i];
        if (lead < 0x80) {
            *out++ = (char)lead;
            i++;
            continue;
        }
        int more = (lead >= 0xC2 && lead <= 0xDF) ? 1 : (lead >= 0xE0 && lead <= 0xEF) ? 2
                                                     : (lead >= 0xF0 && lead <= 0xF4) ? 3 : 0;
        size_t next = i + 1;
        bool whole = more > 0;
        unsigned partial = lead & (0x3F >> more);
        for (int k = 0; whole && k < more; k++) {
            if (next >= length || (in[next] & 0xC0) != 0x80) {
                whole = false;
                break;
            }
            partial = partial << 6 | (in[next++] & 0x3F);
            bool ruledOut = k == 0 && ((more == 2 && (partial < 0x20 || (partial >= 0x360 && partial <= 0x37F))) ||
                                       (more == 3 && (partial < 0x10 || partial > 0x10F)));
            if (ruledOut)
                whole = false;
        }
        if (whole) {
            memcpy(out, in + i, next - i);
            out += next - i;
        } else {
            out = PutUtf8(out, Replacement);
        }
        i = next;
    }
    return (size_t)(out - start);
}

/* Unit u of UTF-16 bytes; an odd last byte is taken with a zero byte. */
unsigned Utf16Unit(const unsigned char* in, size_t length, bool little, size_t u)
{
    unsigned first = in[2 * u], second = 2 * u + 1 < length ? in[2 * u + 1] : 0;
    return little ? (first | second << 8) : (first << 8 | second);
}

/* UTF-16 units into UTF-8, each unit on its own, surrogates too: the
 * platform hands each half of a pair over as a '?' of its own, and writing
 * the text back in UTF-16 gives the same units. */
size_t Utf16ToUtf8(const unsigned char* in, size_t length, bool little, char* out)
{
    char* start = out;
    size_t units = (length + 1) / 2;
    for (size_t u = 0; u < units; u++)
        out = PutUtf8(out, Utf16Unit(in, length, little, u));
    return (size_t)(out - start);
}

/* Puts one UTF-16 unit at out in the byte order asked for. */
unsigned char* PutUnit(unsigned char* out, unsigned unit, bool little)
{
    out[0] = (unsigned char)(little ? unit & 0xFF : unit >> 8);
    out[1] = (unsigned char)(little ? unit >> 8 : unit & 0xFF);
    return out + 2;
}

} /* namespace */

bool IniDecodeText(const char* raw, size_t length, IniTextForm* form, const char** text, size_t* textLength,
                   char** owned)
{
    *owned = NULL;
    const unsigned char* bytes = (const unsigned char*)raw;
    bool utf8 = length >= 3 && memcmp(bytes, Utf8Mark, 3) == 0;
    bool utf16 = !utf8 && length >= 2 &&
                 ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (!utf8 && !utf16) {
        *form = IniFormPlain;
        *text = raw;
        *textLength = length;
        return true;
    }
    /* Each byte of UTF-8 becomes at most the three of a replacement
     * character; each UTF-16 unit at most three bytes. */
    char* decoded = (char*)malloc(3 * length + 1);
    if (!decoded)
        return false;
    size_t n;
    if (utf8) {
        *form = IniFormUtf8;
        n = NormaliseUtf8(bytes + 3, length - 3, decoded);
    } else {
        bool little = bytes[0] == 0xFF;
        *form = little ? IniFormUtf16Le : IniFormUtf16Be;
        n = Utf16ToUtf8(bytes + 2, length - 2, little, decoded);
    }
    decoded[n] = '\0';
    *owned = decoded;
    *text = decoded;
    *textLength = n;
    return true;
}

char* IniEncodeText(const char* text, size_t length, IniTextForm form, size_t* outLength)
{
    if (form == IniFormPlain || form == IniFormUtf8) {
        size_t mark = form == IniFormUtf8 ? 3 : 0;
        char* out = (char*)malloc(length + mark + 1);
        if (!out)
            return NULL;
        memcpy(out, Utf8Mark, mark);
        memcpy(out + mark, text, length);
        *outLength = length + mark;
        return out;
    }
    bool little = form == IniFormUtf16Le;
    /* Each byte of text gives at most one unit of two bytes. The text of
     * a UTF-16 file holds one character for each unit (see Utf16ToUtf8,
     * and every character a caller hands over is of the 16-bit range). */
    unsigned char* stored = (unsigned char*)malloc(2 * length + 2);
    if (!stored)
        return NULL;
    unsigned char* out = PutUnit(stored, 0xFEFF, little);
    const unsigned char* at = (const unsigned char*)text;
    const unsigned char* end = at + length;
    while (at < end)
        out = PutUnit(out, TakeUtf8(&at, end), little);
    *outLength = (size_t)(out - stored);
    return (char*)stored;
}

const char* IniInward(const char* text, IniTextForm form, char** owned)
{
    *owned = NULL;
    if (form == IniFormPlain)
        return text;
    size_t length = strlen(text);
    char* copy = (char*)malloc(3 * length + 1);
    if (!copy)
        return NULL;
    char* out = copy;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        out = PutUtf8(out, WesternCodePoint(*p));
    *out = '\0';
    *owned = copy;
    return copy;
}

const char* IniOutward(const char* text, IniTextForm form, char** owned)
{
    *owned = NULL;
    if (form == IniFormPlain)
        return text;
    size_t length = strlen(text);
    char* copy = (char*)malloc(length + 1);
    if (!copy)
        return NULL;
    char* out = copy;
    const unsigned char* at = (const unsigned char*)text;
    const unsigned char* end = at + length;
    while (at < end) {
        unsigned codePoint = TakeUtf8(&at, end);
        if (codePoint >= 0x10000) {
            *out++ = '?';
            *out++ = '?';
        } else {
            *out++ = (char)WesternByte(codePoint);
        }
    }
    *out = '\0';
    *owned = copy;
    return copy;
}
