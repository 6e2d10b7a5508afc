/* /autotrade as the player types it: the status block, every sub-command,
 * and each change as the settings file holds it afterwards. */
#include <ctype.h>

#include "plugin_fixture.h"

using test::PluginTest;

namespace {

class Command : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        Start();
    }
    // Finds key by the line break before it and the '=' after it, so a key that merely ends in the
    // same letters is not taken. A key on the file's first line would read as missing.
    std::string Key(const std::string& key)
    {
        std::string ini = Ini();
        size_t at = ini.find("\n" + key + "=");
        if (at == std::string::npos)
            return "(missing)";
        size_t start = at + key.size() + 2;
        // On a last line with no break, find gives npos; npos less start is still far longer than
        // the text, so substr takes what is left.
        return ini.substr(start, ini.find('\n', start) - start);
    }
};

const std::string Banner = "Kestrin::Version [\ag2.32\ax] by Wendrel";
const std::string Separator = "\ay====================\ax";

/* What /autotrade shows after a first load: the banner, then the status
 * lines between two separators. */
std::vector<std::string> StatusBlock()
{
    std::vector<std::string> block = {Banner, Separator};
    for (const std::string& line : test::StatusLines())
        block.push_back(line);
    block.push_back(Separator);
    return block;
}

TEST_F(Command, StatusWithoutHelp)
{
    std::vector<std::string> expected = StatusBlock();
    expected.push_back("\awUse '\at/autotrade help\aw' to display command help.");
    EXPECT_EQ(Say("/autotrade"), expected);
    EXPECT_EQ(sim::Texts(sim::EventKind::ChatColor).size(), 0u);
}

/* The banner and a separator, the help, and the status block after it. */
TEST_F(Command, StatusWithHelp)
{
    const std::vector<std::string> help = test::HelpLines();
    const std::vector<std::string> status = StatusBlock();
    std::vector<std::string> expected = {Banner, Separator};
    expected.insert(expected.end(), help.begin(), help.end());
    // StatusBlock starts with the banner, already in expected, so it is skipped. The order is then
    // banner, separator, help, separator, status lines, separator.
    expected.insert(expected.end(), status.begin() + 1, status.end());
    std::vector<std::string> lines = Say("/autotrade HeLp");
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(sim::Texts(sim::EventKind::ChatColor), help);
    size_t colored = 0;
    for (const sim::Event& e : sim::Events())
        if (e.kind == sim::EventKind::ChatColor) {
            EXPECT_EQ(e.color, 2);
            colored++;
        }
    EXPECT_EQ(colored, help.size());
}

TEST_F(Command, StatusShowsDelaySecondsAndEachFlagOnItsOwn)
{
    // AutoDelay counts tenths of a second, so 25 is shown as 2.50 secs. The final 2 expected below
    // is the number of names.
    SetIni("[Settings]\nAutoAcceptEveryone=FALSE\nEchoTradeInfo=FALSE\nAutoDelay=25\n[Names]\nName0=a\nName1=b\n");
    Type("/autotrade reload");
    EXPECT_EQ(Status(), test::StatusLines({{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}}, "25 (2.50 secs)", 2));
}

TEST_F(Command, AcceptEveryoneSwitchInAnyCase)
{
    struct Case {
        const char* typed;
        const char* stored;
        const char* word;
    } cases[] = {{"off", "FALSE", "\arOFF"}, {"ON", "TRUE", "\agON"},  {"FaLsE", "FALSE", "\arOFF"},
                 {"true", "TRUE", "\agON"},  {"OFF", "FALSE", "\arOFF"}, {"oN", "TRUE", "\agON"}};
    // From the second case on, each asks for the opposite of the one before, so a word that was
    // ignored would leave the old value and fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Say(std::string("/autotrade ") + c.typed),
                  std::vector<std::string>({std::string("AutoAcceptEveryone is now: ") + c.word}));
        EXPECT_EQ(Key("AutoAcceptEveryone"), c.stored);
        EXPECT_EQ(StatusOf("AutoAcceptEveryone"), std::string("Status AutoAcceptEveryone is Currently: ") + c.word);
    }
}

