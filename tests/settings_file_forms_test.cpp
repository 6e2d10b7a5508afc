/* Settings files in the forms players' editors leave them: byte-order marks,
 * UTF-16, CR-only and lone-CR line ends, NUL bytes. Each is read as the
 * platform's private-profile functions read it (the Windows leg runs these
 * against them), and a hand edit is always seen by a reload. */
#include <algorithm>
#include <chrono>
#include <filesystem>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <sys/stat.h>

#  include "virtual_clock.h"
#endif

#include "file_forms.h"
#include "trade_fixture.h"

using test::TradeTest;

namespace {

class SettingsForms : public TradeTest {
protected:
    std::string Raw() const { return test::ReadFile(iniPath()); }
    void SetRaw(const std::string& bytes) { test::WriteFile(iniPath(), bytes); }
};

/* What the first load adds to a Settings section that holds only
 * AutoAcceptEveryone. */
const std::string NormalTail = test::MissingFlagLines({"AutoAcceptEveryone"}, "\r\n");

TEST_F(SettingsForms, MarksAndLineEndsAreReadAsThePlatformReadsThem)
{
    std::string bom = "\xef\xbb\xbf";
    struct Case {
        const char* what;
        std::string stored;
        std::string after; /* the file after the first load */
    } cases[] = {
        {"UTF-8 mark", bom + "[Settings]\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\nName0=Bob\r\n",
         bom + "[Settings]\r\nAutoAcceptEveryone=FALSE\r\n" + NormalTail + "[Names]\r\nName0=Bob\r\n"},
        {"UTF-16LE mark", Utf16("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\nName0=Bob\r\n", true),
         Utf16(std::string("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n") + NormalTail + "[Names]\r\nName0=Bob\r\n", true)},
        {"UTF-16BE mark", Utf16("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\nName0=Bob\r\n", false),
         Utf16(std::string("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n") + NormalTail + "[Names]\r\nName0=Bob\r\n", false)},
        {"CR-only lines", "[Settings]\rAutoAcceptEveryone=FALSE\r[Names]\rName0=Bob\r",
         std::string("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n") + NormalTail + "[Names]\r\nName0=Bob\r\n"},
        {"a lone CR inside a line", "[Settings]\r\nAutoAcceptEveryone=FALSE\rtail\r\n[Names]\r\nName0=Bob\r\n",
         std::string("[Settings]\r\nAutoAcceptEveryone=FALSE\r\ntail\r\n") + NormalTail + "[Names]\r\nName0=Bob\r\n"},
        {"a NUL inside a key name", Bytes("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\nName0\0junk=Bob\r\n"),
         std::string("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n") + NormalTail + "[Names]\r\nName0=Bob\r\n"},
        {"a NUL inside a value", Bytes("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\nName0=Bob\0Smith\r\n"),
         std::string("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n") + NormalTail + "[Names]\r\nName0=Bob\r\n"},
        {"a line that starts with a NUL, without '='",
         Bytes("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\n\0junk\r\nName0=Bob\r\n"),
         std::string("[Settings]\r\nAutoAcceptEveryone=FALSE\r\n") + NormalTail + "[Names]\r\nName0=Bob\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRaw(c.stored);
        Start();
        EXPECT_EQ(StatusOf("AutoAcceptEveryone"), "Status AutoAcceptEveryone is Currently: \arOFF");
        EXPECT_EQ(List(), std::vector<std::string>({
                              "\amThere is <\ao1\am> name in your list of people to always trade with:",
                              "\aw-- '\atbob\aw'",
                          }));
        EXPECT_EQ(Raw(), c.after);
        Unload();
    }
}

std::string Utf8Marked(const std::string& latin1) { return "\xef\xbb\xbf" + Utf8(latin1); }
std::string Utf16Little(const std::string& latin1) { return Utf16(latin1, true); }
std::string Utf16Big(const std::string& latin1) { return Utf16(latin1, false); }

/* A marked Unicode file beyond ASCII, as an editor saves one with an accent
 * in a comment or a name: read through the Western code page, as the
 * platform reads it, what no change touches kept as it was, and a name with
 * an accent added through the command stored in the file's own form and
 * read back by the next load. */
TEST_F(SettingsForms, MarkedFilesBeyondAsciiAreReadAndKept)
{
    struct Case {
        const char* what;
        std::string (*form)(const std::string& latin1);
    } cases[] = {{"UTF-8 mark", Utf8Marked}, {"UTF-16LE mark", Utf16Little}, {"UTF-16BE mark", Utf16Big}};
    const std::string head = "[Settings]\r\n; caf\xe9 au lait\r\nAutoAcceptEveryone=FALSE\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRaw(c.form(head + "[Names]\r\nName0=J\xfcrgen\r\n"));
        sim::ClearEvents();
        Start();
        EXPECT_EQ(Chat(), std::vector<std::string>()) << "read, so nothing to tell";
        EXPECT_EQ(StatusOf("AutoAcceptEveryone"), "Status AutoAcceptEveryone is Currently: \arOFF");
        EXPECT_EQ(Raw(), c.form(head + NormalTail + "[Names]\r\nName0=J\xfcrgen\r\n"));
        std::vector<std::string> said = Say("/autotrade Bj\xf6rn");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("Adding"), std::string::npos) << said[0];
        EXPECT_EQ(Raw(), c.form(head + NormalTail + "[Names]\r\nName0=j\xfcrgen\r\nName1=Bj\xf6rn\r\n"));
        Type("/autotrade reload");
        EXPECT_EQ(List(), std::vector<std::string>({
                              "\amThere are <\ao2\am> names in your list of people to always trade with:",
                              "\aw-- '\atj\xfcrgen\aw'",
                              "\aw-- '\atbj\xf6rn\aw'",
                          }));
        Unload();
    }
}

