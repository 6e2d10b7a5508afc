#include "text/profile_value.h"

#include <string.h>

#include "text/text.h"

bool IsProfileSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x1a;
}

void TrimProfileSpace(const char** start, const char** end)
{
    while (*start < *end && IsProfileSpace(**start))
        (*start)++;
    while (*end > *start && IsProfileSpace((*end)[-1]))
        (*end)--;
}

bool SameProfileName(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; i++)
        if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

uint32_t ProfileNameHash(const char* name, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++)
        hash = (hash ^ (unsigned char)FoldAscii(name[i])) * 16777619u;
    return hash;
}

void CopyProfileValue(const char* stored, const char* def, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const char* value = stored;
    size_t n;
    if (value) {
        n = strlen(value);
    } else {
        value = def ? def : "";
        n = strlen(value);
        // Only spaces go, not tabs, and only from the default: a stored value is taken as it is.
        while (n > 0 && value[n - 1] == ' ')
            n--;
    }
    // Two characters at least, or a lone quote would match itself and n -= 2 would wrap below
    // zero.
    bool quoted = n >= 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0];
    if (quoted) {
        value++;
        n -= 2;
    }
    // With size 5, a quoted abcd has n 4 and ends as abc, while a quoted abcde has n 5, skips this
    // step and is cut to abcd.
    if (quoted && n == size - 1)
        n--;
    if (n > size - 1)
        n = size - 1;
    memcpy(buffer, value, n);
    buffer[n] = '\0';
}