/* Every flag with a word of its own, typed in four spellings of case:
 * each flips that flag alone, in memory and in the file, and the fourth
 * brings it back to where it started. */
TEST_F(Command, TogglesFlipFlagAndFileAndBack)
{
    test::FlagValues values;
    for (const test::ExpectedFlag& flag : test::ExpectedFlags()) {
        if (flag.word == nullptr)
            continue;
        std::string lower = flag.word, upper = flag.word, first = flag.word, last = flag.word;
        for (size_t i = 0; i < lower.size(); i++)
            upper[i] = (char)toupper((unsigned char)upper[i]);
        first[0] = upper[0];
        last[last.size() - 1] = upper[upper.size() - 1];
        bool on = flag.byDefault;
        for (const std::string& typed : {lower, upper, first, last}) {
            SCOPED_TRACE(typed);
            on = !on;
            values[flag.key] = on;
            EXPECT_EQ(Say("/autotrade " + typed),
                      std::vector<std::string>({std::string(flag.key) + " is now: " + test::StateWord(on)}));
            EXPECT_EQ(Key(flag.key), on ? "TRUE" : "FALSE");
            // Comparing the whole status, not one line, is what shows that no other flag moved
            // with this one.
            EXPECT_EQ(Status(), test::StatusLines(values));
        }
        // Four flips are an even number: a flag that starts on goes off, on, off and on again.
        EXPECT_EQ(on, flag.byDefault);
    }
}

// These words are commands when they are the whole text, so a further word or even one blank makes
// a name of them: "report " is added to the list and flips nothing.
TEST_F(Command, WholeTextWordsWithMoreWordsAreNames)
{
    const char* typed[] = {"report x", "help me", "ON now", "TRUE x", "off x", "FALSE x", "echo x", "gold x",
                           "reject x", " report", "report "};
    for (const char* t : typed) {
        SCOPED_TRACE(t);
        /* The file keeps no blanks around a value: told as it reads back. */
        std::string stored = t[0] == ' ' ? t + 1 : t;
        if (stored.back() == ' ')
            stored.pop_back();
        EXPECT_EQ(Say(std::string("/autotrade ") + t),
                  std::vector<std::string>({"Adding \ay< " + stored + " >\ax to list of people you'll always trade with"}));
        // " report" and "report " are both stored as report, so the first is removed or the second
        // would be refused as already listed.
        if (stored == "report")
            Type("/autotrade remove report");
    }
    EXPECT_EQ(Key("ReportTradeReject"), "TRUE");
}

/* Blanks alone are no name: the file keeps no blanks around a value, so
 * they would be stored as an empty key that no load takes. */
TEST_F(Command, BlanksAloneAreRefusedAndNotWritten)
{
    Type("/autotrade bob");
    std::string before = Ini();
    const char* typed[] = {" ", "  ", "\t", " \t "};
    for (const char* t : typed) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Say(std::string("/autotrade ") + t),
                  std::vector<std::string>({std::string("Name \ay< ") + t + " >\ax is only blanks, not adding it."}));
        EXPECT_EQ(Ini(), before);
    }
    EXPECT_EQ(NameCount(), test::NameCountLine(1));
}

TEST_F(Command, FirstWordSubCommandsTakeFurtherWords)
{
    // One line is the answer for an empty list. The same call at the end must still give one line,
    // as a stored name would add its own.
    EXPECT_EQ(Say("/autotrade LIST of names").size(), 1u);
    EXPECT_EQ(Say("/autotrade Load everything"), std::vector<std::string>({"\arKestrin\aw::\ayReloading options."}));
    EXPECT_EQ(Say("/autotrade reload now"), std::vector<std::string>({"\arKestrin\aw::\ayReloading options."}));
    EXPECT_EQ(Say("/autotrade DELAY 20 ignored"), std::vector<std::string>({"Kestrin::Delay is set to 20 (2.00 secs)."}));
    EXPECT_EQ(Say("/autotrade list").size(), 1u) << "no sub-command word became a name";
}

