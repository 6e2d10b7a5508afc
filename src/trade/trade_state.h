/* What is known and decided about the trade window that is open now. */
#ifndef KESTRIN_TRADE_TRADE_STATE_H
#define KESTRIN_TRADE_TRADE_STATE_H

#include <string.h>

#include "host/tivmain.h"
#include "text/text.h"

struct TradeStateRecord {
    bool Handled;  /* decided for the window open now */
    bool Rejected; /* the decision was a refusal; only with Handled */
    char TraderName[TextBufferSize];
    char RejectReason[TextBufferSize];
    char ResponseCommand[TextBufferSize];
    /* The private message to the trader; empty when none may be sent. */
    char TellCommand[TextBufferSize];
    /* ResponseCommand is pressed only once AutoDelay has passed, by
     * Kestrin itself (see delayed_press.h); the host is handed the line
     * as it stands, never a timed one it would press blindly later. */
    bool Deferred;
};

extern TradeStateRecord TradeState;

/* The whole text is word (four letters): its five bytes, the terminator
 * included, compared at once. The buffer holds at least five bytes. */
inline bool IsExactlyWord(const char* buffer, const char (&word)[5])
{
    return memcmp(buffer, word, sizeof word) == 0;
}

/* Expands the data expression in buffer (2048 bytes, writable) with
 * ParseMacroData, overwriting the expression with its expansion, and is
 * true when the whole expansion is exactly "TRUE" or exactly "NULL", case
 * and all. The expansion stays in the buffer for the caller (an occupied
 * trade slot's is the item's name), so a buffer tested again must be
 * written afresh first. Inline, as every test of the window is one. */
inline bool IsTrueOrNull(char* buffer)
{
    ParseMacroData(buffer);
    return IsExactlyWord(buffer, "TRUE") || IsExactlyWord(buffer, "NULL");
}

/* Writes the Trade button command into ResponseCommand; Deferred says
 * whether it waits on AutoDelay, as it does only while AutoAcceptEveryone
 * is on. */
void BuildAcceptCommand();

/* Writes the Cancel button command into ResponseCommand; Deferred says
 * whether it waits on AutoDelay, as it does whenever AutoDelay is not 0. */
void BuildCancelCommand();

/* Writes the popup that leaves the trade to the player, never deferred. */
void BuildPopupCommand();

/* Writes the Cancel button command, for a press made at once whatever
 * AutoDelay; Deferred is left as it is. */
void BuildImmediateCancelCommand();

/* True for a text that can only name a character: non-empty, not "NULL",
 * and free of blanks, control bytes, '$', '{', '}', ';' and a leading '/'.
 * Anything else could change what a tell line does when the host runs it. */
bool IsPlainCharacterName(const char* name);

/* Writes "/tell <trader> <message>" into TellCommand, or leaves it empty
 * (no tell at all) when the trader's name is not a plain character name or
 * the line would not fit: a cut name would be another player. */
void ComposeTell(const char* message);

#endif
