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

/* A Latin-1 text (ASCII included) as UTF-16 with its byte-order mark. */
inline std::string Utf16(const std::string& ascii, bool little)
{
    std::string out = little ? std::string("\xff\xfe") : std::string("\xfe\xff");
    for (char c : ascii) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}

/* The bytes that hex spells, two digits a byte. */
inline std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
    return out;
}

/* UTF-16 units, any of them (lone surrogates too), with the mark. */
inline std::string Utf16Units(const std::u16string& units, bool little)
{
    std::string out = little ? std::string("\xff\xfe") : std::string("\xfe\xff");
    for (char16_t unit : units) {
        char low = (char)(unit & 0xff), high = (char)(unit >> 8);
        out += little ? low : high;
        out += little ? high : low;
    }
    return out;
}

/* A Latin-1 text (ASCII included) as UTF-8. */
inline std::string Utf8(const std::string& latin1)
{
    std::string out;
    for (char c : latin1) {
        unsigned char b = (unsigned char)c;
        if (b < 0x80) {
            out += c;
        } else {
            out += (char)(0xc0 | b >> 6);
            out += (char)(0x80 | (b & 0x3f));
        }
    }
    return out;
}

#endif
