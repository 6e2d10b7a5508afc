/* How names are compared and lower-cased: the letters A to Z and no other
 * byte, every letter of the alphabet, the whole text. */
#include "plugin_fixture.h"

using test::PluginTest;

namespace {

class NameMatching : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        Start();
    }
};

// The second row holds the bytes that border the two letter ranges: @ and [ around A to Z, ` and {
// around a to z. A range one too wide, or setting bit 0x20 on every byte, would turn @ into ` and
// fail here. The last row's bytes are capitals in Latin-1 and must stay as typed.
TEST_F(NameMatching, TheListHoldsNamesLowerCasedInTheLettersOnly)
{
    struct Case {
        const char* typed;
        const char* listed;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
        {"@[\\]^_`{|}~", "@[\\]^_`{|}~"},
        {"Zz09", "zz09"},
        {"\xc4\xd6\xdc", "\xc4\xd6\xdc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(std::string("/autotrade ") + c.typed);
        EXPECT_EQ(Say("/autotrade list").back(), std::string("\aw-- '\at") + c.listed + "\aw'");
        Type(std::string("/autotrade remove ") + c.listed);
    }
}

// The unequal symbol pairs differ by 0x20, as a letter's two cases do: @ is 0x40, ` is 0x60. The
// bob and bo rows try a prefix both ways round.
TEST_F(NameMatching, EqualNamesDifferOnlyInTheCaseOfLetters)
{
    struct Case {
        const char* stored;
        const char* typed;
        bool equal;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {"Zed", "zED", true},
        {"@x", "`x", false},
        {"[x", "{x", false},
        {"^", "~", false},
        {"bob", "bo", false},
        {"bo", "bob", false},
        /* The file keeps no blanks around a value: "bob " is stored as bob. */
        {"bob", "bob ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
        Type(std::string("/autotrade ") + c.stored);
        std::string shown = c.typed;
        while (shown.back() == ' ')
            shown.pop_back();
        std::string expected = c.equal
            ? "Name \ay< " + shown + " >\ax already exists in your list, not adding it again."
            : "Adding \ay< " + shown + " >\ax to list of people you'll always trade with";
        EXPECT_EQ(Say(std::string("/autotrade ") + c.typed), std::vector<std::string>({expected}));
        // An unequal row leaves both names listed; without this reload, bo / bob would find the
        // bob of the row before.
        SetIni("");
        Type("/autotrade reload");
    }
}

} /* namespace */
