/*
 * Expectations: each output line a directive made is kept and matched
 * against the expect lines that follow it.
 */
#include <stdio.h>

#include "output_lines.h"
#include "scenario.h"

namespace sim {

namespace {

/* An output or expect line as a difference shows it: its end marked by '$',
 * so that trailing blanks can be seen. */
std::string Shown(const std::string& kind, const std::string& text)
{
    return kind + " " + text + "$";
}

/* How many blanks and tabs end text. */
size_t TrailingBlanks(const std::string& text)
{
    // The bound on n comes first, so an empty text or one of blanks alone stops at its own length.
    size_t n = 0;
    while (n < text.size() && (text[text.size() - 1 - n] == ' ' || text[text.size() - 1 - n] == '\t'))
        n++;
    return n;
}

/* Says how two lines differ when only their trailing blanks do. */
std::string TrailingNote(const std::string& expected, const std::string& got)
{
    size_t e = TrailingBlanks(expected), g = TrailingBlanks(got);
    // With equal counts, or with different text before the blanks, the difference lies elsewhere
    // and no note is given. "gold" with two blanks after it against "gold" gives 2 and 0 and the
    // same rest, so the note appears.
    if (e == g || expected.substr(0, expected.size() - e) != got.substr(0, got.size() - g))
        return "";
    return "\n  (they differ only in trailing blanks: the expect line has " + std::to_string(e) +
           ", the output " + std::to_string(g) + "; an editor may have stripped them)";
}

} /* namespace */

// Prints one output line and keeps it for the expect lines to come. The kept text is rendered
// without colour whatever the screen shows, so it equals what record mode writes.
void ScenarioPlayer::Emit(const std::string& kind, const std::string& text, int64_t clockMs)
{
    std::string plain = Render(text, false);
    // Debug lines are left out of the comparison unless compareDebug_ is set, though they are
    // printed either way.
    if (kind != "debug" || compareDebug_)
        pending_.emplace_back(kind, plain);
    std::string time = options_.time ? ClockColumn(clockMs) + " " : "";
    // A recording leaves out clock and colour, so that its lines can be played back as expect
    // lines.
    if (options_.record)
        fprintf(out_, "expect %s %s\n", kind.c_str(), plain.c_str());
    else if (options_.color)
        fprintf(out_, "\033[2m%s%-8s\033[0m %s\n", time.c_str(), kind.c_str(),
                kind == "trade" ? ColoredTrade(Render(text, true)).c_str() : Render(text, true).c_str());
    else
        fprintf(out_, "%s%-8s %s\n", time.c_str(), kind.c_str(), plain.c_str());
}

/* Files stop at a difference; -i shows it and goes on comparing from the
 * next line. */
PlayResult ScenarioPlayer::Difference(const std::string& text)
{
    error_ = text;
    if (!options_.keepGoing)
        return PlayResult::Mismatch;
    // Done tells the callers to go on, so the count is what remains of the difference besides
    // error_ and the warning.
    differences_++;
    Warn(text);
    return PlayResult::Done;
}

void ScenarioPlayer::Flush()
{
    const std::vector<Event>& events = Events();
    // seen_ lives on between calls, so each event is handled once however often Flush is called.
    // Debug events that are passed over count as seen too.
    for (; seen_ < events.size(); seen_++) {
        const Event& e = events[seen_];
        if (e.kind == EventKind::Debug && !options_.debug)
            continue;
        // A trade event is taken as the end of a trade. needsWindow later uses this text and line
        // to say why the window is closed.
        if (e.kind == EventKind::Trade) {
            closedBy_ = e.text.substr(0, e.text.find(':'));
            closedLine_ = number_;
        }
        Emit(KindName(e.kind), e.text, e.clock);
    }
}

// Tells whether a kept line reports an option: a chat status line, or a key=value line in the
// [Settings] section of the file output. Such lines may go unmatched once 'expect ...' was used on
// this output.
bool ScenarioPlayer::OptionLine(size_t index) const
{
    const std::string& kind = pending_[index].first;
    const std::string& text = pending_[index].second;
    if (kind == "chat")
        return text.rfind("Status ", 0) == 0 && text.find(" is Currently: ") != std::string::npos;
    if (kind != "file" || text.empty() || text[0] == '[' || text.find('=') == std::string::npos)
        return false;
    // Walks back to the nearest section line, which alone decides. After [Settings], A=1, [Other],
    // B=2, the line A=1 counts and B=2 does not. Testing i before lowering it ends the loop at 0
    // although i is unsigned.
    for (size_t i = index; i-- > 0;)
        if (pending_[i].first == "file" && !pending_[i].second.empty() && pending_[i].second[0] == '[')
            return pending_[i].second == "[Settings]";
    return false;
}

PlayResult ScenarioPlayer::CheckNothingPending()
{
    // An 'expect ...' with no expect line after it passes over all the output that is left.
    if (skipping_)
        matched_ = pending_.size();
    skipping_ = false;
    if (!options_.expect || matched_ >= pending_.size())
        return PlayResult::Done;
    /* A difference already shown for this directive's output stands for the
     * lines after it too. */
    if (outputDiffered_) {
        matched_ = pending_.size();
        return PlayResult::Done;
    }
    std::string text;
    for (size_t i = matched_; i < pending_.size(); i++)
        if (!passOptions_ || !OptionLine(i))
            text += "\n  got:      " + Shown(pending_[i].first, pending_[i].second);
    // Moved on before the difference is reported, so that with keepGoing the same lines are not
    // reported again at the next directive.
    matched_ = pending_.size();
    if (text.empty())
        return PlayResult::Done;
    return Difference(outputWhere_ + ": output not expected (each line ends at its $)" + text);
}

// Matches one expect line against the next kept output line and moves matched_ past it. Lines are
// compared whole, kind and text, and in order; only 'expect ...' and the option lines after it
// loosen that.
PlayResult ScenarioPlayer::Expect(const std::string& kind, const std::string& text)
{
    if (!options_.expect)
        return PlayResult::Done;
    if (kind == "...") {
        skipping_ = true;
        passOptions_ = true;
        return PlayResult::Done;
    }
    auto same = [&](size_t at) { return pending_[at].first == kind && pending_[at].second == text; };
    if (skipping_) {
        skipping_ = false;
        size_t at = matched_;
        // The search starts at the first unmatched line. What it steps over is not reported, and
        // if nothing fits, the rest of the output counts as used up.
        while (at < pending_.size() && !same(at))
            at++;
        if (at == pending_.size()) {
            matched_ = pending_.size();
            return Differs(where_ + ": expected output that did not come after the lines 'expect ...' passes over"
                                    " (each line ends at its $)\n  expected: " + Shown(kind, text));
        }
        matched_ = at;
    }
    // The same(...) test keeps an option line that this very expect line asks for; without it the
    // line would be skipped and then missed.
    while (passOptions_ && matched_ < pending_.size() && OptionLine(matched_) && !same(matched_))
        matched_++;
    if (matched_ >= pending_.size())
        return Differs(where_ + ": expected output that did not come (each line ends at its $)\n  expected: " +
                       Shown(kind, text) + "\n  got:      (nothing more)");
    const auto& got = pending_[matched_];
    if (!same(matched_)) {
        std::string difference = where_ + ": output differs (each line ends at its $)\n  expected: " +
                                 Shown(kind, text) + "\n  got:      " + Shown(got.first, got.second);
        if (got.first == kind)
            difference += TrailingNote(text, got.second);
        // The differing line is used up as well, so with keepGoing the next expect line meets the
        // next output line and one wrong line does not shift all that follow.
        matched_++;
        return Differs(difference);
    }
    matched_++;
    checked_++;
    return PlayResult::Done;
}

PlayResult ScenarioPlayer::Differs(const std::string& text)
{
    // Keeps CheckNothingPending from listing the leftover lines of output that was already
    // reported as different.
    outputDiffered_ = true;
    return Difference(text);
}

// Begins the output of a new directive. Line calls CheckNothingPending first, since clearing
// pending_ would lose unmatched lines, and since skipping_ is reset there and not here.
void ScenarioPlayer::StartOutput()
{
    pending_.clear();
    matched_ = 0;
    outputDiffered_ = false;
    passOptions_ = false;
    // where_ moves on with each expect line, so the directive's own place is kept for the report
    // of unexpected output.
    outputWhere_ = where_;
}

} /* namespace sim */
