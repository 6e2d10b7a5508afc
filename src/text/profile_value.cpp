#include "text/profile_value.h"

#include <string.h>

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
        while (n > 0 && value[n - 1] == ' ')
            n--;
    }
    bool quoted = n >= 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0];
    if (quoted) {
        value++;
        n -= 2;
    }
    if (quoted && n == size - 1)
        n--;
    if (n > size - 1)
        n = size - 1;
    memcpy(buffer, value, n);
    buffer[n] = '\0';
}
