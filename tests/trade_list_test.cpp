/* The always-trade list through /autotrade: add, remove, list, and the
 * Names section as each change leaves it. */
#include <sys/stat.h>

#include "plugin_fixture.h"

using test::PluginTest;

namespace {

// Fixture for the list commands: each test begins with a started plug-in and no recorded events,
// so the lines it compares come from its own commands. The tests check the told lines, the list in
// memory and the file's text separately, because a change can leave the three differing in case or
// quotes.
class TradeList : public PluginTest {
protected:
    // GoogleTest calls only the most derived SetUp, so the base's has to be called here, and
    // before Start, which relies on the fixture being ready. Events are cleared last, or what the
    // start recorded would stay in the record.
    void SetUp() override
    {
        PluginTest::SetUp();
        Start();
        sim::ClearEvents();
    }
    // Returns everything after the section header to the end of the file; the 8 is the length of
    // "[Names]" with its line break. A missing section gives "(none)", while a header with nothing
    // under it gives an empty string, so a test can tell the two apart.
    std::string Names()
    {
        std::string ini = Ini();
        size_t at = ini.find("[Names]\n");
        return at == std::string::npos ? "(none)" : ini.substr(at + 8);
    }
};

TEST_F(TradeList, EmptyAndSingleListHeaders)
{
    EXPECT_EQ(Say("/autotrade list"),
              std::vector<std::string>({"\amThere are <\ao0\am> names in your list of people to always trade with:"}));
    Type("/autotrade Bob");
    EXPECT_EQ(Say("/autotrade list extra words"),
              std::vector<std::string>({"\amThere is <\ao1\am> name in your list of people to always trade with:",
                                        "\aw-- '\atbob\aw'"}));
}

TEST_F(TradeList, AddKeepsTheTypedTextInTheFileAndLowerCaseInMemory)
{
    EXPECT_EQ(Say("/autotrade Bob"),
              std::vector<std::string>({"Adding \ay< Bob >\ax to list of people you'll always trade with"}));
    EXPECT_EQ(Names(), "Name0=Bob\n");
    EXPECT_EQ(Say("/autotrade BOB"),
              std::vector<std::string>({"Name \ay< BOB >\ax already exists in your list, not adding it again."}));
    // An add takes the whole rest of the line, so "Bob Smith" is one name with a space. Remove
    // differs: it takes the first word and ignores what trails it.
    Type("/autotrade Bob Smith");
    // The section is rewritten from the list in memory, which is lower case; only the name being
    // added keeps its typed case. So the earlier "Bob" becomes "bob" here.
    EXPECT_EQ(Names(), "Name0=bob\nName1=Bob Smith\n") << "the earlier name is written as loaded";
    EXPECT_EQ(Say("/autotrade list").back(), "\aw-- '\atbob smith\aw'");
}

TEST_F(TradeList, TheHundredthNameFitsTheHundredAndFirstDoesNot)
{
    // Trader0 to Trader98 fill places 0 to 98, which leaves exactly one place, Name99, for "Last".
    for (int i = 0; i < 99; i++)
        Type("/autotrade Trader" + std::to_string(i));
    EXPECT_EQ(Say("/autotrade Last"),
              std::vector<std::string>({"Adding \ay< Last >\ax to list of people you'll always trade with"}));
    std::string full = Ini();
    EXPECT_EQ(Say("/autotrade Extra"),
              std::vector<std::string>({"You can only have \ay100\ax names in your allow list, and you are at max.  "
                                        "\ay< Extra >\ax not added."}));
    EXPECT_EQ(Say("/autotrade TRADER5"),
              std::vector<std::string>({"Name \ay< TRADER5 >\ax already exists in your list, not adding it again."}))
        << "the duplicate test comes first";
    EXPECT_EQ(Ini(), full);
    EXPECT_NE(full.find("Name99=Last\n"), std::string::npos);
}

TEST_F(TradeList, RemoveTakesEveryEqualEntryWithOneMessage)
{
    // The numbers jump from 2 to 150 and one key is no NameN key; neither Dan nor Zed gets into
    // the list, so neither is written back.
    SetIni("[Settings]\nAutoReject=TRUE\n[Names]\nName0=bob\nName1=alice\nName2=Bob\nFriend=Dan\nName150=Zed\n");
    Type("/autotrade reload");
    EXPECT_EQ(Say("/autotrade remove BOB"),
              std::vector<std::string>({"Removed \ay< BOB >\ax from list of people you'll always trade with."}));
    // The names left are numbered anew from 0: alice moves from Name1 to Name0.
    EXPECT_EQ(Names(), "Name0=alice\n") << "keys of other names vanish with the rewrite";
    EXPECT_EQ(Say("/autotrade remove alice trailing words"),
              std::vector<std::string>({"Removed \ay< alice >\ax from list of people you'll always trade with."}));
    // Empty, not "(none)": the section header stays when the last name goes.
    EXPECT_EQ(Names(), "");
}

TEST_F(TradeList, RemoveTakesAdjacentEqualEntriesToo)
{
    // Equal names stand side by side at both ends. A loop that closes the gap and then steps on
    // would skip the neighbour: with entry 0 gone, BOB moves to 0 while the loop looks at 1.
    SetIni("[Settings]\nAutoReject=TRUE\n[Names]\nName0=bob\nName1=BOB\nName2=alice\nName3=bob\nName4=Bob\nName5=bob\n");
    Type("/autotrade reload");
    EXPECT_EQ(Say("/autotrade remove bob"),
              std::vector<std::string>({"Removed \ay< bob >\ax from list of people you'll always trade with."}));
    EXPECT_EQ(Names(), "Name0=alice\n");
}

TEST_F(TradeList, RemovingAnAbsentNameWritesNothing)
{
    Type("/autotrade bob");
    std::string before = test::ReadFile(iniPath());
    // "bo" is the beginning of the stored "bob", so it shows that only a whole name matches.
    for (const char* absent : {"carl", "bo"}) {
        SCOPED_TRACE(absent);
        struct stat st0;
        stat(iniPath().c_str(), &st0);
        EXPECT_EQ(Say(std::string("/autotrade remove ") + absent),
                  std::vector<std::string>({std::string("< ") + absent +
                                            " > not found on list of names of people you'll always trade with."}));
        struct stat st1;
        stat(iniPath().c_str(), &st1);
        // A file replaced by renaming a new one over it would get another inode; one written in
        // place would keep the inode but change its time. Both are compared to catch either way of
        // writing.
        EXPECT_EQ(st0.st_ino, st1.st_ino) << "the file was not rewritten";
        EXPECT_EQ(st0.st_mtime, st1.st_mtime);
#if !defined(_WIN32)
        // Whole seconds would miss a rewrite made within the same second as the first stat.
        EXPECT_EQ(st0.st_mtim.tv_nsec, st1.st_mtim.tv_nsec);
#endif
    }
    EXPECT_EQ(test::ReadFile(iniPath()), before);
    EXPECT_EQ(Say("/autotrade remove"), std::vector<std::string>({"No name given to remove from list."}));
}

/* A change applies to the list as the file holds it now, not to the list
 * of this client's last load: names written by hand (or by another client)
 * since then stay, and the messages are decided against them. */
TEST_F(TradeList, NamesWrittenByHandSinceTheLastLoadAreKeptAtTheNextChange)
{
    Type("/autotrade bob");
    // The appended line falls into the Names section because that section is the last in the file.
    // No reload follows, so carl can reach the result only if the change itself reads the file.
    SetIni(Ini() + "Name1=carl\n");
    Type("/autotrade dave");
    EXPECT_EQ(Names(), "Name0=bob\nName1=carl\nName2=dave\n");

    SetIni(Ini() + "Name3=Eve\n");
    EXPECT_EQ(Say("/autotrade EVE"),
              std::vector<std::string>({"Name \ay< EVE >\ax already exists in your list, not adding it again."}));
    SetIni(Ini() + "Name4=Finn\n");
    EXPECT_EQ(Say("/autotrade remove finn"),
              std::vector<std::string>({"Removed \ay< finn >\ax from list of people you'll always trade with."}));
    // Eve was typed into the file by hand and comes out as "eve", since the removal rewrites the
    // names as loaded. The refused add before it had left her line alone.
    EXPECT_EQ(Names(), "Name0=bob\nName1=carl\nName2=dave\nName3=eve\n");
}

TEST_F(TradeList, NamesPassAsValuesAndLineBreaksAreRefused)
{
    // Used as a printf format, this name would fetch arguments that were never passed, and %n
    // would write to memory.
    EXPECT_EQ(Say("/autotrade %s%n%d"),
              std::vector<std::string>({"Adding \ay< %s%n%d >\ax to list of people you'll always trade with"}));
    EXPECT_EQ(Names(), "Name0=%s%n%d\n");
    std::string before = Ini();
    // Stored as typed, this would be two lines in the file, and the next load would take mallory
    // for a second name.
    EXPECT_EQ(Say("/autotrade evil\r\nName1=mallory"),
              std::vector<std::string>({"Name \ay< evil\r\nName1=mallory >\ax holds a line break, not adding it."}));
    EXPECT_EQ(Say("/autotrade a\nb"), std::vector<std::string>({"Name \ay< a\nb >\ax holds a line break, not adding it."}));
    EXPECT_EQ(Ini(), before);
    // Other control characters do not end a line of the file, so they are accepted as part of the
    // name.
    EXPECT_EQ(Say("/autotrade tab\there\x01"),
              std::vector<std::string>({"Adding \ay< tab\there\x01 >\ax to list of people you'll always trade with"}));
}

/* A load drops one pair of quotes around a stored value: a name typed in
 * quotes is that name without them, told so, and found again by it either
 * way round; one that reads back as blanks or nothing is refused. */
TEST_F(TradeList, NamesAreToldAndFoundAsALoadReadsThemBack)
{
    const std::string adding = "Adding \ay< ", added = " >\ax to list of people you'll always trade with";
    const std::string exists = "Name \ay< ", again = " >\ax already exists in your list, not adding it again.";
    struct Case {
        const char* typed;
        const char* told;   /* as a load reads the stored text back */
        const char* typedAgain;
        const char* toldAgain;
        const char* listed; /* what the list shows */
    };
    // Only one matching outer pair is dropped: two pairs around Ann leave one, while a lone quote
    // or a mismatched pair stays part of the name. The third case turns the order round, with the
    // plain name stored and the quoted one typed.
    const Case cases[] = {
        {"\"Jade Ring\"", "Jade Ring", "jade ring", "jade ring", "jade ring"},
        {"'Bob'", "Bob", "BOB", "BOB", "bob"},
        {"Jade Ring", "Jade Ring", "\"jade ring\"", "jade ring", "jade ring"},
        {"\"\"Ann\"\"", "\"Ann\"", "\"\"ANN\"\"", "\"ANN\"", "\"ann\""},
        {"\"Cy", "\"Cy", "\"cy", "\"cy", "\"cy"},
        {"'Di\"", "'Di\"", "'DI\"", "'DI\"", "'di\""},
    };
    // Everything before the names, so that each case starts from the same settings and an empty
    // list. Without a Names section find gives npos, and substr then takes the whole file.
    const std::string settings = Ini().substr(0, Ini().find("[Names]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetIni(settings + "[Names]\n");
        Type("/autotrade reload");
        EXPECT_EQ(Say(std::string("/autotrade ") + c.typed), std::vector<std::string>({adding + c.told + added}));
        // The file keeps the quotes as typed; they are dropped in reading, so the told name and
        // the stored text differ.
        EXPECT_EQ(Names(), std::string("Name0=") + c.typed + "\n");
        EXPECT_EQ(Say(std::string("/autotrade ") + c.typedAgain),
                  std::vector<std::string>({exists + c.toldAgain + again}));
        EXPECT_EQ(Names(), std::string("Name0=") + c.typed + "\n") << "not added twice";
        Type("/autotrade reload");
        EXPECT_EQ(Say("/autotrade list").back(), std::string("\aw-- '\at") + c.listed + "\aw'");
    }
    SetIni(settings + "[Names]\nName0=bob\n");
    Type("/autotrade reload");
    // The refusal shows the typed text with its quotes, since nothing visible would remain without
    // them.
    for (const char* blank : {"\"   \"", "''", "\"\"", "\" \t \""}) {
        EXPECT_EQ(Say(std::string("/autotrade ") + blank),
                  std::vector<std::string>({std::string("Name \ay< ") + blank + " >\ax is only blanks, not adding it."}));
        EXPECT_EQ(Names(), "Name0=bob\n");
    }
}

TEST_F(TradeList, AFailedWriteLeavesTheFileAndTheListAsTheyWere)
{
    Type("/autotrade bob");
    std::string before = test::ReadFile(iniPath());
    // Blocked only after bob is saved and the file's bytes are noted, so both changes below meet a
    // list with one name in it.
    test::WriteBlocker blocked(iniPath());
    const std::string notSaved = "\arKestrin\aw::\ayCould not write " + test::ShownIniPath(dir.path()) + "; nothing changed.";
    EXPECT_EQ(Say("/autotrade carl"), std::vector<std::string>({notSaved})) << "no false confirmation";
    EXPECT_EQ(Say("/autotrade remove bob"), std::vector<std::string>({notSaved}));
    EXPECT_EQ(test::ReadFile(iniPath()), before);
    // Neither change may stay in memory after its write failed: carl is not listed and bob still
    // is.
    EXPECT_EQ(Say("/autotrade list"),
              std::vector<std::string>({"\amThere is <\ao1\am> name in your list of people to always trade with:",
                                        "\aw-- '\atbob\aw'"}))
        << "the load after each change shows what the file holds";
}

} /* namespace */

namespace {

/* The file deleted while the game runs, its folder still there: a reload
 * keeps the list and options and writes nothing;
 * the next change writes the whole of memory again, with the change, and
 * says so once. */
TEST_F(TradeList, AFileDeletedWhileRunningIsWrittenWholeAtTheNextChange)
{
    // An option, a name and a delay are all moved from their defaults, so a file written from
    // memory can be told from one written with defaults.
    Type("/autotrade off");
    Type("/autotrade bob");
    Type("/autotrade delay 12");
    std::remove(iniPath().c_str());
    std::vector<std::string> reload = Say("/autotrade reload");
    ASSERT_EQ(reload.size(), 2u);
    EXPECT_NE(reload[1].find("is gone"), std::string::npos) << reload[1];
    EXPECT_FALSE(test::FileExists(iniPath())) << "nothing written by a load";
    // The delay is counted in tenths of a second: 12 is shown as 1.20 secs.
    EXPECT_EQ(Status(), test::StatusLines({{"AutoAcceptEveryone", false}}, "12 (1.20 secs)", 1));

    std::vector<std::string> chat = Say("/autotrade carl");
    // The line about the file comes before the one about the change, and the order is part of what
    // is tested.
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_NE(chat[0].find("was gone; wrote it again from your options and list"), std::string::npos) << chat[0];
    EXPECT_EQ(chat[1], "Adding \ay< carl >\ax to list of people you'll always trade with");
    // The file was gone, so bob, the option and the delay can only have come from memory.
    EXPECT_EQ(Ini(), test::WholeSettings({{"AutoAcceptEveryone", false}}, {{"AutoDelay", 12}}) +
                         "[Names]\nName0=bob\nName1=carl\n");
}

} /* namespace */
