/* The arguments that the host's contract fixes for each service, as the
 * plug-in passes them through a whole session: a wrong constant is a
 * different request to the real host even where the simulated one would
 * carry on. */
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class HostContract : public TradeTest {
protected:
    /* Checks the fixed arguments of every chat-colour line and command line
     * recorded since the last ClearEvents, and counts them. */
    void CheckRecorded()
    {
        for (const sim::Event& e : sim::Events()) {
            if (e.kind == sim::EventKind::ChatColor) {
                colored++;
                EXPECT_EQ(e.fixed, std::vector<long>({2, 0})) << e.text;
            } else if (e.kind == sim::EventKind::Command) {
                commands++;
                EXPECT_EQ(e.fixed, std::vector<long>({0, 1})) << e.text;
            }
        }
    }
    int colored = 0;
    int commands = 0;
};

TEST_F(HostContract, EveryCallCarriesTheFixedArguments)
{
    Configure("AutoDelay=5\n");
    sim::ClearEvents();
    const char* lines[] = {"/autotrade",        "/autotrade help",   "/autotrade off",  "/autotrade on",
                           "/autotrade report", "/autotrade report", "/autotrade delay", "/autotrade delay 7",
                           "/autotrade list",   "/autotrade remove", "/autotrade bob",   "/autotrade remove bob",
                           "/autotrade reload"};
    for (const char* line : lines)
        Type(line);
    std::vector<int> words;
    for (const sim::ArgCall& call : sim::ArgCalls()) {
        words.push_back(call.word);
        EXPECT_EQ(call.fixed, std::vector<int>({0, 0, 0, 0, 0})) << "word " << call.word;
    }
    /* The first word of every line; the second for both delays and both
     * removes. */
    EXPECT_EQ(words, std::vector<int>({1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 1, 2, 1}));
    CheckRecorded();

    /* A refused trade with its tell (the cancel pressed after its delay),
     * then an accepted one (likewise). */
    Open("Bob", 0);
    Put(9, "Gem");
    Decide();
    CheckRecorded();
    sim::ClearEvents();
    Frames(20);
    CheckRecorded();
    Open("Bob");
    Decide();
    Frames(20);
    CheckRecorded();
    /* And one pressed at once. */
    Type("/autotrade delay 0");
    Open("Bob");
    Decide();
    CheckRecorded();

    EXPECT_EQ((size_t)colored, test::HelpLines().size()) << "the help lines";
    EXPECT_EQ(commands, 4) << "cancel, tell, accept, accept";
}

} /* namespace */
