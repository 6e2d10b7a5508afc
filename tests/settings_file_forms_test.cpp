/* Settings files in the forms players' editors leave them: byte-order marks,
 * UTF-16, CR-only and lone-CR line ends, NUL bytes. Each is read as the
 * platform's private-profile functions read it (the Windows leg runs these
 * against them), and a hand edit is always seen by a reload. */
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "file_forms.h"
#include "plugin_fixture.h"

using test::PluginTest;

namespace {

class SettingsForms : public PluginTest {
protected:
    std::string Raw() const { return test::ReadFile(iniPath()); }
    void SetRaw(const std::string& bytes) { test::WriteFile(iniPath(), bytes); }
};


const char NormalTail[] = "ReportTradeReject=TRUE\r\nEchoTradeInfo=TRUE\r\nAllowGoldandLowerDump=TRUE\r\nAutoReject=TRUE\r\n";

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRaw(c.stored);
        Start();
        EXPECT_EQ(Status()[0], "Status AutoAcceptEveryone is Currently: \arOFF");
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
        EXPECT_EQ(Status()[0], "Status AutoAcceptEveryone is Currently: \arOFF");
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

/* The settings folder goes away while the game runs (and comes back): the
 * options and list stay as they were, nothing is written, the player is
 * told once; the folder back, the next change lands on the player's file. */
TEST_F(SettingsForms, ASettingsFolderThatGoesAwayKeepsTheListAndOptions)
{
    std::string settings = dir.file("settings");
    std::filesystem::create_directory(settings);
    sim::SetSettingsDirectory(settings);
    test::WriteFile(settings + "/Kestrin.ini", "[Settings]\r\nAutoAcceptEveryone=FALSE\r\n[Names]\r\nName0=bob\r\nName1=alice\r\n");
    Start();
    std::filesystem::rename(settings, dir.file("away"));

    sim::ClearEvents();
    Type("/autotrade report");
    Type("/autotrade echo");
    Type("/autotrade reload");
    std::vector<std::string> chat = Chat();
    EXPECT_EQ(std::count_if(chat.begin(), chat.end(), [](const std::string& l) { return l.find("is gone") != std::string::npos; }), 1)
        << "told once";
    std::vector<std::string> status = Status();
    EXPECT_EQ(status[0], "Status AutoAcceptEveryone is Currently: \arOFF");
    EXPECT_EQ(status[6], "There are <2> name(s) in your list of people to always trade with");
    sim::ClearEvents();
    Type("/autotrade carl");
    chat = Chat();
    ASSERT_EQ(chat.size(), 1u) << "a refused change says why, every time";
    EXPECT_NE(chat[0].find("is gone"), std::string::npos);
    EXPECT_FALSE(test::FileExists(settings));

    /* Back, but empty: still nothing is written over what the player had. */
    std::filesystem::create_directory(settings);
    Type("/autotrade gold");
    Type("/autotrade dave");
    EXPECT_FALSE(test::FileExists(settings + "/Kestrin.ini"));
    std::filesystem::remove(settings);

    std::filesystem::rename(dir.file("away"), settings);
    Type("/autotrade dave");
    std::string now = test::Lf(test::ReadFile(settings + "/Kestrin.ini"));
    EXPECT_NE(now.find("AutoAcceptEveryone=FALSE\n"), std::string::npos) << now;
    EXPECT_NE(now.find("[Names]\nName0=bob\nName1=alice\nName2=dave\n"), std::string::npos) << now;
}

} /* namespace */
