#include "text/text.h"

#include <string.h>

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
    // memmove allows src and dest to overlap.
    memmove(dest, src, n);
    dest[n] = '\0';
}

void LowerAscii(char* text)
{
    for (; *text; text++)
        *text = FoldAscii(*text);
}
