/* Kestrin's own INI layer on its own: the results the platform's
 * private-profile functions give (the Windows leg compares the two
 * directly), and what it keeps between calls. */
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "profile/ini_profile.h"
#include "file_forms.h"
#include "plugin_fixture.h"

namespace {

class IniProfile : public ::testing::Test {
protected:
    void SetUp() override { IniForget(); }
    void TearDown() override { IniRelease(); }
    std::string Get(const char* section, const char* key, const char* def = "D")
    {
        char buffer[64];
        IniGetString(section, key, def, buffer, sizeof buffer, path.c_str());
        return buffer;
    }
    void Set(const char* section, const char* key, const char* value)
    {
        IniWriteString(section, key, value, path.c_str());
    }
    void Hand(const std::string& lf)
    {
        std::string crlf;
        for (char c : lf)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        test::WriteFile(path, crlf);
    }
    std::string File() { return test::Lf(test::ReadFile(path)); }

    test::TempDir dir;
    std::string path = dir.file("Kestrin.ini");
};

TEST_F(IniProfile, ReadsAsThePlatformDoes)
{
    Hand("; comment\n\n  [ Settings ]  \n a = 1 \nnoeq\nq=\"quoted\"\ns='single'\nhalf=\"open\nempty=\nlone=\"\nlone1='\n"
         "[settings]\nz=2\n[Names]\nName0=Bob\nname0=dup\nzed=z\n[zone]\nZ=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* value;
    } cases[] = {
        {"SETTINGS", "A", "D", "1"},          {" Settings ", " a ", "D", "1"},
        {"Settings", "q", "D", "quoted"},     {"Settings", "s", "D", "single"},
        {"Settings", "half", "D", "\"open"},  {"Settings", "noeq", "D", "D"},
        {"Settings", "empty", "D", ""},       {"Settings", "z", "D", "D"},
        {"Names", "NAME0", "D", "Bob"},       {"Names", "Name1", "dflt  ", "dflt"},
        {"Names", "Name1", "'quoted'", "quoted"}, {"Absent", "k", nullptr, ""},
        {"Names", "ZED", "D", "z"},           {"ZONE", "z", "D", "1"},
        {"Settings", "lone", "D", "\""},      {"Settings", "lone1", "D", "'"}, /* one quote is no pair */
        {"Names", "Name1", "   ", ""},        /* a default of blanks only */
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(Get(c.section, c.key, c.def), c.value);
    }
    EXPECT_EQ(Get("Settings", "a", "D").size(), 1u);
    /* Cuts as the platform makes them: it cuts before it drops the closing
     * quote, so a quoted text that just fills the buffer loses one more. */
    struct Cut {
        const char* key;
        size_t size;
        const char* value;
    } cuts[] = {
        {"Name0", 3, "Bo"}, {"Name0", 4, "Bob"}, {"q", 8, "quoted"}, {"q", 7, "quote"}, {"q", 4, "quo"},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(std::string(c.key) + " into " + std::to_string(c.size));
        char buffer[16];
        IniGetString(c.key[0] == 'q' ? "Settings" : "Names", c.key, "", buffer, c.size, path.c_str());
        EXPECT_STREQ(buffer, c.value);
    }
}

TEST_F(IniProfile, WritesInPlaceAppendsAndKeepsTheRest)
{
    Hand("; kept\n[Settings]\nA = 1\nB=2\n[Names]\nName0=x\n");
    Set("settings", "a", "  new  ");
    EXPECT_EQ(File(), "; kept\n[Settings]\nA=new  \nB=2\n[Names]\nName0=x\n") << "replaced in place";
    EXPECT_EQ(Get("Settings", "A"), "new");
    Set("Settings", "C", "3");
    Set("Fresh", "k", "v");
    EXPECT_EQ(File(), "; kept\n[Settings]\nA=new\nB=2\nC=3\n[Names]\nName0=x\n[Fresh]\nk=v\n")
        << "appended to its section, a new section at the end; trailing blanks go once the file is read again";
    EXPECT_EQ(test::ReadFile(path).find("\r\n"), 6u) << "CRLF line ends";
}

/* A write rewrites the whole file, what lies after the section it
 * changes as well: each later line as a parse leaves it, written back
 * with CRLF. A text already in that form is written as it stands; one
 * byte of any other form anywhere after the changed section changes how
 * all of it is written. */
TEST_F(IniProfile, EveryLaterLineIsWrittenAsAParseLeavesIt)
{
    struct Case {
        const char* name;
        std::string later; /* the lines of [Later], raw */
        std::string written; /* as the rewrite writes them */
    } cases[] = {
        {"written form", "k=v\r\nnoeq\r\n;c\r\n=v\r\nk=\r\n[x]y]\r\n", "k=v\r\nnoeq\r\n;c\r\n=v\r\nk=\r\n[x]y]\r\n"},
        {"blank before =", "k =v\r\n", "k=v\r\n"},
        {"blank after =", "k= v\r\n", "k=v\r\n"},
        {"tab after =", "k=\tv\r\n", "k=v\r\n"},
        {"blank at start", " k=v\r\n", "k=v\r\n"},
        {"blank at end", "k=v \r\n", "k=v\r\n"},
        {"a later = keeps its blanks", "k=a = b\r\n", "k=a = b\r\n"},
        {"LF only", "k=v\nj=w\n", "k=v\r\nj=w\r\n"},
        {"CR only", "k=v\rj=w\r", "k=v\r\nj=w\r\n"},
        {"lone CR in a line", "k=v\rw\r\n", "k=v\r\nw\r\n"},
        {"empty line", "k=v\r\n\r\nj=w\r\n", "k=v\r\nj=w\r\n"},
        {"NUL in a value", std::string("k=v\0w\r\n", 7), "k=v\r\n"},
        {"section with text after it", "[Sub] tail\r\nk=v\r\n", "[Sub]\r\nk=v\r\n"},
        {"section name blank inside", "[ Sub ]\r\nk=v\r\n", "[Sub]\r\nk=v\r\n"},
        {"unnamed section", "[]\r\nk=v\r\n", "k=v\r\n"},
        {"bracket without close", "[k=v\r\n", "[k=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string head = "[First]\r\na=1\r\n[Later]\r\n";
        test::WriteFile(path, head + c.later + "[Last]\r\nz=9\r\n");
        IniForget();
        Set("First", "a", "2");
        EXPECT_EQ(test::ReadFile(path), "[First]\r\na=2\r\n[Later]\r\n" + c.written + "[Last]\r\nz=9\r\n");
        /* The same through a section write, and after the file's first
         * line, before any section. */
        test::WriteFile(path, ";top\r\n" + head + c.later + "[Last]\r\nz=9\r\n");
        IniForget();
        static const char list[] = "a=3\0";
        IniWriteSection("First", list, path.c_str());
        EXPECT_EQ(test::ReadFile(path), ";top\r\n[First]\r\na=3\r\n[Later]\r\n" + c.written + "[Last]\r\nz=9\r\n");
    }
    /* The file's last line ended by nothing. */
    test::WriteFile(path, "[First]\r\na=1\r\n[Later]\r\nk=v");
    IniForget();
    Set("First", "a", "2");
    EXPECT_EQ(test::ReadFile(path), "[First]\r\na=2\r\n[Later]\r\nk=v\r\n");
    /* A later section of the name a section write empties is emptied
     * too, however far down, and a key write changes only the first. */
    test::WriteFile(path, "[First]\r\na=1\r\n[Later]\r\nk=v\r\n[first]\r\nb=2\r\n");
    IniForget();
    static const char list[] = "a=3\0";
    IniWriteSection("First", list, path.c_str());
    EXPECT_EQ(test::ReadFile(path), "[First]\r\na=3\r\n[Later]\r\nk=v\r\n[first]\r\n");
    Set("FIRST", "b", "4");
    EXPECT_EQ(test::ReadFile(path), "[First]\r\na=3\r\nb=4\r\n[Later]\r\nk=v\r\n[first]\r\n");
    /* And one right after it, whose keys come after the section read. */
    test::WriteFile(path, "[First]\r\na=1\r\n[first]\r\nb=2\r\n[Later]\r\nk=v\r\n");
    IniForget();
    IniWriteSection("First", list, path.c_str());
    EXPECT_EQ(test::ReadFile(path), "[First]\r\na=3\r\n[first]\r\n[Later]\r\nk=v\r\n");
    Set("FIRST", "b", "4");
    /* What a parse of the written file gives is what is read next. */
    EXPECT_EQ(Get("Later", "k"), "v");
    EXPECT_EQ(Get("first", "b"), "4");
}

TEST_F(IniProfile, SectionWritesReplaceEveryKeyOfTheName)
{
    Hand("[Names]\nName0=a\nFriend=b\n[Other]\nk=v\n[names]\nName5=c\n");
    static const char list[] = "Name0=x\0Name1=y\0";
    IniWriteSection("Names", list, path.c_str());
    EXPECT_EQ(File(), "[Names]\nName0=x\nName1=y\n[Other]\nk=v\n[names]\n");
    static const char empty[2] = {0, 0};
    IniWriteSection("Names", empty, path.c_str());
    IniWriteSection("Absent", empty, path.c_str());
    EXPECT_EQ(File(), "[Names]\n[Other]\nk=v\n[names]\n");
    /* Emptying what is empty already changes nothing: the file is not
     * touched. */
    struct stat st0, st1;
    ASSERT_EQ(stat(path.c_str(), &st0), 0);
    IniWriteSection("Names", empty, path.c_str());
    ASSERT_EQ(stat(path.c_str(), &st1), 0);
    EXPECT_EQ(st0.st_ino, st1.st_ino);
    EXPECT_EQ(File(), "[Names]\n[Other]\nk=v\n[names]\n");
}

TEST_F(IniProfile, KeepsTheParsedFileOnlyWhileTheDiskIsUnchanged)
{
    Set("S", "k", "v");
    IniCounters before = IniStats;
    EXPECT_EQ(Get("S", "k"), "v");
    EXPECT_EQ(Get("S", "k"), "v");
    EXPECT_EQ(IniStats.parses, before.parses) << "what was written is not read back";

    struct stat st0;
    stat(path.c_str(), &st0);
    Set("S", "k", "v");
    struct stat st1;
    stat(path.c_str(), &st1);
    EXPECT_EQ(st0.st_ino, st1.st_ino) << "an unchanged value does not touch the file";
    EXPECT_EQ(IniStats.rewrites, before.rewrites);

    Hand("[S]\nk=edited by hand\n");
    EXPECT_EQ(Get("S", "k", "D"), "edited by hand");
    EXPECT_EQ(IniStats.parses, before.parses + 1);
}

/* A section read gives what the platform's does, as the Windows leg shows
 * against it: "key=value" entries, "key" for a line without '=', comments
 * left out, the section name compared whole. */
TEST_F(IniProfile, ListsASectionAsThePlatformDoes)
{
    /* A line that starts with a NUL byte and has no '=' names no key:
     * it is left out, and does not end the list early. */
    Hand(std::string("[S]\n;c=1\n#h=2\n") + '\0' + "hidden\nnoeq\n  k = v  \nq=\"quoted\"\n[ S ]\nother=1\n[s]\nlater=1\n[T]\n");
    auto list = [&](const char* section, size_t size) {
        std::vector<char> buffer(size, 'x');
        size_t n = IniGetSection(section, buffer.data(), size, path.c_str());
        return std::make_pair(std::string(buffer.data(), std::min(n + 2, size)), n);
    };
    struct Case {
        const char* section;
        size_t size;
        std::string text; /* with both final NULs */
        size_t length;
    } cases[] = {
        {"S", 64, std::string("#h=2\0noeq\0k=v\0q=\"quoted\"\0\0", 27), 25},
        {"s", 64, std::string("#h=2\0noeq\0k=v\0q=\"quoted\"\0\0", 27), 25},
        {" S ", 64, std::string("\0\0", 2), 0}, /* names compared whole: no section is " S " */
        {"Absent", 64, std::string("\0\0", 2), 0},
        {"S", 12, std::string("#h=2\0noeq\0\0\0", 12), 10},                    /* cut: size-2 */
        {"S", 24, std::string("#h=2\0noeq\0k=v\0q=\"quote\0\0", 24), 22},    /* cut inside a value */
        {"S", 26, std::string("#h=2\0noeq\0k=v\0q=\"quoted\"\0\0", 26), 24}, /* fits exactly, reads as cut */
        {"S", 27, std::string("#h=2\0noeq\0k=v\0q=\"quoted\"\0\0", 27), 25}, /* one spare byte, still */
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " into " + std::to_string(c.size));
        auto got = list(c.section, c.size);
        EXPECT_EQ(got.second, c.length);
        EXPECT_EQ(got.first, c.text);
    }
    EXPECT_EQ(list("T", 64).first, std::string("\0\0", 2)) << "a section without keys";
}

/* The kept read sees the copy the last look confirmed, with no look of
 * its own; it looks when nothing of the file is kept. */
TEST_F(IniProfile, AKeptSectionReadDoesNotLookAgain)
{
    Hand("[S]\nk=v\n[T]\nt=1\n");
    char buffer[64];
    IniCounters before = IniStats;
    IniGetSection("S", buffer, sizeof buffer, path.c_str());
    EXPECT_EQ(IniGetKeptSection("T", buffer, sizeof buffer, path.c_str()), 4u);
    EXPECT_STREQ(buffer, "t=1");
    EXPECT_EQ(IniStats.looks, before.looks + 1);
    Set("T", "t", "2");
    EXPECT_EQ(IniGetKeptSection("T", buffer, sizeof buffer, path.c_str()), 4u);
    EXPECT_STREQ(buffer, "t=2") << "the copy its own write left";
    IniForget();
    before = IniStats;
    IniGetKeptSection("T", buffer, sizeof buffer, path.c_str());
    EXPECT_STREQ(buffer, "t=2");
    EXPECT_EQ(IniStats.looks, before.looks + 1);
}

/* A marked file's text as the platform's 8-bit functions hand it over,
 * through the Western code page (the Windows leg compares every character
 * with them): the page's own characters as its bytes, others as their best
 * fit or '?', and what is not UTF-8 in a UTF-8 file as one '?' a part,
 * which a rewrite then stores as the replacement character. */
TEST_F(IniProfile, MarkedFilesReadThroughTheWesternCodePage)
{
    const std::string bom = "\xef\xbb\xbf", fffd = "\xef\xbf\xbd";
    struct Case {
        const char* what;
        std::string stored, read, rewritten;
    } cases[] = {
        {"accents", "Bj\xc3\xb6rn \xc3\x89lodie", "Bj\xf6rn \xc9lodie", ""},
        {"the page's own beyond Latin-1", "\xe2\x82\xac\xe2\x80\x99\xc5\xb8\xc6\x92", "\x80\x92\x9f\x83", ""},
        {"controls of the page's unassigned bytes", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d", "\x81\x8d\x8f\x90\x9d", ""},
        {"other controls", "\xc2\x80\xc2\x9f", "??", ""},
        {"best fits", "\xc5\x81\xc4\x8d\xc5\x91\xef\xbc\xa1\xef\xbd\x9e\xe3\x80\x80x\xe2\x80\x93", "LcoA~ x\x96", ""},
        {"no fit", "\xe4\xb8\xad\xef\xbf\xbd\xef\xbf\xbf", "???", ""},
        {"beyond 16 bits, two halves", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", "????", ""},
        {"a byte that begins nothing", "a\xff\xfe" "b\xc1\xbf", "a??b??", "a" + fffd + fffd + "b" + fffd + fffd},
        {"a sequence cut short", "a\xe2\x82" "b\xf0\x9f\x98" "c\xc3", "a?b?c?", "a" + fffd + "b" + fffd + "c" + fffd},
        {"too long a form", "a\xe0\x80\xaf" "b\xf0\x8f" "c\xf0\x80\x80\x80", "a??b?c???",
         "a" + fffd + fffd + "b" + fffd + "c" + fffd + fffd + fffd},
        {"a surrogate", "a\xed\xa0\x80" "b\xed\x9f\xbf", "a??b?", "a" + fffd + fffd + "b\xed\x9f\xbf"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80" "b\xf5\x80", "???b??", fffd + fffd + fffd + "b" + fffd + fffd},
        {"lone continuations", "\x80\xbf" "b\xe1\x80\x80\x80", "??b??", fffd + fffd + "b\xe1\x80\x80" + fffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(path, bom + "[S]\r\nk=" + c.stored + "\r\nj=1\r\n");
        EXPECT_EQ(Get("S", "k"), c.read);
        Set("S", "j", "2");
        std::string kept = c.rewritten.empty() ? c.stored : c.rewritten;
        EXPECT_EQ(test::ReadFile(path), bom + "[S]\r\nk=" + kept + "\r\nj=2\r\n");
        EXPECT_EQ(Get("S", "k"), c.read) << "the rewritten file reads the same";
    }
}

/* UTF-16 keeps every unit through a rewrite, pairs and lone surrogates
 * alike; an odd last byte is taken with a zero byte beyond it. */
TEST_F(IniProfile, Utf16FilesKeepEveryUnit)
{
    std::u16string units = std::u16string(u"[S]\r\nk=a\U0001F600") + (char16_t)0xD800 + u"z\u00e9" +
                           (char16_t)0xDFFF + u"\r\n";
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        test::WriteFile(path, Utf16Units(units + u"j=1\r\n", little));
        EXPECT_EQ(Get("S", "k"), "a???z\xe9?");
        Set("S", "j", "\xe8");
        EXPECT_EQ(test::ReadFile(path), Utf16Units(units + u"j=\u00e8\r\n", little));
        test::WriteFile(path, Utf16Units(u"[S]\r\nk=v", little) + "A");
        EXPECT_EQ(Get("S", "k"), little ? "vA" : "v?");
        Set("S", "j", "1");
        EXPECT_EQ(test::ReadFile(path),
                  Utf16Units(std::u16string(u"[S]\r\nk=v") + (char16_t)(little ? 0x41 : 0x4100) + u"\r\nj=1\r\n", little));
    }
}

/* Names, values and key lists written into a marked file are stored in its
 * form and read back as they were given; section and key names match
 * without regard to ASCII case only, as on the platform. */
TEST_F(IniProfile, WritesIntoMarkedFilesInTheirForm)
{
    std::string every;
    for (int b = 0x80; b <= 0xff; b++)
        every += (char)b;
    test::WriteFile(path, "\xef\xbb\xbf[S]\r\n");
    Set("S", "k", "\x80\x81\x9f\xa0\xff");
    Set("\xc9t\xe9", "cl\xe9", "\xe0");
    EXPECT_EQ(test::ReadFile(path), "\xef\xbb\xbf[S]\r\nk=\xe2\x82\xac\xc2\x81\xc5\xb8\xc2\xa0\xc3\xbf\r\n"
                                    "[\xc3\x89t\xc3\xa9]\r\ncl\xc3\xa9=\xc3\xa0\r\n");
    Set("S", "every", every.c_str());
    char buffer[256];
    IniGetString("S", "every", "", buffer, sizeof buffer, path.c_str());
    EXPECT_EQ(std::string(buffer), every) << "each byte stands for a character of its own";
    EXPECT_EQ(Get("\xc9t\xe9", "CL\xe9"), "\xe0");
    EXPECT_EQ(Get("\xe9t\xe9", "cl\xe9"), "D") << "\xc9 is not \xe9 for the platform either";

    static const char list[] = "Name0=J\xfcrgen\0\xc9=\xe9\0";
    IniWriteSection("Names", list, path.c_str());
    char section[64];
    size_t n = IniGetSection("Names", section, sizeof section, path.c_str());
    EXPECT_EQ(std::string(section, n), std::string("Name0=J\xfcrgen\0\xc9=\xe9\0", 17));
    EXPECT_NE(test::ReadFile(path).find("[Names]\r\nName0=J\xc3\xbcrgen\r\n\xc3\x89=\xc3\xa9\r\n"), std::string::npos);

    test::WriteFile(path, Utf16("[S]\r\n", false));
    Set("S", "k", "\x80");
    EXPECT_EQ(test::ReadFile(path), Utf16Units(u"[S]\r\nk=\u20ac\r\n", false));
}

/* A plain file whose rewrite begins with a mark (a blank before it is not
 * kept) is Unicode from then on: what this layer keeps after the write is
 * what a fresh read of the file gives. */
TEST_F(IniProfile, ARewriteThatBeginsWithAMarkIsReadAsUnicode)
{
    test::WriteFile(path, " \xef\xbb\xbf[S]\r\n; caf\xc3\xa9\r\nk=1\r\n");
    EXPECT_EQ(Get("S", "k"), "D") << "8-bit text: the line is no section";
    Set("S", "j", "x");
    EXPECT_EQ(test::ReadFile(path), "\xef\xbb\xbf[S]\r\n; caf\xc3\xa9\r\nk=1\r\n[S]\r\nj=x\r\n");
    std::string kept = Get("S", "k") + Get("S", "j");
    IniForget();
    EXPECT_EQ(Get("S", "k") + Get("S", "j"), kept);
    EXPECT_EQ(kept, "1D");
}

TEST_F(IniProfile, MissingFileAndFolder)
{
    EXPECT_EQ(Get("S", "k"), "D");
    EXPECT_FALSE(test::FileExists(path));
    Set("S", "k", "v");
    EXPECT_EQ(File(), "[S]\nk=v\n");
    std::string nowhere = dir.file("missing/Kestrin.ini");
    IniWriteString("S", "k", "v", nowhere.c_str());
    EXPECT_FALSE(test::FileExists(dir.file("missing")));
    char buffer[8];
    IniGetString("S", "k", "D", buffer, sizeof buffer, nowhere.c_str());
    EXPECT_STREQ(buffer, "D");
}

} /* namespace */

#if !defined(_WIN32)
#  include <unistd.h>

namespace {

/* A link planted where a rewrite puts its temporary file is never followed:
 * the temporary file is created exclusively, under a name of its own. The
 * links cover the old fixed name and the first names this process would
 * use (each test runs in a process of its own under CTest), which are
 * passed over. */
TEST_F(IniProfile, ALinkPlantedAtATemporaryNameIsNotFollowed)
{
    Set("S", "k", "v");
    std::string victim = dir.file("victim.txt");
    test::WriteFile(victim, "precious");
    std::vector<std::string> planted = {path + ".kestrin-new"};
    char tail[64];
    for (unsigned long n = 1; n <= 50; n++) {
        snprintf(tail, sizeof tail, ".kestrin-%lx-%lx", (unsigned long)getpid(), n);
        planted.push_back(path + tail);
    }
    for (const std::string& link : planted)
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    Set("S", "k", "changed");
    Set("S", "k2", "more");
    EXPECT_EQ(test::ReadFile(victim), "precious");
    EXPECT_EQ(File(), "[S]\nk=changed\nk2=more\n");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    for (const std::string& link : planted)
        unlink(link.c_str());
}

} /* namespace */
#endif
