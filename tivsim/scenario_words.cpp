/*
 * Splits the text of a scenario line and turns single words into numbers, clocks, stacks and coin.
 * The functions share no state and can be called in any order. Words takes quotes off, while
 * FirstWord and AfterFirstWord cut the raw text at blanks and know nothing of quotes. StackSpec
 * and Coins lean on WholeNumber for their ranges. The parsers answer false on bad input, and their
 * results may then be partly written, so they are to be used only after true.
 */
#include "scenario_words.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace sim {

std::vector<std::string> Words(const std::string& text, bool* unbalanced)
{
    std::vector<std::string> words;
    size_t i = 0;
    *unbalanced = false;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            i++;
        if (i >= text.size())
            break;
        std::string word;
        // A quote opens a quoted word only at the word's start: ab"c d" gives ab"c and d". After
        // the closing quote the next word may follow without a blank, so "Arrow"15/20 is two
        // words.
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                *unbalanced = true;
                return words;
            }
            // Two quotes with nothing between them give an empty word, which is kept, so callers
            // have to allow for one.
            word = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                word += text[i++];
        }
        words.push_back(word);
    }
    return words;
}

/* The first word, unquoted. */
std::string FirstWord(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return "";
    // When no blank follows, the count becomes very large and substr stops at the end of the text.
    return text.substr(i, text.find_first_of(" \t", i) - i);
}

/* The text after the first word and the blanks that follow it. */
std::string AfterFirstWord(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        i++;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t')
        i++;
    // Only one blank is dropped. Any more stay at the front of the result, so two blanks after the
    // first word leave one.
    if (i < text.size())
        i++;
    return text.substr(i);
}

/* The directive without a trailing comment: an unquoted '#' at the start
 * of a word begins one, and the blanks before it go with it. */
std::string WithoutComment(const std::string& text)
{
    bool quoted = false;
    for (size_t i = 0; i < text.size(); i++) {
        // Each quote flips the state, even within a word. After a quote that is not closed, a '#'
        // no longer begins a comment.
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == '#' && !quoted && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            size_t end = i;
            // For "frame 3  # go" the '#' is at index 9 and end moves back to 7, which leaves
            // "frame 3".
            while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
                end--;
            return text.substr(0, end);
        }
    }
    return text;
}

const char NameHint[] = "; a name with blanks goes in double quotes";

bool WholeNumber(const std::string& s, long long low, long long high, long long* out)
{
    // The length limit keeps the number well within long long before it is converted.
    if (s.empty() || s.size() > 12)
        return false;
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(s.c_str(), &end, 10);
    // *end refuses text after the digits, as in 5x, and text without digits, where end stays at
    // the start.
    if (errno || *end || v < low || v > high)
        return false;
    *out = v;
    return true;
}

/* Parses "COUNT/SIZE" with COUNT at least least. */
bool StackSpec(const std::string& s, long long least, long long* count, long long* size)
{
    // Splits at the first slash, so 15/20/3 fails because "20/3" is not a whole number.
    size_t slash = s.find('/');
    return slash != std::string::npos && WholeNumber(s.substr(0, slash), least, INT32_MAX, count) &&
           WholeNumber(s.substr(slash + 1), 1, INT32_MAX, size);
}

/* A clock as the game shows it: HH:MM:SS, 00:00:00 to 23:59:59. */
bool ClockText(const std::string& s)
{
    if (s.size() != 8 || s[2] != ':' || s[5] != ':')
        return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (s[i] < '0' || s[i] > '9')
            return false;
    // Reads two digits as a number, which relies on the digit test above.
    auto two = [&](size_t i) { return (s[i] - '0') * 10 + (s[i + 1] - '0'); };
    return two(0) < 24 && two(3) < 60 && two(6) < 60;
}

/* Parses coin words such as 10p 5g 3s 2c into money. */
bool Coins(const std::vector<std::string>& words, int64_t money[4], std::string* why)
{
    for (int i = 0; i < 4; i++)
        money[i] = 0;
    static const char letters[] = "pgsc";
    for (size_t w = 1; w < words.size(); w++) {
        const std::string& word = words[w];
        const char* kind = word.empty() ? nullptr : strchr(letters, word.back());
        long long amount = 0;
        // strchr also finds the null that ends letters, which !*kind turns away. A bare "p" leaves
        // an empty number, and WholeNumber refuses it.
        if (!kind || !*kind || !WholeNumber(word.substr(0, word.size() - 1), 0, INT32_MAX, &amount)) {
            *why = "coin is written as amounts such as 10p 5g 3s 2c (p, g, s, c; no negative amounts): '" + word + "'";
            return false;
        }
        // The letter's place in "pgsc" is the index: 10p goes to money[0] and 2c to money[3].
        int index = (int)(kind - letters);
        // Compares the last letter with that of each earlier word, so 5p 3p is refused instead of
        // the second amount replacing the first.
        for (size_t before = 1; before < w; before++)
            if (!words[before].empty() && words[before].back() == word.back()) {
                *why = "coin gives each kind once: '" + words[before] + "' and '" + word + "'; write their sum";
                return false;
            }
        money[index] = amount;
    }
    return true;
}

} /* namespace sim */
