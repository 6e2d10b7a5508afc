#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#if defined(_WIN32)
#  include <windows.h>
#endif
#include <regex>

#include "trade_fixture.h"

using test::PluginTest;
using test::TradeTest;

namespace {

class Lifecycle : public PluginTest {};

/* Told at InitializePlugin when changes could not be kept. */
const char* const UnusablePathLine =
    "\arKestrin\aw::\ayThe settings folder's name is too long: settings will not be read or saved.";

TEST_F(Lifecycle, DebugLinesAndCommandFollowTheHostsCalls)
{
    Load();
    EXPECT_EQ(Debug(), std::vector<std::string>({"Kestrin Module Loaded"}));
    EXPECT_TRUE(sim::RegisteredCommands().empty());

    module.InitializePlugin();
    sim::CommandRegistration reg{};
    ASSERT_TRUE(sim::Registration("/autotrade", &reg));
    EXPECT_EQ(reg.a, 0);
    EXPECT_EQ(reg.b, 1);
    EXPECT_EQ(reg.c, 0);
    EXPECT_TRUE(test::FileExists(iniPath())) << "the first load creates the settings file";
    EXPECT_TRUE(Chat().empty()) << "a usable settings path is not mentioned";

    std::string before = test::ReadFile(iniPath());
    module.ShutdownPlugin();
    EXPECT_TRUE(sim::RegisteredCommands().empty());
    Unload();
    EXPECT_EQ(Debug(), std::vector<std::string>({"Kestrin Module Loaded", "Initializing Kestrin",
                                                 "Shutting down Kestrin", "Kestrin Module Unloaded"}));
    EXPECT_EQ(test::ReadFile(iniPath()), before) << "nothing is saved at shut-down";
}

TEST_F(Lifecycle, ExportsTheVersion)
{
    Load();
    ASSERT_NE(module.TivVersion, nullptr);
    EXPECT_EQ(*module.TivVersion, 2.32f);
    char buffer[64];
    memset(buffer, 'x', sizeof buffer);
    module.PelVersion(buffer);
    EXPECT_EQ(strlen(buffer), 20u);
    EXPECT_TRUE(std::regex_match(buffer, std::regex("[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
        << buffer;
    EXPECT_EQ(buffer[21], 'x') << "nothing written past the terminator";
}

#if defined(_WIN32)
DWORD WINAPI DoNothing(LPVOID)
{
    return 0;
}
#endif

/* Windows: a real thread, so the loader itself sends thread attach and
 * detach. Elsewhere the host sends them through the exported DllMain. */
TEST_F(Lifecycle, ThreadNotificationsChangeNothing)
{
    Start();
    sim::ClearEvents();
    std::string before = test::ReadFile(iniPath());
#if defined(_WIN32)
    HANDLE thread = CreateThread(NULL, 0, DoNothing, NULL, 0, NULL);
    ASSERT_NE(thread, (HANDLE)NULL);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
#else
    ASSERT_NE(module.DllMain, nullptr);
    EXPECT_EQ(module.DllMain(nullptr, 2, nullptr), 1);
    EXPECT_EQ(module.DllMain(nullptr, 3, nullptr), 1);
#endif
    EXPECT_TRUE(sim::Events().empty());
    EXPECT_EQ(test::ReadFile(iniPath()), before);
    EXPECT_EQ(sim::RegisteredCommands(), std::vector<std::string>({"/autotrade"}));
}

TEST_F(Lifecycle, TrailingBackslashInTheDirectoryIsUsedUnchanged)
{
    sim::SetSettingsDirectory(dir.path() + "\\");
    Start();
    /* "dir\\Kestrin.ini": both backslashes are folder separators here, so
     * the file lands in the settings directory. */
    EXPECT_TRUE(test::FileExists(iniPath()));
}

/* A directory whose composed name does not fit 259 characters: no file is
 * read or written at all, not even at a cut name. */
TEST_F(Lifecycle, OverlongSettingsDirectoryTouchesNoFile)
{
    std::string deep = dir.path();
    /* 248 characters (the most a folder's name may have on Windows) and
     * "\\Kestrin.ini" make 260: one more than fits. The padding is spread
     * over folders of 1 to 40 characters each, so that whatever the length
     * of the test's own folder the path never ends in a separator (which
     * would make its parent the deep folder itself). */
    ASSERT_LT(deep.size() + 2, 248u) << "the test's folder leaves no room for a folder inside it";
    size_t padding = 248 - deep.size();
    size_t folders = (padding + 40) / 41;
    for (size_t i = 0; i < folders; i++) {
        size_t share = padding / (folders - i);
        deep += "/" + std::string(share - 1, 'd');
        padding -= share;
    }
    ASSERT_EQ(deep.size(), 248u);
    ASSERT_NE(deep.back(), '/');
    std::filesystem::create_directories(deep);
    sim::SetSettingsDirectory(deep);
    Start();
    EXPECT_EQ(Debug().at(1), "Kestrin settings directory name too long; settings will not be read or saved");
    EXPECT_EQ(Chat(), std::vector<std::string>({UnusablePathLine}));
    EXPECT_TRUE(std::filesystem::is_empty(deep));
    sim::ClearEvents();
    Type("/autotrade bob");
    Type("/autotrade delay 20");
    EXPECT_TRUE(std::filesystem::is_empty(deep));
    std::vector<std::string> parent;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(deep).parent_path()))
        parent.push_back(e.path().filename().string());
    EXPECT_EQ(parent.size(), 1u) << "no file beside the settings directory either";
    /* The start-up state stands, never the defaults (which would accept
     * everyone): every flag off, no delay, an empty list. */
    test::FlagValues off;
    for (const test::ExpectedFlag& f : test::ExpectedFlags())
        off[f.key] = false;
    EXPECT_EQ(Status(), test::StatusLines(off));
}

TEST_F(Lifecycle, UnterminatedSettingsDirectoryIsRefused)
{
    sim::SetSettingsDirectory(std::string(300, 'a'));
    Start();
    EXPECT_EQ(Debug().at(1), "Kestrin settings directory name too long; settings will not be read or saved");
    EXPECT_EQ(Chat(), std::vector<std::string>({UnusablePathLine}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

/* Before InitializePlugin every option is off and the list is empty: a ready
 * trade is left to the player by popup, with no tell and no report. */
TEST_F(Lifecycle, StateIsZeroedBeforeInitialisation)
{
    Load();
    sim::World& w = sim::Game();
    sim::OpenTrade(w, "Bob");
    w.freeSlots = 10;
    w.hisReady = true;
    sim::ClearEvents();
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>({"/popup Manually accept or reject"}));
    EXPECT_TRUE(Chat().empty());
    EXPECT_FALSE(test::FileExists(iniPath()));
}

TEST_F(Lifecycle, EachLoadStartsFromZero)
{
    Start();
    Type("/autotrade delay 30");
    Unload();
    sim::Reset(dir.path());
    Load();
    sim::World& w = sim::Game();
    sim::OpenTrade(w, "Bob");
    w.hisReady = true;
    Frame();
    /* No delay, no options until the settings are loaded again. */
    EXPECT_EQ(Commands(), std::vector<std::string>({"/popup Manually accept or reject"}));
}

class Session : public TradeTest {};

/* What one trade leaves behind does not steer the next in the same
 * session: after an accept that waited for its delay, a refusal whose
 * cancel waits too is not watched as if it were that accept, so an offer
 * that changes while the cancel waits is neither cancelled at once nor
 * told about, and the cancel itself is what ends the trade. */
TEST_F(Session, NothingOfOneTradeSteersTheNext)
{
    Configure(std::string("AutoDelay=20\nAllowGoldandLowerDump=FALSE\nReportTradeReject=FALSE\n") + Quiet);
    Open("Nessa");
    Put(9, "Gem");
    Coin(3);
    Decide();
    Frames(60);
    ASSERT_EQ(sim::Texts(sim::EventKind::Trade),
              std::vector<std::string>({"trade with Nessa completed: Gem; 3p; free slots now 19"}));
    Frame();

    Open("Stranger");
    Put(9, "Rock");
    Coin(0, 1);
    Decide();
    Frame();
    W().hisMoney[1] = 2;
    W().hisSlots[0].name = "Pebble";
    Frame();
    EXPECT_TRUE(W().windowOpen) << "the refusal still waits for its delay";
    Frames(60);
    EXPECT_EQ(sim::Texts(sim::EventKind::Trade),
              std::vector<std::string>({"trade with Stranger cancelled: everything returned"}));
    EXPECT_TRUE(Chat().empty()) << "no word of a changed offer";
}

TEST_F(Lifecycle, OutsideTheGameStateAFrameDoesNothing)
{
    Start();
    sim::SetGameState(3);
    unsigned long before = sim::ExpansionCount();
    sim::OpenTrade(sim::Game(), "Bob");
    sim::Game().hisReady = true;
    Frames(5);
    EXPECT_EQ(sim::ExpansionCount(), before);
    EXPECT_TRUE(Commands().empty());
}

} /* namespace */
