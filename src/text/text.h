/* Text rules shared by every part of the plug-in. */
#ifndef KESTRIN_TEXT_TEXT_H
#define KESTRIN_TEXT_TEXT_H

#include <stddef.h>
#include <stdint.h>

/* Size of every expression, command line, name and reason buffer. */
enum { TextBufferSize = 2048 };

/* Reads a signed decimal number: leading white space skipped, an optional
 * sign, digits up to the first other character. No leading digits gives 0;
 * a number beyond the 32-bit range gives the nearest limit. Inline: a
 * deciding frame reads seventeen, mostly of one or two digits, where a call
 * would cost a good part of the reading. */
inline int32_t ReadNumber(const char* text)
{
    const char* p = text;
    bool negative = false;
    /* The host's numbers are mostly bare digits: blanks and a sign are
     * looked for only in a text that does not start with a digit. */
    if (*p < '0' || *p > '9') {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
            p++;
        if (*p == '+' || *p == '-') {
            negative = (*p == '-');
            p++;
        }
    }
    /* Accumulate as a negative figure so INT32_MIN is reachable. */
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 - (*p - '0');
        if (value < -(int64_t)INT32_MAX - 1)
            return negative ? INT32_MIN : INT32_MAX;
        p++;
    }
    if (!negative) {
        if (-value > INT32_MAX)
            return INT32_MAX;
        return (int32_t)-value;
    }
    return (int32_t)value;
}

/* c with the ASCII letters A to Z folded to a to z; every other byte,
 * stays, with no locale. The one case fold of the plug-in and of its INI
 * layer, which is built apart from text.cpp and so takes it from here. */
inline char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

/* True when a and b have the same length and bytes, with the ASCII letters
 * A to Z equal to a to z. No locale, no trimming, no prefix match. */
bool EqualIgnoringCase(const char* a, const char* b);

/* Copies at most size-1 bytes of src into dest and always terminates it. */
void CopyText(char* dest, size_t size, const char* src);

/* Lower-cases the ASCII letters A to Z in place; other bytes stay. */
void LowerAscii(char* text);

#endif
