/* The one rule for what a single-key read of the settings file hands back,
 * shared by Kestrin's own INI layer and the section-based load, so the two
 * can never disagree about a value. */
#ifndef KESTRIN_TEXT_PROFILE_VALUE_H
#define KESTRIN_TEXT_PROFILE_VALUE_H

#include <stddef.h>

/* Copies into buffer (size > 0) what the platform's single-key read gives
 * for the stored value, or, with stored NULL, for the default def (NULL
 * reads as ""): the default first loses its trailing blanks; then one pair
 * of matching quotes around the text is dropped; the text is cut to size-1
 * bytes, and a quoted text of exactly size-1 characters loses its last one
 * too, as the platform cuts before it drops the closing quote. Always
 * terminated. */
void CopyProfileValue(const char* stored, const char* def, char* buffer, size_t size);

#endif
