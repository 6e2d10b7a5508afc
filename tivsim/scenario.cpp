/*
 * Plays a text file of directives against a plug-in loaded into the simulated host, and prints,
 * records or compares what comes out. PlayFile passes the whole file through Check, which finds
 * mistakes without acting, then calls RestartChecks, Line for each line and at last Finish. Line
 * acts on the world that Game() returns; Flush then moves new events into pending_, and the expect
 * lines that follow use them up through matched_. The ini lines must come first, because the first
 * other directive writes them out and loads the plug-in.
 */
#include "scenario.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sim_host.h"
#include "temp_directory.h"
#include "trade_model.h"

namespace {

/* Reading or writing a FIFO (or a device) in place of the settings file
 * would block tivsim for ever; only a regular file, or none, is touched. */
bool RegularOrAbsent(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

} /* namespace */

namespace sim {

namespace {

const size_t MaxScenarioBytes = 1 << 20;

// Splits text at blanks and tabs. A double quote groups words only where a word begins: stack
// "Bone Chips" 12/20 gives three words, while a"b c" gives a"b and c". A pair of quotes with
// nothing between gives an empty word, which callers must expect.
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
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                *unbalanced = true;
                return words;
            }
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
    // When the word runs to the end, find_first_of gives npos; npos - i is still longer than what
    // is left, so substr takes the rest.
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
    // Just one separator is dropped. Further blanks stay at the front of the result, so an ini
    // line keeps its spacing.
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
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == '#' && !quoted && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            // For open Bob # hi the '#' is at 9 and end moves back to 8, which leaves open Bob. In
            // Bob#2 the '#' follows a letter and stays part of the word.
            size_t end = i;
            while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
                end--;
            return text.substr(0, end);
        }
    }
    return text;
}

/* An output or expect line as a difference shows it: its end marked by '$',
 * so that trailing blanks can be seen. */
std::string Shown(const std::string& kind, const std::string& text)
{
    return kind + " " + text + "$";
}

/* How many blanks and tabs end text. */
size_t TrailingBlanks(const std::string& text)
{
    size_t n = 0;
    while (n < text.size() && (text[text.size() - 1 - n] == ' ' || text[text.size() - 1 - n] == '\t'))
        n++;
    return n;
}

/* Says how two lines differ when only their trailing blanks do. */
std::string TrailingNote(const std::string& expected, const std::string& got)
{
    size_t e = TrailingBlanks(expected), g = TrailingBlanks(got);
    // The note is given when the counts differ and the rest is equal: ok with two blanks after it
    // against a bare ok has 2 and 0, and the same text before them.
    if (e == g || expected.substr(0, expected.size() - e) != got.substr(0, got.size() - g))
        return "";
    return "\n  (they differ only in trailing blanks: the expect line has " + std::to_string(e) +
           ", the output " + std::to_string(g) + "; an editor may have stripped them)";
}

/* The game's own commands that the simulated host carries out. */
bool GameCommand(const std::string& word)
{
    static const char* const known[] = {"/tell", "/popup", "/notify", "/timed", "/nomodkey"};
    for (const char* k : known)
        if (strcasecmp(word.c_str(), k) == 0)
            return true;
    return false;
}

const char NameHint[] = "; a name with blanks goes in double quotes";

