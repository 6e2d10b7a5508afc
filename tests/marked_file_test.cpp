/* A settings file with a UTF-8 mark as the platform reads and writes it,
 * through the built module: natively Kestrin's own INI layer, under Wine
 * the platform's functions, with the same expectations. What is not UTF-8
 * right after the mark is one replacement character like anywhere else;
 * characters beyond ASCII reach the list as their Western bytes or best
 * fits, and names typed in Western bytes are stored as their UTF-8 forms
 * of two and three bytes. */
#include "file_forms.h"
#include "trade_fixture.h"

namespace {

const std::string Mark = "\xef\xbb\xbf";
const std::string Replacement = "\xef\xbf\xbd";

class MarkedFile : public test::TradeTest {
protected:
    std::vector<std::string> Listed()
    {
        std::vector<std::string> lines = List();
        std::vector<std::string> names;
        for (const std::string& line : lines) {
            const std::string head = "\aw-- '\at", tail = "\aw'";
            if (line.compare(0, head.size(), head) == 0 && line.size() >= head.size() + tail.size())
                names.push_back(line.substr(head.size(), line.size() - head.size() - tail.size()));
        }
        return names;
    }
};

/* A byte that is not UTF-8 right after the mark makes the first line
 * begin with a replacement character, so that line is no section header:
 * the flags under it are in no section and the load writes the Settings
 * section anew. The byte is stored back as that character, and the
 * characters after it are the file's own. */
TEST_F(MarkedFile, AnIllFormedByteRightAfterTheMarkIsOneReplacementCharacter)
{
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a lead byte without its continuation", "\xc3"},
        {"a lone continuation", "\x80"},
        {"a three-byte sequence cut short", "\xe2\x82"},
        {"a four-byte sequence cut short", "\xf0\x9f\x98"},
        {"a byte that begins nothing", "\xff"},
        {"too long a form", "\xc0\xaf"},
    };
    const std::string rest = "[Settings]\r\nEchoTradeInfo=FALSE\r\nAutoReject=FALSE\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(iniPath(), Mark + c.bytes + rest);
        Start();
        EXPECT_EQ(Status(), test::StatusLines()) << "no flag read from under the first line";
        std::string file = test::ReadFile(iniPath());
        std::string replaced = c.bytes == "\xc0\xaf" ? Replacement + Replacement : Replacement;
        EXPECT_EQ(file.substr(0, Mark.size() + replaced.size() + rest.size()), Mark + replaced + rest);
        Type("/autotrade reload");
        EXPECT_EQ(Status(), test::StatusLines());
        Unload();
        sim::Reset(dir.path());
    }
}

/* Names beyond ASCII in a marked file, as the list shows them: the
 * Western code page's own characters of two and three bytes as its
 * bytes, letters beyond the page as their best fits, the fullwidth forms
 * as ASCII, the rest as '?'. */
TEST_F(MarkedFile, NamesReadThroughTheWesternCodePage)
{
    struct Case {
        const char* what;
        std::string stored, listed;
    } cases[] = {
        {"Latin-1 in two bytes", "Bj\xc3\xb6rn \xc3\x89lodie \xc3\xbf", "bj\xf6rn \xc9lodie \xff"},
        {"the page's own in three bytes",
         "\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0\xe2\x80\xb9\xe2\x80\x98"
         "\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\xa2\xe2\x80\x93\xe2\x80\x94\xe2\x84\xa2\xe2\x80\xba",
         "\x80\x82\x84\x85\x86\x87\x89\x8b\x91\x92\x93\x94\x95\x96\x97\x99\x9b"},
        {"the page's own in two bytes", "\xc6\x92\xcb\x86\xc5\xa0\xc5\x92\xc5\xbd\xcb\x9c\xc5\xa1\xc5\x93\xc5\xbe\xc5\xb8",
         "\x83\x88\x8a\x8c\x8e\x98\x9a\x9c\x9e\x9f"},
        {"Latin letters beyond the page",
         "\xc4\x80\xc4\x8d\xc4\x90\xc4\x9f\xc4\xb1\xc5\x81\xc5\x84\xc5\x91\xc5\x99\xc5\xa5\xc5\xaf\xc5\xb5\xc5\xb7\xc5\xbc",
         "ac\xd0gilnortuwyz"},
        {"Greek and other fits", "\xce\xb2\xce\xbc\xcf\x80\xce\xa3\xcd\xbe", "\xdf\xb5ps;"},
        {"spaces, dashes and marks", "a\xe2\x80\x80" "b\xe2\x80\x90" "c\xe2\x80\x91" "d\xe3\x80\x80" "e\xe2\x80\xb2",
         "a b-c-d e'"},
        {"fullwidth forms, first and last", "\xef\xbc\x81\xef\xbc\xa1\xef\xbd\x9e\xef\xbd\x9f", "!a~?"},
        {"no fit", "\xe4\xb8\xad\xe2\x98\x83\xef\xbf\xbd", "???"},
    };
    std::string names;
    std::vector<std::string> listed;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        names += "Name" + std::to_string(i) + "=" + cases[i].stored + "\r\n";
        listed.push_back(cases[i].listed);
    }
    test::WriteFile(iniPath(), Mark + "[Settings]\r\nEchoTradeInfo=FALSE\r\n[Names]\r\n" + names);
    Start();
    std::vector<std::string> shown = Listed();
    ASSERT_EQ(shown.size(), listed.size());
    for (size_t i = 0; i < listed.size(); i++)
        EXPECT_EQ(shown[i], listed[i]) << cases[i].what;
}