/* Every settings file of the settings fuzzer's corpus (the inputs it ever
 * found among them), and the marked forms: the file a load writes is read
 * by the next load; once it is in normal form, a load, a change and the
 * next load agree with what memory holds; a name Kestrin says it added is
 * on the list the next load reads. (The first load may change what a file
 * means, as the platform's functions do: a blank before a mark is dropped,
 * and the file is Unicode from then on.) */
TEST_F(SettingsForms, EveryCorpusFileIsReadAndKeptInStep)
{
    std::vector<std::pair<std::string, std::string>> inputs;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_SETTINGS_CORPUS))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u) << KESTRIN_SETTINGS_CORPUS;
    for (const auto& file : files)
        inputs.push_back({file.filename().string(), test::ReadFile(file.string())});
    const std::string marked = "[Settings]\r\n; \xe9\r\nEchoTradeInfo=FALSE\r\n[Names]\r\nName0=\xc9lodie\r\n";
    inputs.push_back({"UTF-8, accents", Utf8Marked(marked)});
    inputs.push_back({"UTF-16LE, accents", Utf16Little(marked)});
    inputs.push_back({"UTF-16BE, accents", Utf16Big(marked)});
    auto refused = [](const std::vector<std::string>& chat) {
        return std::any_of(chat.begin(), chat.end(),
                           [](const std::string& l) { return l.find("Cannot read") != std::string::npos; });
    };
    auto held = [&]() {
        std::vector<std::string> shown = Status();
        std::vector<std::string> list = List();
        shown.insert(shown.end(), list.begin(), list.end());
        return shown;
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.first);
        SetRaw(input.second);
        sim::ClearEvents();
        Start();
        EXPECT_FALSE(refused(Chat()));
        EXPECT_FALSE(refused(Say("/autotrade reload"))) << "the file the first load wrote is read";
        std::vector<std::string> loaded = held();
        EXPECT_FALSE(refused(Say("/autotrade reload")));
        EXPECT_EQ(held(), loaded) << "a load of a file in normal form gives what memory holds";
        EXPECT_FALSE(refused(Say("/autotrade report")));
        std::vector<std::string> changed = held();
        EXPECT_NE(changed, loaded);
        Type("/autotrade reload");
        EXPECT_EQ(held(), changed) << "the change is what the file gives";
        std::vector<std::string> said = Say("/autotrade Zo\xeb");
        if (said.size() == 1 && said[0].find("Adding") != std::string::npos) {
            Type("/autotrade reload");
            std::vector<std::string> list = List();
            EXPECT_NE(std::find(list.begin(), list.end(), "\aw-- '\atzo\xeb\aw'"), list.end());
        }
        Unload();
    }
}

