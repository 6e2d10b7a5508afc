/* The one way Kestrin writes a chat line: the host formats into a buffer of
 * its own of 2048 bytes, so every line is composed and cut here first and
 * handed over as a value, never as the format. */
#ifndef KESTRIN_TEXT_CHAT_LINE_H
#define KESTRIN_TEXT_CHAT_LINE_H

#include "host/tivmain.h"

/* Formats the line into Kestrin's own 2048-byte buffer, cut at 2047
 * characters, and writes it with WriteChatf("%s", line). A line that fits
 * is exactly what WriteChatf with the same format and values would show. */
void WriteChatLine(const char* format, ...) TIVMAIN_PRINTF(1, 2);

/* The yellow rule that opens and closes the status block and the report. */
extern const char ChatSeparatorLine[];

#endif
