/* The rules of the platform's private-profile reads that Kestrin's own INI
 * layer and the section-based load both follow, written once so the two
 * can never disagree: the blanks around a name or value, how names are
 * compared, what a single-key read hands back. */
#ifndef KESTRIN_TEXT_PROFILE_VALUE_H
#define KESTRIN_TEXT_PROFILE_VALUE_H

#include <stddef.h>
#include <stdint.h>

/* The blanks the platform trims around names and values. */
bool IsProfileSpace(char c);

/* Moves start and end inward past those blanks. */
void TrimProfileSpace(const char** start, const char** end);

/* True when the names [a, a + aLength) and [b, b + bLength) are one name
 * as the platform compares section and key names: the same length, and
 * the same bytes with the ASCII letters A to Z equal to a to z. */
bool SameProfileName(const char* a, size_t aLength, const char* b, size_t bLength);

/* A hash of the name [name, name + length) under which names that are one
 * name as SameProfileName compares them hash alike: their bytes with the
 * ASCII letters folded to lower case. */
uint32_t ProfileNameHash(const char* name, size_t length);

/* Copies into buffer (size > 0) what the platform's single-key read gives
 * for the stored value, or, with stored NULL, for the default def (NULL
 * reads as ""): the default first loses its trailing blanks; then one pair
 * of matching quotes around the text is dropped; the text is cut to size-1
 * bytes, and a quoted text of exactly size-1 characters loses its last one
 * too, as the platform cuts before it drops the closing quote. Always
 * terminated. */
void CopyProfileValue(const char* stored, const char* def, char* buffer, size_t size);

#endif
