/* Kestrin.ini as players' machines hold it, with the built module in the
 * simulated host: long folder names, a file linked from another folder or
 * sharing its data with a second name, a read-only file, a file dated in
 * the future, and what the start-up clean-up removes beside the file. */
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "file_links.h"
#include "trade_fixture.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <unistd.h>
#endif

using test::TradeTest;

namespace {

#if defined(_WIN32)
const char Separator = '\\';
unsigned long OwnProcess()
{
    return (unsigned long)GetCurrentProcessId();
}
#else
const char Separator = '/';
unsigned long OwnProcess()
{
    return (unsigned long)getpid();
}
#endif

/* A process number no running process has: beyond every system's limit
 * on process numbers, yet a number the clean-up can ask about. */
const unsigned long GoneProcess = 0x7FFFFFF0ul;

std::string Hex(unsigned long n, bool upper = false, int width = 0)
{
    char text[32];
    snprintf(text, sizeof text, upper ? "%0*lX" : "%0*lx", width, n);
    return text;
}

class SettingsFileReality : public TradeTest {
protected:
    /* The names in folder, but for the ones given. */
    static std::set<std::string> NamesIn(const std::string& folder, const std::set<std::string>& but = {"Kestrin.ini"})
    {
        std::set<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(folder))
            if (!but.count(e.path().filename().string()))
                names.insert(e.path().filename().string());
        return names;
    }
    /* Lines of chat that say a change or a load went wrong. */
    static size_t Complaints(const std::vector<std::string>& lines)
    {
        return (size_t)std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Could not write") != std::string::npos || line.find("Cannot read") != std::string::npos ||
                   line.find("too long") != std::string::npos || line.find("busy") != std::string::npos;
        });
    }
    /* A few changes of every kind, each checked in the file it lands in. */
    void ChangeEveryWay(const std::string& file)
    {
        std::vector<std::string> said;
        for (const char* line : {"/autotrade echo", "/autotrade Bob", "/autotrade delay 5", "/autotrade Carl",
                                 "/autotrade remove bob", "/autotrade echo"}) {
            std::vector<std::string> chat = Say(line);
            said.insert(said.end(), chat.begin(), chat.end());
        }
        EXPECT_EQ(Complaints(said), 0u);
        std::string text = test::Lf(test::ReadFile(file));
        EXPECT_NE(text.find("EchoTradeInfo=TRUE\n"), std::string::npos) << text;
        EXPECT_NE(text.find("AutoDelay=5\n"), std::string::npos) << text;
        EXPECT_NE(text.find("[Names]\nName0=carl\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("bob"), std::string::npos) << text;
    }
};

/* Folder names up to the longest whose Kestrin.ini still fits in the
 * host's 260 bytes: every change is saved, and nothing but the file is
 * left in the folder, so no copy can have been left for the clean-up. */
TEST_F(SettingsFileReality, LongFolderNamesSaveEveryChangeAndLeaveNothingBehind)
{
    for (size_t length : {200u, 234u, 240u, 247u}) {
        SCOPED_TRACE(length);
        std::string folder = dir.path();
        if (folder.size() + 2 > length)
            GTEST_SKIP() << "the temporary folder's own name is longer than " << length;
        /* Parts of at most 100 characters, so that no one name is too long
         * for any file system. */
        size_t rest = length - folder.size();
        size_t parts = (rest + 100) / 101;
        for (size_t i = 0; i < parts; i++) {
            size_t take = rest / (parts - i);
            folder += Separator + std::string(take - 1, (char)('a' + length % 26));
            rest -= take;
        }
        ASSERT_EQ(folder.size(), length);
        ASSERT_TRUE(std::filesystem::create_directories(folder));
        sim::SetSettingsDirectory(folder);
        std::string file = folder + Separator + "Kestrin.ini";
        test::WriteFile(file, test::NormalIni({}, "\r\n"));
        sim::ClearEvents();
        Start();
        EXPECT_EQ(Complaints(Chat()), 0u);
        ChangeEveryWay(file);
        EXPECT_EQ(NamesIn(folder), std::set<std::string>());
        Unload();
    }
}

/* A symbolic link in the settings folder to a file kept elsewhere (one
 * list for several game installs): the link stays a link, the changes
 * land in the file it names, and no copy is left in either folder. The
 * start-up clean-up looks beside the linked file as well. */
TEST_F(SettingsFileReality, ALinkedFileStaysALinkAndItsTargetTakesEveryChange)
{
    std::string shared = dir.file("shared");
    std::filesystem::create_directory(shared);
    std::string target = shared + Separator + "Kestrin.ini";
    test::WriteFile(target, test::NormalIni({}, "\r\n"));
    ASSERT_TRUE(test::MakeSymbolicLink(target, iniPath()));
    std::string stale = shared + Separator + "Kestrin.ini.kestrin-" + Hex(GoneProcess) + "-1";
    test::WriteFile(stale, "[Settings]\n");
    Start();
    EXPECT_FALSE(test::FileExists(stale)) << "a stale copy beside the linked file";
    ChangeEveryWay(target);
    EXPECT_TRUE(test::StillLinks(iniPath(), target));
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>({"shared"}));
    EXPECT_EQ(NamesIn(shared), std::set<std::string>());
}

/* A file with a second name (a hard link): each change is made to the one
 * file, so both names show it; the names stay one file. */
TEST_F(SettingsFileReality, AHardLinkedFileIsChangedForBothNames)
{
    std::string other = dir.file("other.ini");
    SetIni(test::NormalIni());
    ASSERT_TRUE(test::MakeHardLink(iniPath(), other));
    Start();
    ChangeEveryWay(other);
    EXPECT_EQ(test::ReadFile(other), test::ReadFile(iniPath()));
    EXPECT_EQ(test::NameCountOf(iniPath()), 2u);
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>({"other.ini"}));
}

