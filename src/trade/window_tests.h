/* The fourteen tests of the trade window, in the order they are made: the
 * window is open, each of the player's own eight slots is empty, the
 * player offers no coin of any kind, and the trader has pressed Trade. A
 * trade is decided only when all pass; a delayed accept is pressed only
 * while the player's own side still passes. */
#ifndef KESTRIN_TRADE_WINDOW_TESTS_H
#define KESTRIN_TRADE_WINDOW_TESTS_H

#include <string.h>

#include "text/text.h"
#include "trade/trade_state.h"

enum {
    WindowOpenTest = 0,
    FirstOwnSideTest = 1,
    /* One past the last of the eight slots and four coin fields. */
    OwnSideTestsEnd = 13,
    WindowTestCount = 14,
};

enum { WindowTestSize = 64 };
/* The expressions of the tests, by test. */
extern const char WindowTests[WindowTestCount][WindowTestSize];

/* Writes test's expression into buffer (2048 bytes), expands it there and
 * is true when it passes (exactly "TRUE" or "NULL"). The text is copied,
 * not composed: a frame formats nothing. Inline, as every frame makes at
 * least one. */
inline bool WindowTestPasses(char* buffer, int test)
{
    memcpy(buffer, WindowTests[test], sizeof WindowTests[test]);
    return IsTrueOrNull(buffer);
}

/* True when every own-side test passes, stopping at the first that fails;
 * buffer (2048 bytes) is reused for each. */
bool OwnSideEmpty(char* buffer);

/* Writes the trader-name expression into buffer (2048 bytes) and expands
 * it there: the name as the window shows it, untrimmed. */
void ReadTraderName(char* buffer);

#endif
