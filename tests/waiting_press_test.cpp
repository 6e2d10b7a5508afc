/* A press that waits on its delay is the one the options and the list
 * would give at the press: a change typed in this client shows on the next
 * frame, a change made in the file by another client or by hand shows at
 * the press frame's look. A press the options no longer give is not made;
 * the trade is decided again under them, told in one chat line. A press
 * they still give keeps its deadline. */
#include <string>
#include <vector>

#include "trade_fixture.h"

using test::TradeTest;

namespace {

std::string TakenBack(const char* press, const std::string& trader)
{
    return std::string("The ") + press + " for \ay< " + trader +
           " >\ax was not pressed: the options or the list changed during the delay, and the trade is decided "
           "again.";
}

const char NotInterested[] = "/tell Nessa I'm not interested in anything you have";
const char ChumpChange[] = "/tell Nessa Keep your chump change -- I only accept plat!";
const char Popup[] = "/popup Manually accept or reject";

class WaitingPress : public TradeTest {
protected:
    /* Nessa offers a lantern, 10p and 5g (or the gold given); the player's settings are the
     * defaults (every flag on) with a delay of two seconds, 40 frames, and
     * the lines given. */
    void Offer(const std::string& settings, const std::string& names = "", int gold = 5)
    {
        Configure("AutoDelay=20\n" + settings + Quiet, names);
        Open("Nessa");
        Put(9, "Lantern");
        Coin(10, gold);
        Decide();
    }
    /* The settings file as another client or a hand edit leaves it: the
     * defaults, with the delay and the lines given. */
    void WriteByHand(const std::string& settings, const std::string& names = "")
    {
        SetIni("[Settings]\nAutoDelay=20\n" + settings + std::string(Quiet) +
               (names.empty() ? "" : "[Names]\n" + names));
    }
    /* A change made while the press waits: the file written as another
     * client or a hand edit leaves it (when written is not null), then the
     * lines typed, in order. */
    struct Change {
        const char* written;
        std::string writtenNames;
        std::vector<std::string> typed;
    };
    void Make(const Change& change)
    {
        if (change.written)
            WriteByHand(change.written, change.writtenNames);
        for (const std::string& line : change.typed)
            Type(line);
    }
    static Change Typed(std::vector<std::string> lines) { return Change{nullptr, "", lines}; }
    /* What happened since the last look, and forgotten. */
    std::vector<std::string> TakeCommands()
    {
        std::vector<std::string> c = Commands();
        sim::ClearEvents();
        return c;
    }
    std::vector<std::string> TakeChat()
    {
        std::vector<std::string> c = Chat();
        sim::ClearEvents();
        return c;
    }
};

/* A stranger's accept waits; the player takes accepting everyone back, or
 * gold, by a command, by a reload of the file edited by hand, or another
 * client (a direct write of the file) does. No accept is pressed; the
 * stranger gets what the new options give, told in one line. A typed
 * change shows on the next frame; one in the file alone at the deadline,
 * the frame that looks at the file. */
TEST_F(WaitingPress, AnAcceptTheOptionsNoLongerGiveIsDecidedAgain)
{
    struct Case {
        const char* what;
        std::string settings;
        Change change;
        std::vector<std::string> answer; /* the chat line of the change itself */
        bool seenAtOnce;
        std::vector<std::string> decidedAgain, afterItsDelay;
    } cases[] = {
        {"/autotrade off, rejecting", "", Typed({"/autotrade off"}),
         {"AutoAcceptEveryone is now: \arOFF"}, true, {NotInterested}, {Cancel}},
        {"/autotrade off, not rejecting", "AutoReject=FALSE\n", Typed({"/autotrade off"}),
         {"AutoAcceptEveryone is now: \arOFF"}, true, {Popup, " "}, {}},
        {"/autotrade gold", "", Typed({"/autotrade gold"}),
         {"AllowGoldandLowerDump is now: \arOFF"}, true, {ChumpChange}, {Cancel}},
        {"a hand edit, reloaded", "",
         Change{"AutoAcceptEveryone=FALSE\n", "", {"/autotrade reload"}},
         {"\arKestrin\aw::\ayReloading options."}, true, {NotInterested}, {Cancel}},
        {"another client's change in the file", "",
         Change{"AllowGoldandLowerDump=FALSE\n", "", {}}, {}, false, {ChumpChange},
         {Cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer(c.settings);
        ASSERT_TRUE(TakeCommands().empty()) << "the accept waits";
        Frames(10);
        Make(c.change);
        EXPECT_EQ(TakeChat(), c.answer);
        if (c.seenAtOnce) {
            Frame();
        } else {
            /* No file is touched while the press waits: memory stands until
             * the frame of the deadline looks. */
            Frames(29);
            EXPECT_TRUE(TakeCommands().empty());
            EXPECT_TRUE(TakeChat().empty());
            Frame();
        }
        std::vector<std::string> chat = Chat();
        EXPECT_EQ(TakeCommands(), c.decidedAgain) << "no accept; the new decision's own lines";
        EXPECT_EQ(chat, std::vector<std::string>({TakenBack("accept", "Nessa")}));
        /* A cancel of the new decision waits on a delay of its own. */
        Frames(39);
        EXPECT_TRUE(TakeCommands().empty());
        Frames(41);
        EXPECT_EQ(TakeCommands(), c.afterItsDelay);
        EXPECT_TRUE(TakeChat().empty());
        EXPECT_EQ(W().purse[0], 0) << "nothing was traded";
        Unload();
        sim::Reset(dir.path());
    }
}

/* The same kinds of change where they leave the accept as it was: pressed
 * once, at its own deadline, with nothing more said. */
TEST_F(WaitingPress, AnAcceptTheOptionsStillGiveIsPressedAtItsDeadline)
{
    struct Case {
        const char* what;
        std::string settings, names;
        int gold;
        Change change;
    } cases[] = {
        {"/autotrade off, the trader on the list", "", "Name0=nessa\n", 5,
         Typed({"/autotrade off"})},
        {"/autotrade gold, no gold given", "", "", 0, Typed({"/autotrade gold"})},
        {"/autotrade reject", "", "", 5, Typed({"/autotrade reject"})},
        {"/autotrade report and echo", "", "", 5,
         Typed({"/autotrade report", "/autotrade echo", "/autotrade echo"})},
        {"/autotrade delay 0", "", "", 5, Typed({"/autotrade delay 0"})},
        {"/autotrade delay 150", "", "", 5, Typed({"/autotrade delay 150"})},
        {"a hand edit, reloaded: the trader on the list", "", "", 5,
         Change{"AutoAcceptEveryone=FALSE\n", "Name0=Nessa\n", {"/autotrade reload"}}},
        {"another client's change in the file", "", "", 5,
         Change{"AutoReject=FALSE\nReportTradeReject=FALSE\n", "", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer(c.settings, c.names, c.gold);
        ASSERT_TRUE(TakeCommands().empty()) << "the accept waits";
        Frames(10);
        Make(c.change);
        sim::ClearEvents();
        Frames(29);
        EXPECT_TRUE(TakeCommands().empty());
        Frame();
        EXPECT_EQ(TakeCommands(), std::vector<std::string>({Accept})) << "at the deadline set at the decision";
        EXPECT_TRUE(TakeChat().empty());
        Frames(60);
        EXPECT_TRUE(TakeCommands().empty()) << "once";
        Unload();
        sim::Reset(dir.path());
    }
}

/* A cancel waits while the options still refuse the trade, whatever else
 * changes. Once the player has put the trader on the list, or turned
 * accepting everyone or gold on, so that the trade would no longer be
 * refused, or turned rejecting off, so that it would be left to the
 * player, the cancel is not pressed and the trade is decided again: the
 * new decision's accept is made now or after its own delay, as an accept
 * decided now would be. The tell of the first decision has gone already. */
TEST_F(WaitingPress, ACancelIsDecidedAgainWhenTheTradeWouldNoLongerBeRefused)
{
    struct Case {
        const char* what;
        std::string settings;
        int gold;
        const char* change;
        std::vector<std::string> decidedAgain, afterADelay;
    } cases[] = {
        {"a stranger, put on the list", "AutoAcceptEveryone=FALSE\n", 0, "/autotrade Nessa", {Accept}, {}},
        {"a stranger, accepting everyone turned on", "AutoAcceptEveryone=FALSE\n", 0, "/autotrade on", {}, {Accept}},
        {"a stranger, rejecting turned off", "AutoAcceptEveryone=FALSE\n", 0, "/autotrade reject",
         {Popup, " "}, {}},
        {"gold refused, gold turned on", "AllowGoldandLowerDump=FALSE\n", 5, "/autotrade gold", {}, {Accept}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure("AutoDelay=20\n" + c.settings + Quiet);
        Open("Nessa");
        Put(9, "Lantern");
        Coin(10, c.gold);
        Decide();
        EXPECT_EQ(TakeCommands().size(), 1u) << "the first decision's tell; its cancel waits";
        Frames(10);
        Type(c.change);
        sim::ClearEvents();
        Frame();
        EXPECT_EQ(Chat(), std::vector<std::string>({TakenBack("cancel", "Nessa")}));
        EXPECT_EQ(TakeCommands(), c.decidedAgain);
        Frames(39);
        EXPECT_TRUE(TakeCommands().empty());
        Frames(41);
        EXPECT_EQ(TakeCommands(), c.afterADelay);
        EXPECT_TRUE(TakeChat().empty());
        Unload();
        sim::Reset(dir.path());
    }
}

/* Changes that leave the refusal a refusal leave the cancel as it was:
 * pressed once at its deadline, nothing more said or told. */
TEST_F(WaitingPress, ACancelTheOptionsStillGiveIsPressedAtItsDeadline)
{
    struct Case {
        const char* what;
        std::string settings;
        int gold, freeSlots;
        const char* change;
    } cases[] = {
        {"a stranger, gold turned off", "AutoAcceptEveryone=FALSE\n", 0, 20, "/autotrade gold"},
        {"no room, the trader put on the list", "", 0, 0, "/autotrade Nessa"},
        {"no room, gold turned off", "", 0, 0, "/autotrade gold"},
        {"gold refused, accepting everyone turned off", "AllowGoldandLowerDump=FALSE\n", 5, 20, "/autotrade off"},
        {"gold refused, the delay changed", "AllowGoldandLowerDump=FALSE\n", 5, 20, "/autotrade delay 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure("AutoDelay=20\n" + c.settings + Quiet);
        Open("Nessa", c.freeSlots);
        Put(9, "Lantern");
        Coin(10, c.gold);
        Decide();
        EXPECT_EQ(TakeCommands().size(), 1u) << "the tell; the cancel waits";
        Frames(10);
        Type(c.change);
        sim::ClearEvents();
        Frames(29);
        EXPECT_TRUE(TakeCommands().empty());
        EXPECT_TRUE(TakeChat().empty());
        Frame();
        EXPECT_EQ(TakeCommands(), std::vector<std::string>({Cancel}));
        Frames(60);
        EXPECT_TRUE(TakeCommands().empty());
        Unload();
        sim::Reset(dir.path());
    }
}

} /* namespace */
