#include "text/text.h"

#include <string.h>

int32_t ReadNumber(const char* text)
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

bool EqualIgnoringCase(const char* a, const char* b)
{
    for (;; a++, b++) {
        /* Texts compared are mostly spelt alike, byte for byte: the fold is
         * needed only where two bytes differ. A terminator against any
         * other byte folds unequal, so the lengths are compared too. */
        if (*a == *b) {
            if (*a == '\0')
                return true;
            continue;
        }
        if (FoldAscii(*a) != FoldAscii(*b))
            return false;
    }
}

void CopyText(char* dest, size_t size, const char* src)
{
    /* No room even for the NUL: nothing can be written. */
    if (size == 0)
        return;
    size_t n = strnlen(src, size - 1);
    memmove(dest, src, n);
    dest[n] = '\0';
}

void LowerAscii(char* text)
{
    for (; *text; text++)
        *text = FoldAscii(*text);
}