// Reads a decimal number that must fill the whole string and lie within low to high. Up to 12
// characters are taken, which leaves room for INT32_MIN with its sign (11). out is written only on
// success.
bool WholeNumber(const std::string& s, long long low, long long high, long long* out)
{
    if (s.empty() || s.size() > 12)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure here.
    errno = 0;
    long long v = strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// An expect line names these words, so they must stay equal to the kinds that Parse accepts. Chat
// and ChatColor share one, so a comparison cannot tell them apart.
const char* KindName(EventKind kind)
{
    switch (kind) {
    case EventKind::Chat:
    case EventKind::ChatColor:
        return "chat";
    case EventKind::Debug:
        return "debug";
    case EventKind::Command:
        return "command";
    case EventKind::Tell:
        return "tell";
    case EventKind::Popup:
        return "popup";
    case EventKind::Trade:
        return "trade";
    }
    return "?";
}

const char* AnsiFor(char letter)
{
    switch (letter) {
    case 'g': return "\033[32m";
    case 'r': return "\033[31m";
    /* White is the terminal's own text colour; yellow, cyan and orange are
     * dark enough to read on a light background too. */
    case 'y': return "\033[38;5;136m";
    case 'w': return "\033[39m";
    case 't': return "\033[38;5;30m";
    case 'm': return "\033[35m";
    case 'o': return "\033[38;5;166m";
    default: return "\033[0m";
    }
}

/* Parses "COUNT/SIZE" with COUNT at least least. */
bool StackSpec(const std::string& s, long long least, long long* count, long long* size)
{
    // 15/20 gives count 15 and size 20. A second slash fails, since the size must be a number to
    // its end. count may already be written when the size turns out bad, so callers use neither
    // value after false.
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
    auto two = [&](size_t i) { return (s[i] - '0') * 10 + (s[i + 1] - '0'); };
    return two(0) < 24 && two(3) < 60 && two(6) < 60;
}

/* Parses coin words such as 10p 5g 3s 2c into money. */
bool Coins(const std::vector<std::string>& words, int64_t money[4], std::string* why)
{
    // Kinds that are not named stay zero, so coin 5g gives 0, 5, 0, 0 in the order p, g, s, c.
    for (int i = 0; i < 4; i++)
        money[i] = 0;
    static const char letters[] = "pgsc";
    for (size_t w = 1; w < words.size(); w++) {
        const std::string& word = words[w];
        // strchr also finds the string's own ending NUL, so *kind is tested as well: a word that
        // ends in a NUL byte would otherwise give index 4, past the end of money.
        const char* kind = word.empty() ? nullptr : strchr(letters, word.back());
        long long amount = 0;
        if (!kind || !*kind || !WholeNumber(word.substr(0, word.size() - 1), 0, INT32_MAX, &amount)) {
            *why = "coin is written as amounts such as 10p 5g 3s 2c (p, g, s, c; no negative amounts): '" + word + "'";
            return false;
        }
        int index = (int)(kind - letters);
        for (size_t before = 1; before < w; before++)
            if (!words[before].empty() && words[before].back() == word.back()) {
                *why = "coin gives each kind once: '" + words[before] + "' and '" + word + "'; write their sum";
                return false;
            }
        money[index] = amount;
    }
    return true;
}

/* The watcher takes up a trade when the window is open, the player's side
 * is empty and the trader has pressed Trade. */
bool AtDecidingPoint(const World& w)
{
    if (!w.windowOpen || !w.hisReady)
        return false;
    for (const Item& item : w.mySlots)
        if (item.present)
            return false;
    for (int64_t coin : w.myMoney)
        if (coin != 0)
            return false;
    return true;
}

} /* namespace */

// Uses the settings directory from the options, or makes a temporary one and marks it as the
// player's own. The destructor removes an own directory, and StartPlugin writes Kestrin.ini there
// without asking for --replace-settings.
ScenarioPlayer::ScenarioPlayer(const PlayOptions& options, FILE* out) : options_(options), out_(out)
{
    directory_ = options.settingsDirectory;
    if (directory_.empty()) {
        directory_ = MakeTemporaryDirectory("tivsim-");
        ownDirectory_ = true;
    }
    Reset(directory_);
    Game().freeSlots = StartingFreeSlots;
}

ScenarioPlayer::~ScenarioPlayer()
{
    // Finish has unloaded the module and cleared the handle when a scenario ran to its end. When
    // play stopped earlier the module may still be loaded, and it is closed before the directory
    // goes.
    if (module_.handle)
        UnloadPlugin(&module_);
    if (ownDirectory_ && !directory_.empty()) {
        // The overload with an error_code does not throw for a file it cannot remove; an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

std::string ScenarioPlayer::Render(const std::string& text, bool color) const
{
    std::string out;
    bool colored = false;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\a' && i + 1 < text.size()) {
            if (color) {
                out += AnsiFor(text[i + 1]);
                colored = true;
            }
            i++;
            continue;
        }
        unsigned char c = (unsigned char)text[i];
        if (c < 0x20 && c != '\t') {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += text[i];
        }
    }
    if (colored)
        out += "\033[0m";
    return out;
}

/* A trade line with its outcome coloured: green when it completed, red when
 * it was cancelled. */
static std::string ColoredTrade(const std::string& line)
{
    static const struct {
        const char* word;
        const char* color;
    } outcomes[] = {{" completed", "\033[32m"}, {" cancelled", "\033[31m"}};
    size_t best = std::string::npos;
    int which = 0;
    for (int i = 0; i < 2; i++) {
        size_t at = line.find(outcomes[i].word);
        if (at < best) {
            best = at;
            which = i;
        }
    }
    if (best == std::string::npos)
        return line;
    // The words in the table start with a blank that stays uncoloured: in Bob cancelled (late) the
    // match is at 3, so start is 4 and length 9.
    size_t start = best + 1, length = strlen(outcomes[which].word) - 1;
    return line.substr(0, start) + outcomes[which].color + line.substr(start, length) + "\033[0m" +
           line.substr(start + length);
}

// Queues a line for the expect lines and prints it. The plain text is what gets compared, however
// the line is printed. Debug lines are queued only when some expect line names that kind, so
// showing them does not upset other scenarios. A recording writes the line as an expect line that
// can be played back.
void ScenarioPlayer::Emit(const std::string& kind, const std::string& text)
{
    std::string plain = Render(text, false);
    if (kind != "debug" || compareDebug_)
        pending_.emplace_back(kind, plain);
    if (options_.record)
        fprintf(out_, "expect %s %s\n", kind.c_str(), plain.c_str());
    else if (options_.color)
        fprintf(out_, "\033[2m%-8s\033[0m %s\n", kind.c_str(),
                kind == "trade" ? ColoredTrade(Render(text, true)).c_str() : Render(text, true).c_str());
    else
        fprintf(out_, "%-8s %s\n", kind.c_str(), plain.c_str());
}