/* What the start-up clean-up removes: every name Kestrin makes for a
 * client that is gone, and this process's own number too (an earlier run
 * that had it did not finish its change); never a name that only looks
 * like one, nor another program's file. */
TEST_F(SettingsFileReality, TheStartRemovesEveryStaleNameKestrinMakesAndNothingElse)
{
    struct Case {
        std::string name;
        bool removed;
    };
    const std::string gone = Hex(GoneProcess), own = Hex(OwnProcess());
    std::vector<Case> cases = {
        {"Kestrin.ini.kestrin-" + gone + "-1", true},
        {"Kestrin.ini.kestrin-" + Hex(GoneProcess, true) + "-2F", true},
        {"Kestrin.ini.kestrin-" + gone + "-0.kestrin-" + gone + "-3", true},
        {"Kestrin.ini.kestrin-" + own + "-0", true},
        {"Kestrin.ini.kestrin-" + own + "-7", true},
        {"Kestrin.ini.kestrin-" + gone + "-1.bak", false},
        {"Kestrin.ini.kestrin-" + gone + "-1 copy", false},
        {"Kestrin.ini.kestrin-" + gone + "x-1", false},
        {"Kestrin.ini.kestrin-" + gone, false},
        {"Kestrin.ini.kestrin-" + gone + "-", false},
        {"Kestrin.ini.kestrin--1", false},
        {"Other.ini.kestrin-" + gone + "-1", false},
        {"Kestrin.ini.bak", false},
    };
#if defined(_WIN32)
    /* The short copies of the Windows build. */
    cases.push_back({"~KS" + Hex(GoneProcess, true, 8), true});
    cases.push_back({"~KS" + Hex(OwnProcess(), true, 8), true});
    cases.push_back({"~KS" + Hex(GoneProcess, true, 8) + ".bak", false});
    cases.push_back({"~KS1234567", false});
    cases.push_back({"~KS0000000G", false});
#endif
    SetIni(test::NormalIni());
    for (const Case& c : cases)
        test::WriteFile(dir.file(c.name), "[Settings]\n");
    Start();
    for (const Case& c : cases)
        EXPECT_EQ(test::FileExists(dir.file(c.name)), !c.removed) << c.name;
    EXPECT_EQ(Ini(), test::NormalIni()) << "the file itself is left alone";
}

/* A read-only file is never written: the change is refused and told, the
 * file stays as it was, and no copy of it is left beside it. */
TEST_F(SettingsFileReality, AReadOnlyFileGetsNoChangeAndLeavesNoCopy)
{
    SetIni(test::NormalIni());
#if defined(_WIN32)
    SetFileAttributesA(iniPath().c_str(), FILE_ATTRIBUTE_READONLY);
#else
    chmod(iniPath().c_str(), 0444);
#endif
    Start();
    std::vector<std::string> said = Say("/autotrade echo");
    EXPECT_EQ(test::FindLine(said, "\arKestrin\aw::\ayCould not write"),
              "\arKestrin\aw::\ayCould not write " + test::ShownIniPath(dir.path()) + "; nothing changed.");
    Type("/autotrade Bob");
    EXPECT_EQ(Ini(), test::NormalIni());
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>());
#if defined(_WIN32)
    SetFileAttributesA(iniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

#if !defined(_WIN32)
/* A file whose write bits are its group's or others' only: written when
 * the system lets this user write it (as root it does), refused when not;
 * the bits alone never make it read-only. */
TEST_F(SettingsFileReality, AFileWritableByGroupOrOthersOnlyIsWrittenWhereTheSystemAllows)
{
    for (unsigned mode : {0464u, 0446u, 0066u}) {
        SCOPED_TRACE(mode);
        SetIni(test::NormalIni());
        chmod(iniPath().c_str(), mode);
        bool allowed = access(iniPath().c_str(), W_OK) == 0;
        Start();
        Type("/autotrade echo");
        EXPECT_EQ(Ini() == test::NormalIni({{"EchoTradeInfo", false}}), allowed) << Ini();
        struct stat st;
        ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << "the file keeps its permissions";
        Unload();
        chmod(iniPath().c_str(), 0644);
    }
}
#endif

/* A file dated in the future (a clock set wrong, a copy from a machine
 * ahead) is still looked at by its bytes: a later edit of the same size
 * under the same date counts at the next trade. */
TEST_F(SettingsFileReality, AFileDatedInTheFutureStillShowsAnEditOfTheSameSize)
{
    const std::string stranger = test::NormalIni({{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}}) +
                                 "[Names]\nName0=tova\n";
    std::string friendly = stranger;
    friendly.replace(friendly.find("tova"), 4, "vera");
    auto future = std::filesystem::file_time_type::clock::now() + std::chrono::hours(24 * 30);
    SetIni(stranger);
    std::filesystem::last_write_time(iniPath(), future);
    Start();
    Open("Vera");
    Put(9, "Item");
    Decide();
    EXPECT_EQ(Commands().back().rfind(Accept, 0), std::string::npos) << "Vera is not on the list yet";
    W().windowOpen = false;
    Frame();

    SetIni(friendly);
    std::filesystem::last_write_time(iniPath(), future);
    Open("Vera");
    Put(9, "Item");
    Decide();
    EXPECT_EQ(Commands().back(), Accept) << "the edit of the same size and date is seen";
}

} /* namespace */
