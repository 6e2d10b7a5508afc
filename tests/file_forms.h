/* Settings files as players' editors leave them, spelled out in tests. */
#ifndef KESTRIN_TESTS_FILE_FORMS_H
#define KESTRIN_TESTS_FILE_FORMS_H

#include <stddef.h>

#include <string>

/* A literal with its NUL bytes. */
template <size_t N>
inline std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

/* An ASCII text as UTF-16 with its byte-order mark. */
inline std::string Utf16(const std::string& ascii, bool little)
{
    std::string out = little ? std::string("\xff\xfe") : std::string("\xfe\xff");
    for (char c : ascii) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}

#endif