void ScenarioPlayer::Warn(const std::string& text)
{
    // The two streams are buffered apart; flushing out_ first puts the warning after the output it
    // belongs to when both reach one terminal.
    fflush(out_);
    fprintf(stderr, "tivsim: %s\n", text.c_str());
    fflush(stderr);
}

/* Files stop at a difference; -i shows it and goes on comparing from the
 * next line. */
PlayResult ScenarioPlayer::Difference(const std::string& text)
{
    // Callers move matched_ past the output in question before they come here, so that going on
    // does not report it twice. With keepGoing the result is Done, and the warning and the count
    // are what show the difference.
    error_ = text;
    if (!options_.keepGoing)
        return PlayResult::Mismatch;
    differences_++;
    Warn(text);
    return PlayResult::Done;
}

void ScenarioPlayer::Flush()
{
    const std::vector<Event>& events = Events();
    // seen_ carries over between calls, so each event is shown at most once, and a debug event
    // left out here is passed over for good. Emit adds no events, so the reference into the list
    // stays valid.
    for (; seen_ < events.size(); seen_++) {
        const Event& e = events[seen_];
        if (e.kind == EventKind::Debug && !options_.debug)
            continue;
        Emit(KindName(e.kind), e.text);
    }
}

PlayResult ScenarioPlayer::CheckNothingPending()
{
    // An expect ... with no expect line after it accepts the rest of the directive's output, so
    // this must come before the leftovers are counted.
    if (skipping_)
        matched_ = pending_.size();
    skipping_ = false;
    if (options_.expect && matched_ < pending_.size()) {
        std::string text = where_ + ": output not expected (each line ends at its $)";
        for (size_t i = matched_; i < pending_.size(); i++)
            text += "\n  got:      " + Shown(pending_[i].first, pending_[i].second);
        matched_ = pending_.size();
        return Difference(text);
    }
    return PlayResult::Done;
}

// Compares one expect line with pending_[matched_], the next output line not yet accounted for. An
// expect ... just sets skipping_; the search waits until the next expect line says what to look
// for.
PlayResult ScenarioPlayer::Expect(const std::string& kind, const std::string& text)
{
    if (!options_.expect)
        return PlayResult::Done;
    if (kind == "...") {
        skipping_ = true;
        return PlayResult::Done;
    }
    if (skipping_) {
        skipping_ = false;
        // With chat lines a, b and c pending, expect ... and then b moves matched_ to 1. The
        // comparison below accepts b and leaves c still to be expected.
        size_t at = matched_;
        while (at < pending_.size() && (pending_[at].first != kind || pending_[at].second != text))
            at++;
        if (at == pending_.size()) {
            // Nothing matched, so the whole output counts as used up; with keepGoing,
            // CheckNothingPending would otherwise list the same lines again.
            matched_ = pending_.size();
            return Difference(where_ + ": expected output that did not come after the lines 'expect ...' passes over"
                                       " (each line ends at its $)\n  expected: " + Shown(kind, text));
        }
        matched_ = at;
    }
    if (matched_ >= pending_.size())
        return Difference(where_ + ": expected output that did not come (each line ends at its $)\n  expected: " +
                          Shown(kind, text) + "\n  got:      (nothing more)");
    const auto& got = pending_[matched_];
    if (got.first != kind || got.second != text) {
        std::string difference = where_ + ": output differs (each line ends at its $)\n  expected: " +
                                 Shown(kind, text) + "\n  got:      " + Shown(got.first, got.second);
        if (got.first == kind)
            difference += TrailingNote(text, got.second);
        // The differing line is used up but not counted in checked_, so with keepGoing the next
        // expect line meets the next output line.
        matched_++;
        return Difference(difference);
    }
    matched_++;
    checked_++;
    return PlayResult::Done;
}

// Writes the gathered ini lines, then loads and initialises the module. The file must be in place
// before InitializePlugin runs. With no ini lines the settings file is left as it is.
PlayResult ScenarioPlayer::StartPlugin()
{
    started_ = true;
    if (!ini_.empty()) {
        if (!RegularOrAbsent(directory_ + "/Kestrin.ini")) {
            error_ = directory_ + "/Kestrin.ini: not a regular file; the ini lines cannot be written to it";
            return PlayResult::BadInput;
        }
        struct stat st;
        std::string path = directory_ + "/Kestrin.ini";
        // A file already in a directory given by the user is replaced only with
        // --replace-settings; an own temporary directory skips the test.
        if (!ownDirectory_ && !options_.replaceSettings && stat(path.c_str(), &st) == 0) {
            error_ = where_ + ": the ini lines would replace " + path +
                     ", which exists: give --replace-settings to let them, or leave out --settings";
            return PlayResult::BadInput;
        }
        // Binary mode keeps the \r\n that Line put at each line's end. The stream closes at the
        // end of this block, so the text is written out before the module loads.
        std::ofstream file(directory_ + "/Kestrin.ini", std::ios::binary | std::ios::trunc);
        file << ini_;
    }
    std::string why;
    if (!LoadPlugin(options_.modulePath, &module_, &why)) {
        error_ = why;
        return PlayResult::BadModule;
    }
    module_.InitializePlugin();
    return PlayResult::Done;
}