TEST_F(Command, DelayValues)
{
    // The cases run in order and share one file: a refused delay leaves the earlier value, so 151
    // after 5 still reads 5. Leading digits are taken, 12abc as 12, and text without a number
    // counts as 0, which turns the delay off.
    struct Case {
        const char* typed;
        const char* message;
        const char* stored;
    } cases[] = {
        {"delay 150", "Kestrin::Delay is set to 150 (15.00 secs).", "150"},
        {"delay 0", "Kestrin::Delay is now disabled.", "0"},
        {"delay 5", "Kestrin::Delay is set to 5 (0.50 secs).", "5"},
        {"delay 151", "Kestrin::Delay argument out of limits (0-150).", "5"},
        {"delay -1", "Kestrin::Delay argument out of limits (0-150).", "5"},
        {"delay 99999999999", "Kestrin::Delay argument out of limits (0-150).", "5"},
        {"delay -99999999999", "Kestrin::Delay argument out of limits (0-150).", "5"},
        {"delay 12abc", "Kestrin::Delay is set to 12 (1.20 secs).", "12"},
        {"delay", "Kestrin::Delay is now disabled.", "0"},
        {"delay 7", "Kestrin::Delay is set to 7 (0.70 secs).", "7"},
        {"delay abc", "Kestrin::Delay is now disabled.", "0"},
        {"delay 4294967301", "Kestrin::Delay argument out of limits (0-150).", "0"},
    };
    // The last case, 4294967301, is 2 to the power 32 plus 5. Kept in 32 bits it would become 5
    // and pass the limit, so it must be refused and the stored 0 must stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Say(std::string("/autotrade ") + c.typed), std::vector<std::string>({c.message}));
        EXPECT_EQ(Key("AutoDelay"), c.stored);
    }
}

TEST_F(Command, EveryDelayReloadsHandEditsEvenWhenRefused)
{
    // A name added by hand after the start. The delay of 999 is refused, yet the count becomes 1:
    // the refusal does not stop the file being read again.
    SetIni(Ini() + "[Names]\nName0=carl\n");
    Type("/autotrade delay 999");
    EXPECT_EQ(NameCount(), test::NameCountLine(1));
    SetIni("[Settings]\nEchoTradeInfo=FALSE\n");
    Type("/autotrade report");
    EXPECT_EQ(StatusOf("EchoTradeInfo"), "Status EchoTradeInfo is Currently: \arOFF");
    EXPECT_EQ(NameCount(), test::NameCountLine(0));
}

TEST_F(Command, HelpAndStatusChangeNothing)
{
    SetIni("[Settings]\nEchoTradeInfo=FALSE\n");
    Type("/autotrade help");
    Type("/autotrade");
    Type("/autotrade remove");
    EXPECT_EQ(Ini(), "[Settings]\nEchoTradeInfo=FALSE\n");
}

TEST_F(Command, SilentOutsideTheGame)
{
    std::string before = Ini();
    sim::SetGameState(4);
    EXPECT_TRUE(Say("/autotrade").empty());
    // In the game, off would write a flag and bob a name, so the unchanged file shows they were
    // ignored, not merely run in silence.
    EXPECT_TRUE(Say("/autotrade off").empty());
    EXPECT_TRUE(Say("/autotrade bob").empty());
    EXPECT_EQ(Ini(), before);
}

