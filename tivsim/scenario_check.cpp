/*
 * Parsing and checking a scenario: each line's form, and what the lines
 * checked before it allow, before anything plays.
 */
#include "scenario.h"
#include "scenario_words.h"

namespace sim {

// Splits one line into p and leaves the check state alone. where_ and number_ are set first, so
// that an error found here or later in the directive names this line.
PlayResult ScenarioPlayer::Parse(const std::string& raw, const std::string& source, int number, ParsedLine* p)
{
    where_ = source + ":" + std::to_string(number);
    number_ = number;
    p->line = raw;
    if (!p->line.empty() && p->line.back() == '\r')
        p->line.pop_back();
    /* An expect line's text and a typed line are taken whole, '#' and
     * quotes as written: the one is what the output shows, the other what
     * the player types. */
    std::string first = FirstWord(p->line);
    bool whole = first == "expect" || first == "type";
    p->text = whole ? p->line : WithoutComment(p->line);
    bool unbalanced = false;
    // For a line taken whole, words holds only the first word; the rest has to be read from text.
    p->words = whole ? std::vector<std::string>{first} : Words(p->text, &unbalanced);
    if (unbalanced) {
        error_ = where_ + ": a quote is not closed";
        return PlayResult::BadInput;
    }
    // A blank line counts as a comment, and testing for it first keeps words[0] from being read
    // when there is none.
    p->comment = p->words.empty() || p->words[0][0] == '#';
    p->expect = !p->comment && p->words[0] == "expect";
    if (p->expect) {
        std::string rest = AfterFirstWord(p->text);
        p->kind = rest.substr(0, rest.find(' '));
        static const char* const kinds[] = {"chat", "debug", "command", "tell", "popup", "trade", "file", "..."};
        bool known = false;
        for (const char* k : kinds)
            known = known || p->kind == k;
        if (!known) {
            error_ = where_ + ": expect takes a kind (chat, debug, command, tell, popup, trade, file) and a text,"
                              " or '...'";
            return PlayResult::BadInput;
        }
        // Exactly one space is dropped after the kind: "chat  hi" with two spaces expects " hi". A
        // kind alone expects an empty text, and the size test keeps substr from throwing there.
        p->expected = rest.size() > p->kind.size() ? rest.substr(p->kind.size() + 1) : "";
        if (p->kind == "..." && rest != "...") {
            error_ = where_ + ": 'expect ...' takes nothing after it";
            return PlayResult::BadInput;
        }
    }
    return PlayResult::Done;
}

// Comments and expect lines return before checkDirective_ is set, so ini lines may still follow
// them.
PlayResult ScenarioPlayer::Check(const std::string& raw, const std::string& source, int number)
{
    ParsedLine p;
    PlayResult r = Parse(raw, source, number, &p);
    if (r != PlayResult::Done || p.comment)
        return r;
    if (p.expect) {
        // One debug line turns the comparing on for good: RestartChecks does not clear it, so it
        // still holds when the lines are played.
        compareDebug_ = compareDebug_ || p.kind == "debug";
        return PlayResult::Done;
    }
    if (p.words[0] == "ini") {
        if (checkDirective_) {
            error_ = where_ + ": ini lines come before every other directive";
            return PlayResult::BadInput;
        }
        return PlayResult::Done;
    }
    // Set before the result is known, so even a refused directive bars later ini lines.
    checkDirective_ = true;
    r = Directive(p.words, AfterFirstWord(p.text), false);
    // Set only after Directive has run, which thus sees whether an earlier line was an open, not
    // this one.
    checkOpened_ = checkOpened_ || p.words[0] == "open";
    return r;
}

// checkFree_ and checkTop_ keep their old numbers, since a line of 0 already marks them as not
// given.
void ScenarioPlayer::RestartChecks()
{
    checkDirective_ = false;
    checkOpened_ = false;
    checkFreeLine_ = checkTopLine_ = 0;
}

} /* namespace sim */
