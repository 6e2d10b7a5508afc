#include "text/text.h"

#include <string.h>

int32_t ReadNumber(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        p++;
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
    while (*a && *b) {
        if (FoldAscii(*a) != FoldAscii(*b))
            return false;
        a++;
        b++;
    }
    return *a == *b;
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
