/* Text rules shared by every part of the plug-in. */
#ifndef KESTRIN_TEXT_TEXT_H
#define KESTRIN_TEXT_TEXT_H

#include <stddef.h>
#include <stdint.h>

/* Size of every expression, command line, name and reason buffer. */
enum { TextBufferSize = 2048 };

/* Reads a signed decimal number: leading white space skipped, an optional
 * sign, digits up to the first other character. No leading digits gives 0;
 * a number beyond the 32-bit range gives the nearest limit. */
int32_t ReadNumber(const char* text);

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
