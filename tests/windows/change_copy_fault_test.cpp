/* The copy a change is made in on the Windows build (beside Kestrin.ini,
 * written with the platform's functions, on the disk, then moved over the
 * file), failing for real under the real DLL: a copy that cannot be made
 * (a folder stands in its place), with the file there and with the file
 * gone (the whole new file), and a move that cannot be made (another
 * program holds the file without sharing its deletion). Each change is
 * told as not written and never as made, the file stays byte for byte as
 * it was (or absent), memory as it was, and nothing but the planted folder
 * is left beside the file; with the obstacle gone, the change lands. A
 * copy whose write fills the disk is settings_disk_faults.sh's (a tmpfs
 * of its own). */
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "file_hold.h"
#include "trade_fixture.h"

using test::TradeTest;

namespace {

/* Kestrin.ini read and copied, not replaced: shared for reading and
 * writing but not deletion. */
const DWORD AllButDeletion = FILE_SHARE_READ | FILE_SHARE_WRITE;

class ChangeCopyFault : public TradeTest {
protected:
    std::set<std::string> Beside() const
    {
        std::set<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename() != "Kestrin.ini")
                names.insert(e.path().filename().string());
        return names;
    }
    static size_t CountOf(const std::vector<std::string>& lines, const std::string& part)
    {
        return (size_t)std::count_if(lines.begin(), lines.end(),
                                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    /* The name this process's copy takes beside the file. */
    static std::string CopyName()
    {
        char name[16];
        snprintf(name, sizeof name, "~KS%08lX", (unsigned long)GetCurrentProcessId());
        return name;
    }
    /* A flag flip and a name added, each refused: told as not written,
     * never as made or as the file written again. */
    void ExpectChangesRefused()
    {
        std::vector<std::string> said = Say("/autotrade echo");
        EXPECT_EQ(CountOf(said, "Could not write " + test::ShownIniPath(dir.path())), 1u)
            << ::testing::PrintToString(said);
        EXPECT_EQ(CountOf(said, "is now") + CountOf(said, "wrote it again"), 0u) << ::testing::PrintToString(said);
        said = Say("/autotrade carl");
        EXPECT_EQ(CountOf(said, "Could not write " + test::ShownIniPath(dir.path())), 1u)
            << ::testing::PrintToString(said);
        EXPECT_EQ(CountOf(said, "Adding") + CountOf(said, "wrote it again"), 0u) << ::testing::PrintToString(said);
        EXPECT_EQ(StatusOf("EchoTradeInfo"), test::StatusLine("EchoTradeInfo", false)) << "memory changed";
        EXPECT_EQ(NameCount(), test::NameCountLine(1)) << "the list changed";
    }
    const std::string Players = test::NormalIni({{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}}) +
                                "[Names]\nName0=bob\n";
};

/* A folder in the copy's place: it cannot be removed or written, so no
 * change can be made in a copy; with the file there, and with the file
 * gone since the start (the change then writes memory whole as a new
 * file). The folder is left as it stands (it is not Kestrin's), and once
 * it is gone each change lands. */
TEST_F(ChangeCopyFault, AFolderInTheCopysPlaceRefusesEveryChange)
{
    for (bool fileGone : {false, true}) {
        SCOPED_TRACE(fileGone ? "file gone" : "file there");
        SetIni(Players);
        Start();
        if (fileGone)
            std::filesystem::remove(iniPath());
        std::string before = fileGone ? "" : test::ReadFile(iniPath());
        std::string folder = dir.file(CopyName());
        ASSERT_TRUE(std::filesystem::create_directory(folder));

        ExpectChangesRefused();
        if (fileGone)
            EXPECT_FALSE(test::FileExists(iniPath())) << "a file made";
        else
            EXPECT_EQ(test::ReadFile(iniPath()), before) << "the file changed";
        EXPECT_EQ(Beside(), std::set<std::string>({CopyName()}));

        std::filesystem::remove(folder);
        std::vector<std::string> said = Say("/autotrade echo");
        EXPECT_EQ(CountOf(said, "EchoTradeInfo is now"), 1u) << ::testing::PrintToString(said);
        EXPECT_EQ(CountOf(said, "wrote it again"), fileGone ? 1u : 0u) << ::testing::PrintToString(said);
        EXPECT_NE(Ini().find("EchoTradeInfo=TRUE"), std::string::npos);
        EXPECT_NE(Ini().find("Name0=bob"), std::string::npos);
        EXPECT_EQ(Beside(), std::set<std::string>());
        Unload();
    }
}

/* A copy an earlier run of this process's number left beside the file,
 * plain or read-only, with bytes of its own: it is this process's, so the
 * change replaces it, lands, and leaves nothing beside the file. */
TEST_F(ChangeCopyFault, ACopyLeftBeforeIsReplacedAndTheChangeLands)
{
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "plain");
        SetIni(Players);
        Start();
        std::string left = dir.file(CopyName());
        test::WriteFile(left, "[Settings]\nEchoTradeInfo=FALSE\n[Names]\nName0=left\n");
        if (readOnly) {
            ASSERT_TRUE(SetFileAttributesA(left.c_str(), FILE_ATTRIBUTE_READONLY));
        }

        std::vector<std::string> said = Say("/autotrade echo");
        EXPECT_EQ(CountOf(said, "EchoTradeInfo is now"), 1u) << ::testing::PrintToString(said);
        said = Say("/autotrade carl");
        EXPECT_EQ(CountOf(said, "Adding"), 1u) << ::testing::PrintToString(said);
        EXPECT_NE(Ini().find("EchoTradeInfo=TRUE"), std::string::npos);
        EXPECT_NE(Ini().find("Name0=bob"), std::string::npos);
        EXPECT_EQ(Ini().find("left"), std::string::npos) << "the left copy's bytes taken";
        EXPECT_EQ(Beside(), std::set<std::string>());
        Unload();
    }
}

