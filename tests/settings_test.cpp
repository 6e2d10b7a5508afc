/* Loading Kestrin.ini: defaults, normal form, the delay and the names. */
#include <sys/stat.h>

#include <filesystem>

#include "plugin_fixture.h"

using test::PluginTest;

namespace {

// Puts a Kestrin.ini in place, or leaves none, starts the plugin through the fixture and compares
// what it reports and what the file holds afterwards. The file has to be there before Start, since
// that is where it is loaded. Tests that go through several files call Unload after each one, so
// that the next Start loads afresh rather than showing options still in memory.
class Settings : public PluginTest {};

TEST_F(Settings, FirstLoadWithoutAFileCreatesEveryFlagAtItsDefault)
{
    Start();
    EXPECT_EQ(Ini(), test::NormalIni());
    // Ini() gives the text with LF ends, so only the raw bytes can show the CRLF.
    EXPECT_EQ(test::ReadFile(iniPath()), test::NormalIni({}, "\r\n")) << "CRLF line ends";
    EXPECT_EQ(Status(), test::StatusLines());
}

TEST_F(Settings, FlagsAreReadByTheirFirstFourLettersAndWrittenBackInNormalForm)
{
    // Case and leading blanks do not count, nor does what follows the fourth letter: TRUEx is on,
    // TRU is too short and off. An empty value is off too, although a missing AutoAcceptEveryone
    // defaults to on.
    struct Case {
        const char* stored;
        bool on;
    } cases[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"TRUEx", true}, {"  tRuE  ", true},
                 {"FALSE", false}, {"on", false}, {"ON", false}, {"", false}, {"TRU", false}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SetIni(std::string("; hand-made\n[Settings]\nAutoAcceptEveryone=") + c.stored + "\nEchoTradeInfo=off\n");
        Start();
        std::string flag = c.on ? "TRUE" : "FALSE";
        // Keys already there keep their place and get only a new value; the flags not in the file
        // follow them, and the comment line stays.
        EXPECT_EQ(Ini(), "; hand-made\n[Settings]\nAutoAcceptEveryone=" + flag + "\nEchoTradeInfo=FALSE\n" +
                             test::MissingFlagLines({"AutoAcceptEveryone", "EchoTradeInfo"}));
        EXPECT_EQ(Status(), test::StatusLines({{"AutoAcceptEveryone", c.on}, {"EchoTradeInfo", false}}));
        Unload();
    }
}

/* A section is found by its whole name: one whose name only begins with
 * Settings or Names (a player's backup copy, say) is another section, and
 * neither its options nor its names count. */
TEST_F(Settings, ASectionNamedLikeAnotherIsNotIt)
{
    // FALSE is the opposite of the default, so a match on the beginning of the section name would
    // show as OFF, and as one name instead of none.
    SetIni("[SettingsOld]\nAutoAcceptEveryone=FALSE\n[NamesOld]\nName0=eve\n");
    Start();
    EXPECT_EQ(StatusOf("AutoAcceptEveryone"), test::StatusLine("AutoAcceptEveryone", true));
    EXPECT_EQ(NameCount(), test::NameCountLine(0));
    std::string ini = Ini();
    EXPECT_EQ(ini.rfind("[SettingsOld]\nAutoAcceptEveryone=FALSE\n[NamesOld]\nName0=eve\n", 0), 0u)
        << "the other sections stay as they were";
    EXPECT_NE(ini.find("\n[Settings]\n"), std::string::npos);
}

