/*
 * Formats a message into a bounded buffer, cutting what exceeds it.
 */
#include "plugin/chat_line.h"

#include <stdarg.h>
#include <stdio.h>

#include "plugin/text.h"

void WriteChatLine(const char* format, ...)
{
    char line[TextBufferSize];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        line[0] = '\0';
    // Passed through %s, a percent sign in the text stays literal.
    WriteChatf("%s", line);
}