// Breaks a raw line into a ParsedLine and changes no state of the player but where_, number_ and,
// on a mistake, error_. PlayFile has a line parsed more than once, so it must stay repeatable.
PlayResult ScenarioPlayer::Parse(const std::string& raw, const std::string& source, int number, ParsedLine* p)
{
    where_ = source + ":" + std::to_string(number);
    number_ = number;
    p->line = raw;
    if (!p->line.empty() && p->line.back() == '\r')
        p->line.pop_back();
    // An expect line is kept whole, since a '#' in its text belongs to the output it describes.
    p->text = FirstWord(p->line) == "expect" ? p->line : WithoutComment(p->line);
    bool unbalanced = false;
    p->words = Words(p->text, &unbalanced);
    if (unbalanced) {
        error_ = where_ + ": a quote is not closed";
        return PlayResult::BadInput;
    }
    // An empty quoted first word is no comment: index 0 of an empty string is a NUL, and Directive
    // then refuses the word as unknown.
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
        // The text is cut from the line and not joined from words, so quotes and runs of blanks
        // survive. A kind with nothing after it gives an empty text, which matches an empty output
        // line.
        p->expected = rest.size() > p->kind.size() ? rest.substr(p->kind.size() + 1) : "";
        if (p->kind == "..." && rest != "...") {
            error_ = where_ + ": 'expect ...' takes nothing after it";
            return PlayResult::BadInput;
        }
    }
    return PlayResult::Done;
}

// Finds a line's mistakes without touching the simulated world, as Directive gets apply false.
// PlayFile runs it over the whole file before playing, and Line runs it again, so a caller of Line
// alone gets the same checks.
PlayResult ScenarioPlayer::Check(const std::string& raw, const std::string& source, int number)
{
    ParsedLine p;
    PlayResult r = Parse(raw, source, number, &p);
    if (r != PlayResult::Done || p.comment)
        return r;
    if (p.expect) {
        // One expect debug line turns the comparison on for the whole scenario. As PlayFile checks
        // the whole file first, Emit knows of it from the first directive on.
        compareDebug_ = compareDebug_ || p.kind == "debug";
        return PlayResult::Done;
    }
    if (p.words[0] == "ini") {
        // An ini line after another directive would come too late: StartPlugin has written the
        // file by then.
        if (checkDirective_) {
            error_ = where_ + ": ini lines come before every other directive";
            return PlayResult::BadInput;
        }
        return PlayResult::Done;
    }
    checkDirective_ = true;
    r = Directive(p.words, AfterFirstWord(p.text), false);
    // Set after the call, and even when open had a mistake, so that the lines after it are not
    // reported for want of a window.
    checkOpened_ = checkOpened_ || p.words[0] == "open";
    return r;
}

// Must come between the checking pass and the playing pass. Line calls Check again, and a
// checkDirective_ left over from the first pass would make it refuse the ini lines. compareDebug_
// keeps its value, which the playing pass needs.
void ScenarioPlayer::RestartChecks()
{
    checkDirective_ = false;
    checkOpened_ = false;
}

PlayResult ScenarioPlayer::Line(const std::string& raw, const std::string& source, int number)
{
    PlayResult r = Check(raw, source, number);
    if (r != PlayResult::Done)
        return r;
    ParsedLine p;
    Parse(raw, source, number, &p);
    if (p.expect) {
        if (!options_.expect) {
            if (options_.keepGoing && !expectNoted_)
                Warn(where_ + ": note: expect lines are compared only with --expect (tivsim --expect -i); "
                              "this one and later ones are not");
            expectNoted_ = true;
            return PlayResult::Done;
        }
        return Expect(p.kind, p.expected);
    }
    // Directives and comments are copied to the recording. Old expect lines have returned above,
    // and Emit writes new ones from the output that really came.
    if (options_.record)
        fprintf(out_, "%s\n", p.line.c_str());
    if (p.comment)
        return PlayResult::Done;
    r = CheckNothingPending();
    if (r != PlayResult::Done)
        return r;
    // pending_ holds the output of one directive, so an expect line reaches back no further than
    // the directive above it. The check for leftovers reads it and must come first.
    pending_.clear();
    matched_ = 0;
    if (p.words[0] == "ini") {
        ini_ += AfterFirstWord(p.text) + "\r\n";
        return PlayResult::Done;
    }
    // The ini lines are complete once another directive comes. What the plug-in puts out while
    // starting is flushed with this directive's output, so its expect lines go there.
    if (!started_) {
        r = StartPlugin();
        if (r != PlayResult::Done)
            return r;
    }
    r = Directive(p.words, AfterFirstWord(p.text), true);
    if (r != PlayResult::Done)
        return r;
    WatchDecidingPoint();
    Flush();
    return PlayResult::Done;
}

