/*
 * How a scenario line reads: its words (a name with blanks in double
 * quotes), its comment, and the numbers, clocks, stacks and coin that
 * directives take.
 */
#ifndef TIVSIM_SCENARIO_WORDS_H
#define TIVSIM_SCENARIO_WORDS_H

#include <stdint.h>

#include <string>
#include <vector>

namespace sim {

/* The line's words, quotes taken off; unbalanced is set (and the words so
 * far returned) when a quote is not closed. */
std::vector<std::string> Words(const std::string& text, bool* unbalanced);
/* The first word, unquoted. */
std::string FirstWord(const std::string& text);
/* The text after the first word and the blank that follows it. */
std::string AfterFirstWord(const std::string& text);
/* The directive without a trailing comment: an unquoted '#' at the start
 * of a word begins one, and the blanks before it go with it. */
std::string WithoutComment(const std::string& text);
/* A whole number from low to high, written in at most 12 characters. */
bool WholeNumber(const std::string& s, long long low, long long high, long long* out);
/* Parses "COUNT/SIZE" with COUNT at least least. */
bool StackSpec(const std::string& s, long long least, long long* count, long long* size);
/* A clock as the game shows it: HH:MM:SS, 00:00:00 to 23:59:59. */
bool ClockText(const std::string& s);
/* Parses coin words such as 10p 5g 3s 2c (words[1] on) into money; why
 * says what is wrong when it cannot. */
bool Coins(const std::vector<std::string>& words, int64_t money[4], std::string* why);

/* Added to a message about a name that was split at its blanks. */
extern const char NameHint[];

} /* namespace sim */

#endif