/* A hand edit that keeps the size and the modification time is still seen
 * by the reload, and the next change keeps it. */
TEST_F(SettingsForms, AReloadAlwaysReadsTheFileAgain)
{
    SetIni("[Settings]\nAutoAcceptEveryone=FALSE\n[Names]\nName0=bob\n");
    Start();
    auto time = std::filesystem::last_write_time(iniPath());
    std::string edited = Raw();
    edited.replace(edited.find("bob"), 3, "eve");
    SetRaw(edited);
    std::filesystem::last_write_time(iniPath(), time);
    Type("/autotrade reload");
    EXPECT_EQ(List(), std::vector<std::string>({
                          "\amThere is <\ao1\am> name in your list of people to always trade with:",
                          "\aw-- '\ateve\aw'",
                      }));
    Type("/autotrade carl");
    EXPECT_NE(Ini().find("Name0=eve\nName1=carl\n"), std::string::npos) << Ini();
}

#if !defined(_WIN32)
/* A hand edit that keeps the file's size and time is seen by the deciding
 * frame of the next trade wherever the file's time cannot show it: in a
 * file written within the last 2 seconds (file clocks tick that coarsely
 * on some file systems, so a second edit may keep the time of the first),
 * and in an edit whose time differs from the loaded file's only below the
 * second. The wall clock is pinned, so the file's age is exact. */
TEST_F(SettingsForms, ADecidingFrameSeesAnEditTheFileTimeDoesNotShow)
{
    struct Case {
        const char* what;
        int64_t ageNs;    /* of the file when it is loaded */
        long editedNs;    /* the nanoseconds of the edit's time, -1: as loaded */
    } cases[] = {
        {"written 1.5 s ago, edited within the same time", 1500000000, -1},
        {"an hour old, edited within the same second", 3600LL * 1000000000, 200},
    };
    const int64_t now = 1800000000LL * 1000000000 + 500000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::VirtualClock clock;
        clock.PinWallClock(now / 1000000000, (long)(now % 1000000000));
        auto stamp = [&](long nanoseconds) {
            int64_t at = now - c.ageNs;
            struct timespec times[2] = {{(time_t)(at / 1000000000), nanoseconds},
                                        {(time_t)(at / 1000000000), nanoseconds}};
            ASSERT_EQ(utimensat(AT_FDCWD, iniPath().c_str(), times, 0), 0);
        };
        const long loadedNs = (long)((now - c.ageNs) % 1000000000) + 100;
        /* Every flag in normal form: the load writes nothing, and the file
         * keeps the time set here. */
        SetIni("[Settings]\n" +
               test::FlagLines({{"AutoAcceptEveryone", false}, {"ReportTradeReject", false}, {"EchoTradeInfo", false}}) +
               "[Names]\nName0=zed\n");
        stamp(loadedNs);
        Start();
        std::string edited = Raw();
        edited.replace(edited.find("zed"), 3, "bob");
        SetRaw(edited);
        stamp(c.editedNs < 0 ? loadedNs : c.editedNs);
        Open("Bob");
        Put(9, "Gem");
        Decide();
        EXPECT_EQ(Commands(), std::vector<std::string>({Accept})) << "Bob, put on the list by hand, is accepted";
        Unload();
        sim::Reset(dir.path());
    }
}
#endif

/* A file that goes away, or is there but cannot be read, is told once for
 * each kind of failure: a new kind is news even while the last load failed
 * too; nor does the first command after the file went print one line
 * twice. */