void ScenarioPlayer::Frames(long long count)
{
    for (long long i = 0; i < count; i++) {
        // The state is noted before the pulse, since OnPulse may close the window. A trade decided
        // in this frame thus leaves watcherDecided_ true until a later frame begins with the
        // window closed, and open warns when that frame was left out.
        const World& world = Game();
        if (!world.windowOpen)
            watcherDecided_ = false;
        else if (AtDecidingPoint(world))
            watcherDecided_ = true;
        readyLine_ = 0;
        // The clock moves first, so that OnPulse sees the new frame's time.
        AdvanceClock(options_.frameMs);
        module_.OnPulse();
    }
}

void ScenarioPlayer::WatchDecidingPoint()
{
    const World& world = Game();
    if (readyLine_ && !world.windowOpen) {
        // where_ ends in the current line's number. Cutting at the last ':' keeps a path that has
        // colons of its own, and readyLine_ takes the number's place.
        Warn(where_.substr(0, where_.rfind(':')) + ":" + std::to_string(readyLine_) + ": warning: the trade with " +
             readyTrader_ + " was ready here, but its window closed at line " + std::to_string(number_) +
             " before any frame ran: Kestrin never saw it (give 'frame' after 'ready')");
        readyLine_ = 0;
    }
    if (AtDecidingPoint(world) && !watcherDecided_) {
        if (!readyLine_) {
            readyLine_ = number_;
            readyTrader_ = world.trader;
        }
    } else {
        readyLine_ = 0;
    }
}

