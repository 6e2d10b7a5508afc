/* An editor saving Kestrin.ini again and again while a client decides a
 * trade on every few frames: the client (tests/settings_client.cpp, the
 * built module in the simulated host, under Wine on the Windows build)
 * looks at the file before each trade and loads it when it changed, so its
 * loads keep landing in the middle of the editor's saves. Both kinds of
 * save: in place (the file emptied, then written in pieces) and a new file
 * renamed over the old. A load must never take a save half-way or write
 * into one: the file is always the editor's last save, byte for byte, and
 * every trade is decided by what the file says. */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "shared_settings_fixture.h"

namespace {

enum class Save { InPlace, NewThenRename };

const int Saves = 200;

/* The editor's save number i: every flag off (a flag a load took from a
 * half-written file would be on, its default), and thirty names and a
 * comment that make each save differ from the one before, longer and
 * shorter in turn. */
std::string SaveText(int i)
{
    std::string text = "; save " + std::to_string(i) + "\r\n" + test::NormalIni({
        {"AutoAcceptEveryone", false},
        {"ReportTradeReject", false},
        {"EchoTradeInfo", false},
        {"AllowGoldandLowerDump", false},
        {"AutoReject", false},
    }, "\r\n") + "AutoDelay=0\r\n[Names]\r\n";
    int names = 30 + (i % 2) * 5;
    for (int n = 0; n < names; n++)
        text += "Name" + std::to_string(n) + "=friend" + std::to_string(n) + "-" + std::to_string(i % 7) + "\r\n";
    return text;
}

class EditorSaveRace : public test::SharedSettings, public ::testing::WithParamInterface<Save> {
protected:
    std::string IniPath() const { return Settings() + "/Kestrin.ini"; }

    /* One save as the editor makes it. In place: the file emptied, then
     * written in three pieces, each handed to the system on its own with a
     * short pause between. Otherwise a new file beside it, renamed over. */
    void SaveAs(Save kind, const std::string& text)
    {
        if (kind == Save::InPlace) {
            std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
            size_t third = text.size() / 3;
            for (size_t at = 0; at < text.size(); at += third) {
                out.write(text.data() + at, (std::streamsize)std::min(third, text.size() - at));
                out.flush();
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        } else {
            std::string next = Settings() + "/Kestrin.ini.editor";
            test::WriteFile(next, text);
            /* On Windows the replace is refused while a reader has the
             * file open; editors try again, so does this one. */
            std::error_code failed;
            for (int attempt = 0; attempt < 2000; attempt++) {
                std::filesystem::rename(next, IniPath(), failed);
                if (!failed)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_FALSE(failed) << failed.message();
        }
    }
};

TEST_P(EditorSaveRace, NoLoadTakesOrWritesASaveHalfWay)
{
    std::string saved = SaveText(-1);
    test::WriteFile(IniPath(), saved);
    test::DateBack(IniPath());
    std::string script = "start\ntouch " + Mark("up") + "\ntrades Stranger " + Mark("done") + "\ntype /autotrade reload\ntype /autotrade list\n";
    test::WriteFile(dir.file("client.txt"), script);
    test::Client client(Settings(), dir.file("client.txt"), dir.file("client.log"));
    AwaitMark("up");

    int changedUnderTheEditor = 0;
    for (int i = 0; i < Saves; i++) {
        /* Between two saves nothing but the editor may have written it. */
        changedUnderTheEditor += test::ReadFile(IniPath()) != saved;
        saved = SaveText(i);
        SaveAs(GetParam(), saved);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    test::WriteFile(Mark("done"), "\n");
    EXPECT_EQ(client.Finish(120), 0);
    EXPECT_EQ(changedUnderTheEditor, 0) << "a load wrote into the file";
    EXPECT_EQ(test::ReadFile(IniPath()), saved) << "the editor's last save is the file, every name in it";

    std::vector<std::string> commands, chat;
    std::ifstream log(dir.file("client.log"));
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("command ", 0) == 0)
            commands.push_back(line.substr(8));
        else if (line.rfind("chat ", 0) == 0)
            chat.push_back(line.substr(5));
    }
    /* Every flag off: a stranger gets the popup, never an accept, a cancel
     * or a tell, which a flag taken from half a file (on by default) would
     * give. */
    ASSERT_GT(commands.size(), 20u) << "trades were decided during the saves";
    size_t popups = (size_t)std::count(commands.begin(), commands.end(), "/popup Manually accept or reject");
    EXPECT_EQ(popups, commands.size()) << "each trade a popup, nothing else";
    /* The list at the end is the last save's, whole. */
    int names = 0;
    for (const std::string& line : chat)
        names += line.rfind("\aw-- '\atfriend", 0) == 0;
    EXPECT_EQ(names, 30 + ((Saves - 1) % 2) * 5);
}

INSTANTIATE_TEST_SUITE_P(BothKindsOfSave, EditorSaveRace, ::testing::Values(Save::InPlace, Save::NewThenRename),
                         [](const ::testing::TestParamInfo<Save>& kind) {
                             return kind.param == Save::InPlace ? std::string("InPlace") : std::string("NewThenRename");
                         });

} /* namespace */
