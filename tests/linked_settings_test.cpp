/* One Kestrin.ini shared by a link between game installs, with two game
 * clients (tests/settings_client.cpp processes) changing it at once: the
 * link stays a link, every change lands in the file it names, and no copy
 * is left in either folder. On the Windows build they run under Wine. */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "file_links.h"
#include "shared_settings_fixture.h"

using test::SharedSettings;

namespace {

#if defined(_WIN32)
const char Separator = '\\';
#else
const char Separator = '/';
#endif

class LinkedSettings : public SharedSettings {};

/* Two clients on one settings folder whose Kestrin.ini is a link to a
 * file in another folder, each adding five names and toggling one option
 * as fast as it can: after the ten adds and two toggles the link still
 * names the file, the file holds all ten names once, both flips, and the
 * flags untouched; neither folder holds a copy. */
TEST_F(LinkedSettings, ALinkedFileStaysALinkThroughTwoClientsChanges)
{
    /* Folders without blanks: under Wine the link is made by the Unix ln,
     * started with a plain command line. */
    std::string settings = dir.file("game");
    std::string shared = dir.file("shared");
    std::filesystem::create_directory(settings);
    std::filesystem::create_directory(shared);
    std::string target = shared + Separator + "Kestrin.ini";
    std::string link = settings + Separator + "Kestrin.ini";
    const std::string flags = test::NormalIni({{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}});
    test::WriteFile(target, flags);
    ASSERT_TRUE(test::MakeSymbolicLink(target, link));

    std::vector<std::string> scripts;
    std::map<std::string, int> expected;
    for (int c = 0; c < 2; c++) {
        std::string script = "start\ntouch " + Mark(c == 0 ? "a-up" : "b-up") + "\nwait " +
                             Mark(c == 0 ? "b-up" : "a-up") + "\n";
        for (int i = 0; i < 5; i++) {
            std::string name = std::string(c == 0 ? "alpha" : "beta") + std::to_string(i);
            script += "retry /autotrade " + name + "\n";
            expected[name] = 1;
        }
        script += std::string("retry /autotrade ") + (c == 0 ? "report" : "gold") + "\n";
        scripts.push_back(script);
    }
    auto logs = Play(scripts, 240, {settings, settings});
    for (const auto& log : logs)
        for (const std::string& line : log) {
            EXPECT_EQ(line.find("Could not write"), std::string::npos) << line;
            EXPECT_EQ(line.find("Cannot read"), std::string::npos) << line;
        }

    EXPECT_TRUE(test::StillLinks(link, target));
    std::string text = test::Lf(test::ReadFile(target));
    EXPECT_EQ(NamesOf(text, true), expected) << text;
    EXPECT_NE(text.find("ReportTradeReject=FALSE\n"), std::string::npos) << "report flipped once: " << text;
    EXPECT_NE(text.find("AllowGoldandLowerDump=FALSE\n"), std::string::npos) << "gold flipped once: " << text;
    EXPECT_NE(text.find("AutoAcceptEveryone=FALSE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("EchoTradeInfo=FALSE\n"), std::string::npos) << text;
    EXPECT_EQ(test::BesideIni(settings), std::vector<std::string>());
    EXPECT_EQ(test::BesideIni(shared), std::vector<std::string>());
}

} /* namespace */