TEST_F(Settings, DelayIsReadWithinLimitsAndNeverWrittenByALoad)
{
    // The unit is a tenth of a second and the range 0 to 150. A number outside it becomes 0, not
    // the nearest limit: 151 gives 0, not 150. Reading stops at the first character that is no
    // digit, so 12abc is 12.
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {{"150", "150 (15.00 secs)"}, {"151", "0 (0.00 secs)"}, {"-1", "0 (0.00 secs)"},
                 {"12abc", "12 (1.20 secs)"}, {"abc", "0 (0.00 secs)"}, {" +25", "25 (2.50 secs)"},
                 {"99999999999", "0 (0.00 secs)"}, {"-99999999999", "0 (0.00 secs)"}, {"5", "5 (0.50 secs)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SetIni(std::string("[Settings]\nAutoDelay=") + c.stored + "\n");
        Start();
        EXPECT_EQ(StatusOf("AutoDelay"), test::DelayStatusLine(c.shown));
        std::string kept = c.stored;
        // The blank before +25 is not expected in the file after the load, but the sign is.
        while (!kept.empty() && kept[0] == ' ')
            kept.erase(0, 1);
        EXPECT_NE(Ini().find("AutoDelay=" + kept + "\n"), std::string::npos) << "the stored text stays";
        Unload();
    }
}

// Unlike the flags, the delay and the Names section are not created at their defaults.
TEST_F(Settings, MissingDelayCreatesNoKey)
{
    Start();
    EXPECT_EQ(Ini().find("AutoDelay"), std::string::npos);
    EXPECT_EQ(Ini().find("[Names]"), std::string::npos);
}

TEST_F(Settings, NamesAreReadInKeyOrderLowerCasedWithGapsClosed)
{
    // Key numbers decide the order, so Name0 comes before Name3 although it stands later in the
    // file. Friend, Name100, Name05 and the empty Name7 give no entry and leave no gap in the
    // list.
    SetIni("[Names]\nName3=ALICE\nFriend=Dan\nName0=Bob\nName100=Carl\nName05=Eve\nName7=\n");
    Start();
    EXPECT_EQ(List(), std::vector<std::string>({
                          "\amThere are <\ao2\am> names in your list of people to always trade with:",
                          "\aw-- '\atbob\aw'",
                          "\aw-- '\atalice\aw'",
                      }));
}

TEST_F(Settings, TheSameNameUnderTwoKeysGivesTwoEntries)
{
    // The two differ only in case and are equal once lower-cased, yet a load does not merge them.
    SetIni("[Names]\nName0=Bob\nName1=bob\n");
    Start();
    EXPECT_EQ(List(), std::vector<std::string>({
                          "\amThere are <\ao2\am> names in your list of people to always trade with:",
                          "\aw-- '\atbob\aw'",
                          "\aw-- '\atbob\aw'",
                      }));
}

TEST_F(Settings, OnlyTheFirstOfTwoSectionsOfOneNameIsRead)
{
    // Section names match in any case, so [settings] is the one read. EchoTradeInfo stands only in
    // the second section: it counts as missing, shows its default ON and is added to the first.
    SetIni("[settings]\nAutoReject=FALSE\n[Settings]\nAutoReject=TRUE\nEchoTradeInfo=FALSE\n");
    Start();
    EXPECT_EQ(StatusOf("AutoReject"), "Status AutoReject is Currently: \arOFF");
    EXPECT_EQ(StatusOf("EchoTradeInfo"), "Status EchoTradeInfo is Currently: \agON");
    EXPECT_EQ(Ini(), "[settings]\nAutoReject=FALSE\n" + test::MissingFlagLines({"AutoReject"}) +
                         "[Settings]\nAutoReject=TRUE\nEchoTradeInfo=FALSE\n");
}

TEST_F(Settings, ValuesLongerThan2047CharactersAreCut)
{
    std::string longName(5000, 'Q');
    SetIni("[Names]\nName0=" + longName + "\n");
    Start();
    std::vector<std::string> list = List();
    // The heading and one entry. The entry has 8 characters before the name, so a line cut at 2047
    // shows 2039 of the q's and no closing quote.
    ASSERT_EQ(list.size(), 2u);
    /* The chat line is cut where the host's own buffer ends. */
    EXPECT_EQ(list[1], ("\aw-- '\at" + std::string(2047, 'q') + "\aw'").substr(0, 2047));
}

/* Files that are no settings file at all load without harm: the options are
 * what a load of them gives. */
TEST_F(Settings, GarbageFilesLoadWithoutHarm)
{
    std::string binary;
    // 7919 is odd, so each run of 256 bytes holds every byte value once, zero included.
    for (int i = 0; i < 70000; i++)
        binary += (char)((i * 7919) % 256);
    // 200000 sections under only 50 names, none of them Settings.
    std::string huge;
    for (int i = 0; i < 200000; i++)
        huge += "[S" + std::to_string(i % 50) + "]\nk" + std::to_string(i) + "=v\n";
    std::string longLines = "[Settings]\nAutoReject=FALSE" + std::string(100000, 'x') + "\n" +
                            std::string(100000, '[') + "\n" + std::string(100000, '=') + "\n";
    for (const std::string& text : {binary, huge, longLines}) {
        test::WriteFile(iniPath(), text);
        Start();
        std::vector<std::string> status = Status();
        EXPECT_EQ(status.size(), test::StatusLines().size());
        std::string after = Ini();
        // None of the three texts has this key, so the load must have added it at its default.
        EXPECT_NE(after.find("AutoAcceptEveryone=TRUE"), std::string::npos);
        Unload();
        /* A second load of what the first left reads the same. */
        Start();
        EXPECT_EQ(Status(), status);
        Unload();
    }
}

TEST_F(Settings, UnwritableFileIsReadAndLeftAlone)
{
    // A load that could write would turn yes into FALSE, so the unchanged text shows that nothing
    // was written, while the option still reads as off.
    SetIni("[Settings]\nAutoAcceptEveryone=yes\n");
    test::WriteBlocker blocked(iniPath());
    Start();
    EXPECT_EQ(Ini(), "[Settings]\nAutoAcceptEveryone=yes\n");
    EXPECT_EQ(Status(), test::StatusLines({{"AutoAcceptEveryone", false}}));
}

TEST_F(Settings, MissingDirectoryOrDirectoryInPlaceOfTheFile)
{
    // With no folder the options stand at their defaults in memory, and the load does not create
    // the folder.
    sim::SetSettingsDirectory(dir.path() + "/missing");
    Start();
    EXPECT_EQ(Status(), test::StatusLines());
    EXPECT_FALSE(test::FileExists(dir.file("missing")));
    Unload();

    sim::SetSettingsDirectory(dir.path());
    // A directory under the file's name leaves nowhere to store a name, so the typed add must not
    // stay in memory either: the count is 0.
    std::filesystem::create_directory(iniPath());
    Start();
    Type("/autotrade bob");
    EXPECT_EQ(NameCount(), test::NameCountLine(0));
}

} /* namespace */
