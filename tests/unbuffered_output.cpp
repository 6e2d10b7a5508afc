/* Linked into every test program: its standard output goes out as it is
 * written. A pipe gets full buffering by default (so does every stream of
 * a Windows program under Wine), and a program stopped at its time limit,
 * or one that crashes, would take the buffer's lines with it, leaving the
 * log of a failed test empty. */
#include <stdio.h>

namespace {

struct Unbuffered {
    Unbuffered()
    {
        setvbuf(stdout, NULL, _IONBF, 0);
        setvbuf(stderr, NULL, _IONBF, 0);
    }
};

const Unbuffered unbuffered;

} /* namespace */
