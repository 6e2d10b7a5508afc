/* The sections of other programs a shared settings file may hold, for the
 * benchmarks that time Kestrin's work on a large file. */
#ifndef KESTRIN_BENCHMARKS_OTHER_SECTIONS_H
#define KESTRIN_BENCHMARKS_OTHER_SECTIONS_H

#include <stddef.h>

#include <string>

/* Sections of no concern to Kestrin, about bytes long in all. */
inline std::string OtherSections(size_t bytes)
{
    std::string text;
    for (int s = 0; text.size() < bytes; s++) {
        text += "[Other" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 100 && text.size() < bytes; k++)
            text += "Key" + std::to_string(k) + "=a value of another program, " + std::to_string(s * 100 + k) + "\r\n";
    }
    return text;
}

#endif
