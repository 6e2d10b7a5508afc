/*
 * The Western code page (Windows-1252), through which the platform's 8-bit
 * profile functions hand over the text of a settings file that is stored
 * as Unicode (a UTF-8 or UTF-16 mark): each byte stands for one code point,
 * and a code point goes back to its own byte, to the byte of a look-alike
 * (the platform's best fit: an accented letter beyond the page becomes its
 * base letter) or to '?'.
 */
#ifndef KESTRIN_PROFILE_WESTERN_CODE_PAGE_H
#define KESTRIN_PROFILE_WESTERN_CODE_PAGE_H

/* The code point that byte stands for; every byte stands for one, and no
 * two for the same. */
unsigned WesternCodePoint(unsigned char byte);

/* The byte that a code point of the 16-bit range is handed over as: its own
 * byte, its best fit, or '?'. WesternByte(WesternCodePoint(b)) is b. */
unsigned char WesternByte(unsigned codePoint);

#endif