TEST_F(Command, AwkwardArgumentTexts)
{
    // The longest text that fits 2048 bytes with its terminator. The answer spends 11 characters
    // before the name, so the cut at 2047 leaves 2036 of its letters and none of the closing
    // words.
    std::string longText(2047, 'n');
    std::vector<std::string> lines = Say("/autotrade " + longText);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], ("Adding \ay< " + longText + " >\ax to list of people you'll always trade with").substr(0, 2047));
    EXPECT_EQ(Say("/autotrade remove " + longText).size(), 1u);
    // Percent signs have to come back as typed: were the name used as a format, %s and %n would
    // reach for arguments that do not exist.
    EXPECT_EQ(Say("/autotrade %n%s%s%s"),
              std::vector<std::string>({"Adding \ay< %n%s%s%s >\ax to list of people you'll always trade with"}));
    EXPECT_EQ(Say("/autotrade remove %n%s%s%s"),
              std::vector<std::string>({"Removed \ay< %n%s%s%s >\ax from list of people you'll always trade with."}));
    // Blanks before delay are skipped, unlike the one before report, which turns that word into a
    // name.
    EXPECT_EQ(Say("/autotrade   delay   30"), std::vector<std::string>({"Kestrin::Delay is set to 30 (3.00 secs)."}));
    EXPECT_EQ(Say("/autotrade \x01\x02"),
              std::vector<std::string>({"Adding \ay< \x01\x02 >\ax to list of people you'll always trade with"}));
    std::string before = Ini();
    // Stored as it is, the break would put y=1 on a line of its own in the settings file, where it
    // would read as another key.
    EXPECT_EQ(Say("/autotrade x\ny=1"), std::vector<std::string>({"Name \ay< x\ny=1 >\ax holds a line break, not adding it."}));
    EXPECT_EQ(Ini(), before);
}

/* The host formats a chat line in 2048 bytes of its own: every line with
 * the longest texts a player can type is cut at 2047 characters, and the
 * rest of the line is exactly what it would be uncut. */
TEST_F(Command, TheLongestLinesAreCutAt2047Characters)
{
    const std::string name(2047, 'n');
    const std::string longer(3000, 'm');
    auto cut = [](const std::string& line) { return std::vector<std::string>({line.substr(0, 2047)}); };
    EXPECT_EQ(Say("/autotrade " + longer), cut("Adding \ay< " + longer + " >\ax to list of people you'll always trade with"));
    EXPECT_EQ(Say("/autotrade " + name), cut("Adding \ay< " + name + " >\ax to list of people you'll always trade with"));
    EXPECT_EQ(Say("/autotrade " + name),
              cut("Name \ay< " + name + " >\ax already exists in your list, not adding it again."));
    std::vector<std::string> list = Say("/autotrade list");
    // One line opens the list and one follows for each of the two long names, in the order they
    // were added, which puts this one at index 2.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], ("\aw-- '\at" + name + "\aw'").substr(0, 2047));
    EXPECT_EQ(Say("/autotrade remove " + name),
              cut("Removed \ay< " + name + " >\ax from list of people you'll always trade with."));
    EXPECT_EQ(Say("/autotrade remove " + name),
              cut("< " + name + " > not found on list of names of people you'll always trade with."));
    // The m name still holds one place, so friend98 is the hundredth entry and friend99 is already
    // refused. The list is full when name is tried next.
    for (int i = 0; i < 100; i++)
        Type("/autotrade friend" + std::to_string(i));
    EXPECT_EQ(Say("/autotrade " + name),
              cut("You can only have \ay100\ax names in your allow list, and you are at max.  \ay< " + name +
                  " >\ax not added."));
    std::string lineBreak = std::string(2040, 'b') + "\n";
    // The list is still full here, so the answer also shows that the line break is checked before
    // the limit. With 9 characters ahead of the name, 2038 of its 2040 letters are shown and the
    // break falls beyond the cut.
    EXPECT_EQ(Say("/autotrade " + lineBreak), cut("Name \ay< " + lineBreak + " >\ax holds a line break, not adding it."));
    for (const sim::Event& e : sim::Events())
        EXPECT_LE(e.text.size(), 2047u);
}

} /* namespace */
