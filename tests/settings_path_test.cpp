/* A settings directory that gives no usable settings path: every read takes
 * its default and no file anywhere is looked at, read or written, not even
 * one in the working folder. These tests link the plug-in's library, to
 * count the INI layer's own file work. */
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>

#include "library_command.h"
#include "profile/ini_profile.h"
#include "plugin/lifecycle.h"
#include "identity/plugin_identity.h"
#include "plugin_fixture.h"

namespace {

TEST(SettingsPath, WithoutAUsablePathNoFileIsTouched)
{
    test::TempDir work;
    std::string overlong = work.path() + "/" + std::string(250, 'd');
    struct Case {
        const char* name;
        std::string directory;
    } cases[] = {
        {"unterminated", std::string(300, 'a')},
        {"composed name too long", overlong},
    };
    std::filesystem::path before = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::current_path(work.path());
        sim::Reset(c.directory);
        IniForget();
        IniCounters counted = IniStats;
        PluginAttach();
        PluginInitialize();
        for (const char* line : {"bob", "report", "delay 20", "remove bob", "off", "reload", "list"})
            test::TypeIntoLibrary(line);
        sim::ClearEvents();
        test::TypeIntoLibrary("");
        /* The status block: the chat lines after the banner and the
         * first separator. */
        std::vector<std::string> chat = sim::Texts(sim::EventKind::Chat);
        test::FlagValues off;
        for (const test::ExpectedFlag& f : test::ExpectedFlags())
            off[f.key] = false;
        const std::vector<std::string> startState = test::StatusLines(off);
        ASSERT_GE(chat.size(), startState.size() + 2);
        EXPECT_EQ(std::vector<std::string>(chat.begin() + 2, chat.begin() + 2 + (std::ptrdiff_t)startState.size()),
                  startState)
            << "the start-up state stands (every option off), never the defaults";
        PluginShutdown();
        PluginDetach();
        std::filesystem::current_path(before);
        EXPECT_EQ(IniStats.looks, counted.looks);
        EXPECT_EQ(IniStats.parses, counted.parses);
        EXPECT_EQ(IniStats.rewrites, counted.rewrites);
        EXPECT_TRUE(std::filesystem::is_empty(work.path())) << "nothing in the working folder";
    }
}

/* The host's settings folder comes in an array of 260 bytes that need not
 * hold a terminator: nothing past its end is read. Here the array ends
 * where a page that may not be read begins, so a read past it stops the
 * test in every build, not only under the address sanitizer. */
TEST(SettingsPath, TheHostsArrayIsNotReadPastItsEnd)
{
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    char* pages = (char*)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    char* array = pages + page - 260;
    struct Case {
        const char* what;
        std::string directory; /* what the array holds, cut to 260 bytes */
        const char* path;
    } cases[] = {
        {"a short folder", std::string("/game") + '\0', "/game/Kestrin.ini"},
        {"unterminated", std::string(260, 'a'), ""},
        {"terminated in its last byte", std::string(259, 'a') + '\0', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memset(array, 'x', 260);
        memcpy(array, c.directory.data(), std::min<size_t>(260, c.directory.size()));
        ComposeSettingsPath(array, 260);
        EXPECT_STREQ(SettingsFilePath, c.path);
    }
    munmap(pages, 2 * page);
}

} /* namespace */