/* Another program locks the start of the file (as a database or a sync
 * tool may) for longer than a command waits: the file cannot be copied
 * (nor replaced while that program holds it open), so each change is
 * refused and the file stays as it was. Once unlocked, the change lands
 * on the file whole. */
TEST_F(ChangeCopyFault, AFileLockedInPartIsNeverCopiedShort)
{
    SetIni(Players);
    Start();
    std::string before = test::ReadFile(iniPath());
    {
        HANDLE h = CreateFileA(iniPath().c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        OVERLAPPED at = {};
        ASSERT_TRUE(LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 16, 0, &at));
        ExpectChangesRefused();
        UnlockFileEx(h, 0, 16, 0, &at);
        CloseHandle(h);
    }
    EXPECT_EQ(test::ReadFile(iniPath()), before) << "the file changed";
    EXPECT_EQ(Beside(), std::set<std::string>());
    std::vector<std::string> said = Say("/autotrade carl");
    EXPECT_EQ(CountOf(said, "Adding"), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(Ini().find("Name0=bob"), std::string::npos) << Ini();
    EXPECT_NE(Ini().find("carl"), std::string::npos) << Ini();
    EXPECT_NE(Ini().find("AutoAcceptEveryone=FALSE"), std::string::npos) << Ini();
}

/* Another program holds the file, sharing reading and writing but not
 * its deletion, for longer than a command waits: the change is read and
 * its copy made and written, but the move over the file fails. Nothing is
 * confirmed, the copy goes, and the file is as it was; once the program
 * lets go, the change lands. */
TEST_F(ChangeCopyFault, AMoveOverAHeldFileRefusesTheChangeAndLeavesNoCopy)
{
    SetIni(Players);
    Start();
    std::string before = test::ReadFile(iniPath());
    {
        test::FileHold hold(iniPath(), AllButDeletion);
        ASSERT_TRUE(hold.Held());
        ExpectChangesRefused();
        EXPECT_EQ(test::ReadFile(iniPath()), before) << "the file changed";
        EXPECT_EQ(Beside(), std::set<std::string>());
    }
    std::vector<std::string> said = Say("/autotrade carl");
    EXPECT_EQ(CountOf(said, "Adding"), 1u) << ::testing::PrintToString(said);
    EXPECT_EQ(NameCount(), test::NameCountLine(2));
    EXPECT_NE(Ini().find("Name1=carl"), std::string::npos);
    EXPECT_EQ(Beside(), std::set<std::string>());
}

} /* namespace */