// Carries out one directive, or with apply false just checks its words. Arguments are tested
// before the world is changed, so a refused directive changes nothing in it. Whether a window is
// open now or which commands exist is looked at only when apply is true.
PlayResult ScenarioPlayer::Directive(const std::vector<std::string>& w, const std::string& rest, bool apply)
{
    World& world = Game();
    const std::string& d = w[0];
    long long n = 0;
    auto bad = [&](const std::string& why) {
        error_ = where_ + ": " + why;
        return PlayResult::BadInput;
    };
    auto argc = [&](size_t low, size_t high) { return w.size() - 1 >= low && w.size() - 1 <= high; };
    /* The window starts closed and only open opens it: what needs a window
     * before any open is a mistake the check finds. */
    auto needsWindow = [&](const std::string& why) {
        if (!apply)
            return checkOpened_ ? PlayResult::Done : bad(why);
        return world.windowOpen ? PlayResult::Done : bad(why);
    };

    if (d == "type") {
        if (rest.empty() || rest[0] != '/')
            return bad("type takes a command line that starts with '/'");
        // The commands are known once the plug-in has registered them, so an unknown one is found
        // in play and not by Check.
        if (!apply)
            return PlayResult::Done;
        std::string command = FirstWord(rest);
        CommandRegistration registration;
        if (!Registration(command, &registration) && !GameCommand(command)) {
            std::string known;
            for (const std::string& c : RegisteredCommands())
                known += " " + c;
            return bad("type: no command '" + command + "': the plug-in registered" +
                       (known.empty() ? std::string(" none") : known) +
                       ", and the game knows /tell /popup /notify /timed /nomodkey");
        }
        Type(rest);
    } else if (d == "frame" || d == "frames") {
        if (!argc(0, 1) || (w.size() == 2 && !WholeNumber(w[1], 1, 1000000, &n)))
            return bad("frame takes a count of frames from 1 to 1000000");
        if (apply)
            Frames(w.size() == 2 ? n : 1);
    } else if (d == "wait") {
        char* end = nullptr;
        double seconds = argc(1, 1) ? strtod(w[1].c_str(), &end) : -1;
        // A wrong number of words gave -1 above without reading w[1]. !(seconds > 0) also refuses
        // a NaN, which strtod accepts and which seconds <= 0 would let through.
        if (!argc(1, 1) || !end || *end || !(seconds > 0) || seconds > 3600)
            return bad("wait takes seconds, more than 0 and at most 3600, such as 2.5");
        // A part of a frame is rounded up: with a frameMs of 100, 2.5 s gives 25.999 and so 25
        // frames, and 0.12 s gives 2.199 and so 2. Adding 1 instead would give a whole number of
        // frames one too many.
        if (apply)
            Frames((long long)(seconds * 1000 / options_.frameMs + 0.999));
    } else if (d == "state") {
        if (!argc(1, 1) || !WholeNumber(w[1], INT32_MIN, INT32_MAX, &n))
            return bad("state takes the host's game state, a number (5 is in game)");
        if (apply)
            SetGameState((int32_t)n);
    } else if (d == "free") {
        if (!argc(1, 1) || !WholeNumber(w[1], 0, 100000, &n))
            return bad("free takes the number of free inventory slots, 0 or more");
        if (apply)
            world.freeSlots = (int)n;
    } else if (d == "toplevel") {
        if (!argc(1, 1) || !WholeNumber(w[1], 0, TopLevelSlots, &n))
            return bad("toplevel takes the number of empty top-level slots, 0 to 10");
        // toplevel 3 empties slots 0 to 2 and puts a bag in the others. With apply false the loop
        // does not start.
        for (int i = 0; apply && i < TopLevelSlots; i++)
            world.topLevel[i] = i < n ? "" : "Backpack";
    } else if (d == "stack") {
        long long count = 0, size = 0;
        if (!argc(2, 2) || w[1].empty() || !StackSpec(w[2], 1, &count, &size) || count > size) {
            std::string why =
                "stack takes an item name and COUNT/SIZE, such as \"Arrow\" 15/20 (count from 1 up to the size)";
            // More than three words suggest a name without quotes: for stack Bone Chips 12/20 the
            // middle words are joined, and the hint shows the line with "Bone Chips" in quotes.
            if (w.size() > 3) {
                std::string name = w[1];
                for (size_t j = 2; j + 1 < w.size(); j++)
                    name += " " + w[j];
                why += NameHint + std::string(": stack \"") + name + "\" " + w.back();
            }
            return bad(why);
        }
        if (apply)
            world.stacks.push_back(Stack{w[1], count, size});
    } else if (d == "time") {
        if (!argc(1, 1) || !ClockText(w[1]))
            return bad("time takes the clock as HH:MM:SS, 00:00:00 to 23:59:59, such as 21:30:00");
        if (apply)
            world.timeText = w[1];
    } else if (d == "open") {
        if (!argc(1, 1))
            return bad(std::string("open takes the trader's name") +
                       (w.size() > 2 ? NameHint + std::string(": open \"") + rest + "\"" : ""));
        if (!apply)
            return PlayResult::Done;
        if (world.windowOpen)
            return bad("a trade window is already open (with " + world.trader + ", since line " +
                       std::to_string(openLine_) + "): give 'close' first, or 'frame' to let Kestrin decide it");
        // watcherDecided_ is still true when no frame has begun since the last window closed. A
        // frame between the two trades clears it, as Frames then finds no window open.
        if (watcherDecided_)
            Warn(where_ + ": warning: no frame ran since the last trade's window closed: Kestrin takes this one"
                          " for the trade it has decided and will not decide it (give 'frame' before 'open')");
        OpenTrade(world, w[1]);
        openLine_ = number_;
    } else if (d == "close") {
        if (!argc(0, 0))
            return bad("close takes nothing");
        // During a check this asks whether an open came earlier; if so, the return below ends the
        // branch before the trade is touched. The other window directives keep the same order.
        PlayResult r = needsWindow("no trade window is open");
        if (r != PlayResult::Done || !apply)
            return r;
        Note(EventKind::Trade, CancelTrade(world) + " (the trader closed the window)");
    } else if (d == "coin" || d == "mycoin") {
        std::string why;
        int64_t money[4];
        if (w.size() < 2 || !Coins(w, money, &why))
            return bad(why.empty() ? "coin takes amounts such as 10p 5g" : why);
        PlayResult r = needsWindow("no trade window is open: " + d + " comes after open");
        if (r != PlayResult::Done || !apply)
            return r;
        SetCoins(world, d == "mycoin", money);
    } else if (d == "item" || d == "myitem") {
        bool mine = d == "myitem";
        // The trader's slots are written 9 to 16 and the player's 1 to 8. Taking low away below
        // gives PutItem an index from 0 to 7 on either side, so item 9 becomes 0.
        long long low = mine ? 1 : 9, high = mine ? 8 : 16;
        if (w.size() < 3 || !WholeNumber(w[1], low, high, &n))
            return bad(std::string(d) + " takes a slot (" + std::to_string(low) + " to " + std::to_string(high) +
                       ") and a name, then 'bag SLOTS' or 'stack COUNT/SIZE'");
        Item item;
        item.present = true;
        item.name = w[2];
        // bag and stack may come in either order. Each takes the word after it, hence the extra
        // i++, and when one is given twice the last counts.
        for (size_t i = 3; i < w.size(); i++) {
            long long a = 0, b = 0;
            if (w[i] == "bag" && i + 1 < w.size() && WholeNumber(w[i + 1], 1, 100, &a)) {
                item.container = (int)a;
                i++;
            } else if (w[i] == "stack" && i + 1 < w.size() && StackSpec(w[i + 1], 0, &a, &b)) {
                item.stackable = true;
                item.stack = (int)a;
                item.stackSize = (int)b;
                i++;
            } else {
                std::string why = "after the item's name come 'bag SLOTS' (1 to 100) or 'stack COUNT/SIZE': '" + w[i] + "'";
                // A first extra word that is neither bag nor stack suggests a name without quotes:
                // item 9 Bone Chips stack 3/20 stops at Chips, and the hint joins the words before
                // stack as "Bone Chips".
                if (i == 3 && w[i] != "bag" && w[i] != "stack") {
                    std::string name = w[2];
                    for (size_t j = 3; j < w.size() && w[j] != "bag" && w[j] != "stack"; j++)
                        name += " " + w[j];
                    why += NameHint + std::string(", such as ") + d + " " + w[1] + " \"" + name + "\"";
                }
                return bad(why);
            }
        }
        PlayResult r = needsWindow("no trade window is open: " + d + " comes after open");
        if (r != PlayResult::Done || !apply)
            return r;
        PutItem(world, mine, (int)(n - low), item);
    } else if (d == "ready" || d == "unready") {
        if (!argc(0, 0))
            return bad(d + " takes nothing");
        PlayResult r = needsWindow("no trade window is open");
        if (r != PlayResult::Done || !apply)
            return r;
        std::string completed = SetTraderReady(world, d == "ready");
        if (!completed.empty())
            Note(EventKind::Trade, completed);
    } else if (d == "value") {
        // For ${Time} 21:30 split is 6: the expression is the first 7 characters with its brace,
        // and the text starts at 8. The blank after the brace is required.
        size_t split = rest.find("} ");
        if (rest.rfind("${", 0) != 0 || split == std::string::npos)
            return bad("value takes an expression ${...} and the text it gives");
        if (apply)
            SetValue(rest.substr(0, split + 1), rest.substr(split + 2));
    } else if (d == "settings") {
        if (!argc(0, 0))
            return bad("settings takes nothing");
        if (!apply)
            return PlayResult::Done;
        // Events not shown yet, such as those of a plug-in that this directive has just started,
        // come out before the file's lines.
        Flush();
        if (!RegularOrAbsent(directory_ + "/Kestrin.ini")) {
            Emit("file", "(not a regular file)");
            return PlayResult::Done;
        }
        std::ifstream file(directory_ + "/Kestrin.ini", std::ios::binary);
        if (!file)
            Emit("file", "(no settings file)");
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Emit("file", line);
        }
    } else {
        return bad("unknown directive '" + d + "'");
    }
    return PlayResult::Done;
}