TEST_F(SettingsForms, EachKindOfFailedLoadIsToldOnce)
{
    auto told = [](const std::vector<std::string>& chat, const char* what) {
        return std::count_if(chat.begin(), chat.end(),
                             [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    /* The first change after the file went away, or became a folder that
     * cannot be read as a file: each line at most once, and a load that
     * fails within the change tells its failure once. */
    std::vector<std::string> chat;
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in the file's place" : "the file removed");
        SetIni("[Settings]\nAutoAcceptEveryone=FALSE\n[Names]\nName0=bob\n");
        Start();
        std::filesystem::remove(iniPath());
        if (folder)
            std::filesystem::create_directory(iniPath());
        chat = Say("/autotrade carl");
        std::vector<std::string> distinct = chat;
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "no line twice";
        EXPECT_LE(told(chat, "is gone"), 1);
        EXPECT_EQ(told(chat, "Cannot read"), folder ? 1 : 0);
        Unload();
        std::filesystem::remove(iniPath());
        sim::Reset(dir.path());
    }
    SetIni("[Settings]\nAutoAcceptEveryone=FALSE\n[Names]\nName0=bob\n");
    Start();
    struct Step {
        const char* what;
        void (*make)(const std::string& path);
        int gone, unreadable; /* how often each notice is told */
    } steps[] = {
        {"gone", [](const std::string& p) { std::filesystem::remove(p); }, 1, 0},
        {"still gone", [](const std::string&) {}, 0, 0},
        {"a folder in its place", [](const std::string& p) { std::filesystem::create_directory(p); }, 0, 1},
        {"still a folder", [](const std::string&) {}, 0, 0},
        {"gone again", [](const std::string& p) { std::filesystem::remove(p); }, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.make(iniPath());
        chat = Say("/autotrade reload");
        EXPECT_EQ(told(chat, "is gone"), s.gone);
        EXPECT_EQ(told(chat, "Cannot read"), s.unreadable);
    }
    EXPECT_EQ(NameCount(), "There are <1> name(s) in your list of people to always trade with") << "the list kept";
}

/* The settings folder goes away while the game runs: the options and list
 * stay as they were, nothing is written, and every change, option or name,
 * is refused alike with one line. The folder back but empty, the next
 * change writes the whole of memory again, and says so once. */
TEST_F(SettingsForms, ASettingsFolderThatGoesAwayKeepsTheListAndOptions)
{
    std::string settings = dir.file("settings");
    std::filesystem::create_directory(settings);
    sim::SetSettingsDirectory(settings);
    test::WriteFile(settings + "/Kestrin.ini", "[Settings]\r\nAutoAcceptEveryone=FALSE\r\nAutoDelay=7\r\n[Names]\r\nName0=bob\r\nName1=alice\r\n");
    Start();
    std::filesystem::rename(settings, dir.file("away"));

    for (const char* typed : {"/autotrade report", "/autotrade echo", "/autotrade delay 3", "/autotrade on",
                              "/autotrade carl", "/autotrade remove bob"}) {
        SCOPED_TRACE(typed);
        std::vector<std::string> chat = Say(typed);
        ASSERT_EQ(chat.size(), 1u) << "one line, every time";
        EXPECT_NE(chat[0].find("is gone"), std::string::npos) << chat[0];
    }
    std::vector<std::string> reload = Say("/autotrade reload");
    ASSERT_EQ(reload.size(), 2u);
    EXPECT_NE(reload[1].find("is gone"), std::string::npos);
    EXPECT_EQ(Say("/autotrade reload").size(), 1u) << "a run of loads that keep memory is told once";
    std::vector<std::string> status = Status();
    EXPECT_EQ(test::FindStatusLine(status, "AutoAcceptEveryone"), "Status AutoAcceptEveryone is Currently: \arOFF");
    EXPECT_EQ(test::FindStatusLine(status, "ReportTradeReject"), "Status ReportTradeReject is Currently: \agON");
    EXPECT_EQ(test::FindLine(status, "There are <"), "There are <2> name(s) in your list of people to always trade with");
    EXPECT_FALSE(test::FileExists(settings));

    /* Back, but empty: the change lands on the whole of what memory holds. */
    std::filesystem::create_directory(settings);
    std::vector<std::string> chat = Say("/autotrade gold");
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_NE(chat[0].find("was gone; wrote it again"), std::string::npos) << chat[0];
    EXPECT_EQ(chat[1], "AllowGoldandLowerDump is now: \arOFF");
    EXPECT_EQ(Say("/autotrade dave"),
              std::vector<std::string>({"Adding \ay< dave >\ax to list of people you'll always trade with"}));
    std::string now = test::Lf(test::ReadFile(settings + "/Kestrin.ini"));
    EXPECT_EQ(now, test::WholeSettings({{"AutoAcceptEveryone", false}, {"AllowGoldandLowerDump", false}},
                                       {{"AutoDelay", 7}}) +
                       "[Names]\nName0=bob\nName1=alice\nName2=dave\n");
}

} /* namespace */
