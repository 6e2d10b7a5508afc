/* A section's keys found in the text of one read of it: the first line of a
 * name, in any case, however many other lines stand before it, and in a
 * section of more lines than its index holds. */
#include <string>

#include "plugin_fixture.h"

using test::PluginTest;

namespace {

class SectionKeys : public PluginTest {};

/* n lines of other keys, several of which share the index's slots with the
 * options' keys. */
std::string OtherLines(int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += "Note" + std::to_string(i) + "=x\n";
    return text;
}

TEST_F(SectionKeys, TheFirstLineOfANameWinsHoweverManyLinesComeFirst)
{
    /* 1100 lines: more than the index takes, so the section is searched
     * line by line; the result must be the same. */
    for (int others : {0, 5, 1000, 1100}) {
        SCOPED_TRACE(others);
        SetIni("[Settings]\n" + OtherLines(others) +
               "autoacceptEVERYONE=FALSE\nAutoAcceptEveryone=TRUE\nAutoDelay\nAutoDelay=9\nAUTODELAY=7\n"
               "[Names]\n" + OtherLines(others) + "NAME1=alice\nName0=Bob\nname0=carl\nName2\n");
        Start();
        EXPECT_EQ(StatusOf("AutoAcceptEveryone"), test::StatusLine("AutoAcceptEveryone", false));
        EXPECT_EQ(StatusOf("AutoDelay"), test::DelayStatusLine("0 (0.00 secs)")) << "a line without '=' holds no value";
        EXPECT_EQ(Say("/autotrade list"),
                  std::vector<std::string>({"\amThere are <\ao2\am> names in your list of people to always trade with:",
                                            "\aw-- '\atbob\aw'", "\aw-- '\atalice\aw'"}));
        Unload();
    }
}

TEST_F(SectionKeys, EveryKeyIsFoundAmongManyThatShareItsSlot)
{
    for (int others : {0, 300, 1023, 1024, 1025}) {
        SCOPED_TRACE(others);
        std::string names = "[Names]\n";
        for (int i = 99; i >= 0; i--)
            names += "Name" + std::to_string(i) + "=t" + std::to_string(i) + "\n";
        SetIni("[Settings]\nAutoDelay=25\n" + OtherLines(others) + "EchoTradeInfo=FALSE\n" + names);
        Start();
        EXPECT_EQ(StatusOf("AutoDelay"), test::DelayStatusLine("25 (2.50 secs)"));
        EXPECT_EQ(StatusOf("EchoTradeInfo"), test::StatusLine("EchoTradeInfo", false));
        std::vector<std::string> list = Say("/autotrade list");
        ASSERT_EQ(list.size(), 101u);
        for (int i = 0; i < 100; i++)
            EXPECT_EQ(list[1 + i], "\aw-- '\att" + std::to_string(i) + "\aw'");
        Unload();
    }
}

TEST_F(SectionKeys, OnlyTheKeysName0ToName99AsSpelledAreNames)
{
    for (int others : {0, 1100}) {
        SCOPED_TRACE(others);
        SetIni("[Names]\n" + OtherLines(others) +
               "Name01=lead\nName100=past\nName+1=sign\nName1x=tail\nName=bare\nNam1=short\nName 2=blank\n"
               "NAME99=last\nname5=five\nName5=later\n");
        Start();
        EXPECT_EQ(Say("/autotrade list"),
                  std::vector<std::string>({"\amThere are <\ao2\am> names in your list of people to always trade with:",
                                            "\aw-- '\atfive\aw'", "\aw-- '\atlast\aw'"}));
        Unload();
    }
}

TEST_F(SectionKeys, ANameThatBeginsWithAnotherIsNotIt)
{
    /* With few lines the keys are found through the index, with 1100 line
     * by line; sections are found by name either way. */
    for (int others : {0, 1100}) {
        SCOPED_TRACE(others);
        SetIni("[SettingsOld]\nEchoTradeInfo=FALSE\n[NamesOld]\nName0=old\n[Settings]\n" + OtherLines(others) +
               "AutoDelayX=9\nAutoDelay=7\nAutoRejectAll=FALSE\n[Names]\nName10=ten\nName1=one\n");
        Start();
        EXPECT_EQ(StatusOf("EchoTradeInfo"), test::StatusLine("EchoTradeInfo", true));
        EXPECT_EQ(StatusOf("AutoReject"), test::StatusLine("AutoReject", true));
        EXPECT_EQ(StatusOf("AutoDelay"), test::DelayStatusLine("7 (0.70 secs)"));
        EXPECT_EQ(Say("/autotrade list"),
                  std::vector<std::string>({"\amThere are <\ao2\am> names in your list of people to always trade with:",
                                            "\aw-- '\atone\aw'", "\aw-- '\atten\aw'"}));
        Unload();
    }
}

} /* namespace */
