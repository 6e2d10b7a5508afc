#include "text/chat_line.h"

#include <stdarg.h>
#include <stdio.h>

#include "text/text.h"

const char ChatSeparatorLine[] = "\ay====================\ax";

void WriteChatLine(const char* format, ...)
{
    char line[TextBufferSize];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    /* Only an encoding error gives a negative count, and then the buffer's
     * contents are unspecified: show an empty line rather than garbage. */
    if (n < 0)
        line[0] = '\0';
    WriteChatf("%s", line);
}
