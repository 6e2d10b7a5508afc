/* The decision of one offered trade: the offer read into TradeTally, then
 * the rules walked in order over it. */
#ifndef KESTRIN_TRADE_TRADE_EVALUATOR_H
#define KESTRIN_TRADE_TRADE_EVALUATOR_H

#include <stdint.h>

/* How a decision answers the trade. */
enum TradeResponse { RespondAccept, RespondCancel, RespondPopup };

/* What one rule says of the offer in TradeTally under the options and the
 * list as they are now. Response RespondAccept is "no objection"; anything
 * else is a refusal with its reason and the message of its tell, the text
 * after "/tell <trader> ": Tell, then, when AfterFigure is set, TellFigure
 * in decimal and AfterFigure. A null Tell is the one-blank line that
 * stands in for a tell. Texts are constants: a rule composes nothing. */
struct RuleVerdict {
    TradeResponse Response;
    const char* Reason;
    const char* Tell;
    int32_t TellFigure;
    const char* AfterFigure;
};

/* Reads the offer and the inventory into TradeTally and decides the trade
 * by the rules, the first refusal winning, into TradeState: the accept
 * command, or the refusal's cancel or popup, tell and reason. Always leaves
 * TradeState.Handled set. Runs no command. */
void EvaluateTrade();

/* The rules walked again over TradeTally as the last evaluation left it,
 * under the options and the list in memory now: the first refusal, or no
 * objection. Reads no expression, composes nothing, writes nothing. */
RuleVerdict JudgeTalliedOffer();

#endif