/* A name typed in Western bytes is stored in a marked file in UTF-8:
 * Latin-1 in two bytes, the page's characters of 0x80 to 0x9F in three
 * (two for the few below U+0800), its unassigned bytes as the controls of
 * their own values; and it lists as typed, lower-cased. */
TEST_F(MarkedFile, NamesTypedInWesternBytesAreStoredInUtf8)
{
    test::WriteFile(iniPath(), Mark + "[Settings]\r\nEchoTradeInfo=FALSE\r\n");
    Start();
    const std::string typed = "J\xfcrgen\x80\x85\x99\x83\x9f\x81\x8d";
    Type("/autotrade " + typed);
    std::string file = test::ReadFile(iniPath());
    const std::string stored = "J\xc3\xbcrgen\xe2\x82\xac\xe2\x80\xa6\xe2\x84\xa2\xc6\x92\xc5\xb8\xc2\x81\xc2\x8d";
    EXPECT_NE(file.find("[Names]\r\nName0=" + stored + "\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.compare(0, Mark.size(), Mark), 0);
    EXPECT_EQ(Listed(), std::vector<std::string>({"j\xfcrgen\x80\x85\x99\x83\x9f\x81\x8d"}));
}

/* What no call touches in a Unicode file stays as it was through the
 * load's rewrite: characters of every length of their UTF-8 form (one,
 * two and three bytes, both ends of each), in a UTF-8 file and in UTF-16
 * of both byte orders. */
TEST_F(MarkedFile, ARewriteKeepsEveryCharacterItDoesNotTouch)
{
    const std::u16string comment = u"; a\u007f \u0080\u07ff \u0800\u0915\u0fff \u1000\u20ac\uffee";
    auto utf16 = [](const std::u16string& units, bool little) {
        std::string bytes = little ? "\xff\xfe" : "\xfe\xff";
        for (char16_t u : units) {
            char low = (char)(u & 0xFF), high = (char)(u >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    const std::string utf8Comment = "; a\x7f \xc2\x80\xdf\xbf \xe0\xa0\x80\xe0\xa4\x95\xe0\xbf\xbf \xe1\x80\x80\xe2\x82\xac\xef\xbf\xae";
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"UTF-8", Mark + utf8Comment + "\r\n[Settings]\r\nEchoTradeInfo=true\r\n",
         Mark + utf8Comment + "\r\n[Settings]\r\nEchoTradeInfo=TRUE\r\n"},
        {"UTF-16LE", utf16(comment + u"\r\n[Settings]\r\nEchoTradeInfo=true\r\n", true),
         utf16(comment + u"\r\n[Settings]\r\nEchoTradeInfo=TRUE\r\n", true)},
        {"UTF-16BE", utf16(comment + u"\r\n[Settings]\r\nEchoTradeInfo=true\r\n", false),
         utf16(comment + u"\r\n[Settings]\r\nEchoTradeInfo=TRUE\r\n", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(iniPath(), c.before);
        Start();
        std::string file = test::ReadFile(iniPath());
        EXPECT_EQ(file.substr(0, c.after.size()), c.after);
        Unload();
        sim::Reset(dir.path());
    }
}

/* A file whose first rewrite makes an earlier line the first section of a
 * name: a blank before the mark (the rewrite drops the blank, so the file
 * turns Unicode and the mark's line is a section line), or a section
 * name with a blank before a NUL byte (written back without the NUL, it
 * matches). The load reads the later section, the only one of the name
 * until then; what it read stays what the file means, for the load's own
 * later writes and for every load after it, and the earlier section's
 * own values (AutoDelay=40, every flag on) do not take over. A second
 * start finds the file in normal form and leaves it as it is. */
TEST_F(MarkedFile, AWriteBackThatMakesAnEarlierLineTheSectionKeepsWhatTheLoadRead)
{
    const std::string earlier = "AutoDelay=40\r\nAutoAcceptEveryone=TRUE\r\nAutoReject=TRUE\r\n";
    const std::string later = "[Settings]\r\nAutoAcceptEveryone=FALSE\r\nAutoReject=FALSE\r\n";
    const std::string names = "[Names]\r\nName0=Bob\r\nName1=carl\r\n";
    struct Case {
        const char* what;
        std::string text;
        int names;
    } cases[] = {
        {"a blank before the mark of the Settings line", " " + Mark + "[Settings]\r\n" + earlier + names + later, 2},
        {"a blank before the mark of the Names line", " " + Mark + "[Names]\r\nName0=dan\r\n" + later + names, 2},
        {"a Settings name with a blank before a NUL byte", Bytes("[Settings \0]\r\n") + earlier + later + names, 2},
    };
    const std::vector<std::string> read = test::StatusLines({{"AutoAcceptEveryone", false}, {"AutoReject", false}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(iniPath(), c.text);
        Start();
        std::vector<std::string> expected = read;
        expected.back() = test::NameCountLine(c.names);
        EXPECT_EQ(Status(), expected) << "what the load read";
        EXPECT_EQ(Listed(), (std::vector<std::string>{"bob", "carl"}));
        std::string written = test::ReadFile(iniPath());
        Unload();
        sim::Reset(dir.path());
        Start();
        EXPECT_EQ(Status(), expected) << "what the file means after the load";
        EXPECT_EQ(Listed(), (std::vector<std::string>{"bob", "carl"}));
        EXPECT_EQ(test::ReadFile(iniPath()), written) << "in normal form: nothing more to write";
        Unload();
        sim::Reset(dir.path());
    }
}

} /* namespace */