PlayResult ScenarioPlayer::Finish()
{
    PlayResult r = CheckNothingPending();
    if (r != PlayResult::Done)
        return r;
    if (readyLine_) {
        Warn(where_.substr(0, where_.rfind(':')) + ":" + std::to_string(readyLine_) + ": warning: the trade with " +
             readyTrader_ + " was ready here, but the scenario ended before any frame ran: Kestrin never saw it"
                            " (give 'frame' after 'ready')");
        readyLine_ = 0;
    }
    // A scenario of ini lines alone has not started the plug-in yet, so it goes through its start
    // and shutdown here.
    if (!started_) {
        r = StartPlugin();
        if (r != PlayResult::Done)
            return r;
    }
    module_.ShutdownPlugin();
    UnloadPlugin(&module_);
    if (options_.record)
        return PlayResult::Done;
    // The events are read after the module is gone. What the shutdown put out is shown but not
    // compared, since the check for leftovers ran above, and a recording has returned without it.
    Flush();

    int accepted = 0, refused = 0, completed = 0, cancelled = 0, changed = 0;
    std::map<std::string, int> reasons;
    for (const Event& e : Events()) {
        if (e.kind == EventKind::Command) {
            // A decision is read from a command's text: the name of the button in it, or a /popup
            // at its start, which counts as a refusal. Commands that fit neither stay out of the
            // totals.
            if (e.text.find("TRDW_Trade_Button") != std::string::npos)
                accepted++;
            else if (e.text.find("TRDW_Cancel_Button") != std::string::npos || e.text.rfind("/popup", 0) == 0)
                refused++;
        } else if (e.kind == EventKind::Trade) {
            if (e.text.find(" completed") != std::string::npos)
                completed++;
            else
                cancelled++;
        } else if (e.kind == EventKind::Chat && e.text.rfind("Reason: ", 0) == 0) {
            reasons[e.text.substr(8)]++;
        } else if (e.kind == EventKind::Chat && e.text.find("changed during the delay") != std::string::npos) {
            /* The cancel just before this line is the accept that Kestrin
             * called off during its delay, not a refusal of its own. */
            refused--;
            // refused goes from 1 back to 0 and accepted to 1, so the trade is still counted once
            // in the total decided.
            accepted++;
            changed++;
        }
    }
    fprintf(out_, "-- summary --\n");
    fprintf(out_, "trades decided: %d (accepted %d, refused %d)\n", accepted + refused, accepted, refused);
    for (const auto& reason : reasons)
        fprintf(out_, "  refused %dx: %s\n", reason.second, reason.first.c_str());
    if (changed > 0)
        fprintf(out_, "  %d accepted with a delay, then cancelled: the offer changed during the delay\n", changed);
    fprintf(out_, "trades completed: %d, cancelled: %d\n", completed, cancelled);
    std::string given = GivenText(Game().given, Game().givenMoney);
    if (!given.empty())
        fprintf(out_, "you gave: %s\n", given.c_str());
    if (!RegularOrAbsent(directory_ + "/Kestrin.ini")) {
        fprintf(out_, "settings file: not a regular file\n");
        return PlayResult::Done;
    }
    std::ifstream file(directory_ + "/Kestrin.ini", std::ios::binary);
    if (!file) {
        fprintf(out_, "settings file: none\n");
    } else {
        fprintf(out_, "settings file as left:\n");
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            fprintf(out_, "  %s\n", line.c_str());
        }
    }
    return PlayResult::Done;
}

