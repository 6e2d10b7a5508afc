/* What Kestrin's own INI layer does with the file on disk: the parsed file
 * it keeps is dropped at any change a hand or another program makes, and a
 * rewrite keeps what the file is (its permissions, a link, a file that is
 * not a regular one). */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "profile/ini_profile.h"
#include "plugin_fixture.h"

namespace {

class IniDisk : public ::testing::Test {
protected:
    void SetUp() override { IniForget(); }
    void TearDown() override { IniRelease(); }
    std::string Get(const std::string& file, const char* key = "k")
    {
        char buffer[64];
        IniGetString("S", key, "D", buffer, sizeof buffer, file.c_str());
        return buffer;
    }
    /* Writes text in place (the same file) and sets its modification time. */
    static void Rewrite(const std::string& file, const std::string& text, long nanoseconds)
    {
        test::WriteFile(file, text);
        Stamp(file, nanoseconds);
    }
    static void Stamp(const std::string& file, long nanoseconds)
    {
        struct timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
        utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
    static unsigned Mode(const std::string& file)
    {
        struct stat st;
        return lstat(file.c_str(), &st) == 0 ? (unsigned)st.st_mode : 0;
    }

    test::TempDir dir;
    std::string path = dir.file("Kestrin.ini");
};

TEST_F(IniDisk, AChangeOnDiskIsSeenHoweverSmall)
{
    struct Case {
        const char* name;
        void (*change)(const std::string& file);
    } cases[] = {
        {"same size, same second, other nanoseconds",
         [](const std::string& f) { Rewrite(f, "[S]\nk=bbbb\n", 200); }},
        {"same time, other size", [](const std::string& f) { Rewrite(f, "[S]\nk=bbbbbb\n", 100); }},
        {"same size and time, another file renamed over it",
         [](const std::string& f) {
             Rewrite(f + ".new", "[S]\nk=bbbb\n", 100);
             rename((f + ".new").c_str(), f.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniForget();
        Rewrite(path, "[S]\nk=aaaa\n", 100);
        ASSERT_EQ(Get(path), "aaaa");
        c.change(path);
        EXPECT_NE(Get(path), "aaaa");
    }
}

/* The layer keeps the text of its own last write past IniForget, so that
 * a write that finds the same bytes on disk need not check their form
 * again. An editor's save after it, of the same size or not, must still be
 * written as a file this client never wrote: each case is run after a
 * write of this client's (read back, as a change reads it back) and again
 * with nothing kept, and both must give the expected file. */
TEST_F(IniDisk, AFileEditedAfterOurWriteIsWrittenAsOneWeNeverWrote)
{
    static const char Ours[] = "[S]\r\nk=1\r\n[T]\r\nx=ab\r\n";
    static const char Twice[] = "[S]\r\nk=1\r\n[T]\r\nx=ab\r\n[S]\r\nz=9\r\n";
    struct Case {
        const char* name;
        const char* before; /* the file this client then changes (k=2) */
        const char* edited; /* what the editor saves after it; NULL: nothing */
        bool section;       /* the change: [S] written whole (k=5), else k=3 */
        const char* expected;
    } cases[] = {
        {"nothing edited", Ours, NULL, false, "[S]\r\nk=3\r\n[T]\r\nx=ab\r\n"},
        {"same size, a blank at a line's end in a later section", Ours,
         "[S]\r\nk=2\r\n[T]\r\nx=a \r\n", false, "[S]\r\nk=3\r\n[T]\r\nx=a\r\n"},
        {"same size, a blank before the '=' in a later section", Ours,
         "[S]\r\nk=2\r\n[T]\r\n x=b\r\n", false, "[S]\r\nk=3\r\n[T]\r\nx=b\r\n"},
        {"a line added at the end", Ours, "[S]\r\nk=2\r\n[T]\r\nx=ab\r\ny = 1\r\n", false,
         "[S]\r\nk=3\r\n[T]\r\nx=ab\r\ny=1\r\n"},
        {"same size, a later section renamed to the one written whole", Ours,
         "[S]\r\nk=2\r\n[s]\r\nx=ab\r\n", true, "[S]\r\nk=5\r\n[s]\r\n"},
        {"nothing edited, the section written whole", Ours, NULL, true, "[S]\r\nk=5\r\n[T]\r\nx=ab\r\n"},
        {"nothing edited, the section written whole is there twice", Twice, NULL, true,
         "[S]\r\nk=5\r\n[T]\r\nx=ab\r\n[S]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool kept : {true, false}) {
            SCOPED_TRACE(kept ? "after our own write" : "with nothing kept");
            IniRelease();
            test::WriteFile(path, c.before);
            if (kept) {
                IniWriteString("S", "k", "2", path.c_str());
                IniForget();
                ASSERT_EQ(Get(path), "2");
                IniForget();
            }
            std::string written = c.before;
            written.replace(written.find("k=1"), 3, "k=2");
            if (kept) {
                ASSERT_EQ(test::ReadFile(path), written);
            }
            if (c.edited || !kept)
                test::WriteFile(path, c.edited ? c.edited : written);
            IniForget();
            if (c.section)
                IniWriteSection("S", "k=5\0", path.c_str());
            else
                IniWriteString("S", "k", "3", path.c_str());
            EXPECT_EQ(test::ReadFile(path), c.expected);
        }
    }
}

/* What a rewrite serialized from its sections is in the form a parse
 * gives back only when the caller's texts were (a value's trailing blank
 * stays until the file is read again): a later write of an earlier section
 * must still normalize it. */
TEST_F(IniDisk, OurOwnWriteIsTakenAsWrittenOnlyWhereItCopiedTheFile)
{
    test::WriteFile(path, "[A]\r\na=1\r\n[S]\r\nk=1\r\n[T]\r\nx=ab\r\n");
    IniWriteString("S", "k", "2 ", path.c_str());
    ASSERT_EQ(test::ReadFile(path), "[A]\r\na=1\r\n[S]\r\nk=2 \r\n[T]\r\nx=ab\r\n");
    IniForget();
    IniWriteString("A", "a", "3", path.c_str());
    EXPECT_EQ(test::ReadFile(path), "[A]\r\na=3\r\n[S]\r\nk=2\r\n[T]\r\nx=ab\r\n");
}

TEST_F(IniDisk, AFileMadeReadOnlyAfterItWasReadIsNotWritten)
{
    Rewrite(path, "[S]\nk=old\n", 100);
    ASSERT_EQ(Get(path), "old");
    chmod(path.c_str(), 0444);
    Stamp(path, 100);
    IniWriteString("S", "k", "new", path.c_str());
    chmod(path.c_str(), 0644);
    EXPECT_EQ(test::ReadFile(path), "[S]\nk=old\n");
}

TEST_F(IniDisk, TheKeptFileIsThatOfItsOwnPath)
{
    std::string first = dir.file("first.ini"), second = dir.file("second.ini");
    EXPECT_EQ(Get(first), "D");
    IniWriteString("S", "k", "v", second.c_str());
    EXPECT_FALSE(test::FileExists(first));
    EXPECT_EQ(test::Lf(test::ReadFile(second)), "[S]\nk=v\n");
}

TEST_F(IniDisk, ARewriteKeepsThePermissions)
{
    /* 0464: read-only for its owner but writable by its group, which the
     * file's write bits count (as root, who may write it, a change is
     * written); 02644: set-group-id kept, with the rest. */
    for (unsigned mode : {0600u, 0640u, 0604u, 0464u, 02644u}) {
        SCOPED_TRACE(mode);
        if ((mode & 0200) == 0 && geteuid() != 0)
            continue; /* its owner may not write it: nothing is written */
        test::WriteFile(path, "[S]\nk=1\n");
        chmod(path.c_str(), 0644);
        ASSERT_EQ(Get(path), "1");
        /* Set by hand after the file was read: the change of mode alone
         * must be seen. */
        chmod(path.c_str(), mode);
        IniWriteString("S", "k", std::to_string(mode).c_str(), path.c_str());
        EXPECT_EQ(Get(path), std::to_string(mode)) << "written";
        EXPECT_EQ(Mode(path) & 07777, mode);
    }
}

TEST_F(IniDisk, ALinkedFileStaysALinkAndItsTargetIsWritten)
{
    std::filesystem::create_directory(dir.file("elsewhere"));
    std::string target = dir.file("elsewhere/shared.ini");
    test::WriteFile(target, "[S]\nk=1\n");
    std::filesystem::create_symlink(target, path);
    IniWriteString("S", "k", "2", path.c_str());
    EXPECT_TRUE(S_ISLNK(Mode(path)));
    EXPECT_EQ(test::Lf(test::ReadFile(target)), "[S]\nk=2\n");
}

TEST_F(IniDisk, AFileThatIsNotARegularOneIsNotReplaced)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(Get(path), "D");
    IniWriteString("S", "k", "v", path.c_str());
    EXPECT_TRUE(S_ISFIFO(Mode(path)));
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    IniWriteString("S", "k", "v", path.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_TRUE(std::filesystem::is_empty(path));
}

} /* namespace */
