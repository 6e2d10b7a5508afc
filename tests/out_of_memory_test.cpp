/* A load that runs out of memory for a name of the always-trade list:
 * the list in force stays as it was, and the next load, with memory
 * again, gives the file's list whole, with nothing of the failed one. */
#include "cost_counters.h"
#include "plugin_fixture.h"

using test::PluginTest;

namespace {

class OutOfMemory : public PluginTest {};

TEST_F(OutOfMemory, ANameThatCannotBeKeptLeavesTheListAndTheNextLoadWhole)
{
    /* A long name, quoted in the file: the load's copy of it, without the
     * quotes, has a size that nothing else of the load asks for (the
     * file's parse copies the value with its quotes). */
    const std::string longOld(777, 'q'), longNew(777, 'r');
    SetIni("[Names]\nName0=alice\nName1=" + longOld + "\n");
    Start();
    const std::vector<std::string> before = List();
    ASSERT_EQ(before.size(), 3u);

    SetIni("[Names]\nName0=bob\nName1=\"" + longNew + "\"\nName2=carl\n");
    sim::FailPluginAllocation(longNew.size() + 1, 0);
    std::vector<std::string> chat = Say("/autotrade reload");
    sim::FailPluginAllocation(0, 0);
    ASSERT_TRUE(sim::PluginAllocationFailed()) << "the long name's copy was asked for";
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_NE(chat[1].find("Cannot read"), std::string::npos);
    EXPECT_EQ(List(), before);

    Type("/autotrade reload");
    EXPECT_EQ(List(), std::vector<std::string>({
                          "\amThere are <\ao3\am> names in your list of people to always trade with:",
                          "\aw-- '\atbob\aw'",
                          "\aw-- '\at" + longNew + "\aw'",
                          "\aw-- '\atcarl\aw'",
                      }));
}

/* Names the list already holds at their places are not copied again by a
 * load: a load that fails later must leave them to the list untouched. */
TEST_F(OutOfMemory, AFailedLoadLeavesTheNamesItHadNotCopiedToTheList)
{
    const std::string longOld(777, 'q'), longNew(777, 'r');
    SetIni("[Names]\nName0=alice\nName1=bob\nName2=" + longOld + "\n");
    Start();
    const std::vector<std::string> before = List();
    ASSERT_EQ(before.size(), 4u);
    SetIni("[Names]\nName0=alice\nName1=bob\nName2=\"" + longNew + "\"\n");
    sim::FailPluginAllocation(longNew.size() + 1, 0);
    Type("/autotrade reload");
    sim::FailPluginAllocation(0, 0);
    ASSERT_TRUE(sim::PluginAllocationFailed());
    EXPECT_EQ(List(), before);
    Type("/autotrade reload");
    EXPECT_EQ(List(), std::vector<std::string>({
                          "\amThere are <\ao3\am> names in your list of people to always trade with:",
                          "\aw-- '\atalice\aw'",
                          "\aw-- '\atbob\aw'",
                          "\aw-- '\at" + longNew + "\aw'",
                      }));
}

} /* namespace */