// Directive and Parse hold the rules this text describes, such as slots 9 to 16 or the kinds of
// expect, so a change there has to be made here too.
const char DirectiveHelp[] =
    "Directives, one a line. A name with blanks goes in double quotes; # at the start of a\n"
    "word begins a comment, except in expect lines, whose text is taken whole.\n"
    "  ini TEXT                  a line of Kestrin.ini to start from (before every other directive)\n"
    "  state N                   the host's game state (5, in game, to start with)\n"
    "  free N                    free inventory slots\n"
    "  toplevel N                empty top-level slots, 0 to 10 (the others hold a bag)\n"
    "  stack NAME COUNT/SIZE     a partial stack already in the bags, such as \"Bone Chips\" 12/20\n"
    "  time HH:MM:SS             what the game's clock shows (it runs from 20:00:00 otherwise)\n"
    "  open TRADER               a trader opens a trade window\n"
    "  item SLOT NAME [bag N] [stack COUNT/SIZE]  the trader puts an item in slot 9 to 16\n"
    "  coin 10p 5g 3s 2c         the coin the trader offers (after open)\n"
    "  myitem SLOT NAME ...      an item on the player's own side, slot 1 to 8\n"
    "  mycoin 10p ...            coin on the player's own side\n"
    "  ready                     the trader presses Trade (Kestrin sees it on the next frame)\n"
    "  unready                   the trader takes Trade back\n"
    "  close                     the trader closes the window\n"
    "  frame [N]                 N frames pass (1 if no N)\n"
    "  wait SECONDS              frames pass for that long, such as 2.5\n"
    "  type /LINE                the player types a command line, such as /autotrade list\n"
    "  value ${EXPR} TEXT        the data expression EXPR reads TEXT from now on\n"
    "  settings                  shows Kestrin.ini as it is now\n"
    "  expect KIND TEXT          with --expect, the next output line; KIND is the first word it shows:\n"
    "                            chat, command, tell, popup, trade, file or debug (debug lines are\n"
    "                            compared only in a scenario that expects one)\n"
    "  expect ...                with --expect, passes over output lines up to the one the next\n"
    "                            expect line names (or to the end of the directive's output)\n";

// Checks the whole file, then plays it. error is filled when the result is not Done. checked may
// be null; it is written once Finish has run, not when a line stops the play.
PlayResult PlayFile(const std::string& path, const PlayOptions& options, FILE* out, std::string* error,
                    size_t* checked)
{
    struct stat st;
    // The file is examined before it is opened, because opening a FIFO would wait for a writer.
    // The size limit likewise applies before the contents are read into memory.
    if (stat(path.c_str(), &st) != 0) {
        *error = path + ": cannot open: " + strerror(errno);
        return PlayResult::BadInput;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = path + ": not a regular file";
        return PlayResult::BadInput;
    }
    if ((size_t)st.st_size > MaxScenarioBytes) {
        *error = path + ": too large for a scenario (" + std::to_string((long long)st.st_size) +
                 " bytes; at most 1 MiB)";
        return PlayResult::BadInput;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (!in && !in.eof()) {
        *error = path + ": cannot read";
        return PlayResult::BadInput;
    }
    if (text.find('\0') != std::string::npos) {
        *error = path + ": a binary file, not a scenario";
        return PlayResult::BadInput;
    }
    /* An editor's byte-order mark is no part of the first directive. */
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<std::string> lines;
    std::stringstream split(text);
    std::string line;
    bool any = false;
    while (std::getline(split, line)) {
        lines.push_back(line);
        bool unbalanced = false;
        std::vector<std::string> w = Words(line, &unbalanced);
        // An unclosed quote counts as content, so that Check can name the mistake instead of the
        // file being called empty.
        any = any || unbalanced || (!w.empty() && w[0][0] != '#');
    }
    if (!any) {
        *error = path + ": empty scenario: no directive in it";
        return PlayResult::BadInput;
    }
    // Made after the file has passed the tests above, since the constructor resets the host and
    // may create a directory.
    ScenarioPlayer player(options, out);
    std::string mistakes;
    for (size_t i = 0; i < lines.size(); i++) {
        // The pass goes on after a mistake, so that they are reported together, one a line. The
        // plug-in is not loaded unless it finds none.
        if (player.Check(lines[i], path, (int)i + 1) != PlayResult::Done)
            mistakes += (mistakes.empty() ? "" : "\n") + player.Error();
    }
    if (!mistakes.empty()) {
        *error = mistakes;
        return PlayResult::BadInput;
    }
    player.RestartChecks();
    for (size_t i = 0; i < lines.size(); i++) {
        // With keepGoing a difference comes back as Done, so play then stops here just for bad
        // input or a module that does not load.
        PlayResult r = player.Line(lines[i], path, (int)i + 1);
        if (r != PlayResult::Done) {
            *error = player.Error();
            return r;
        }
    }
    PlayResult r = player.Finish();
    if (r != PlayResult::Done)
        *error = player.Error();
    if (checked)
        *checked = player.Checked();
    return r;
}

} /* namespace sim */
