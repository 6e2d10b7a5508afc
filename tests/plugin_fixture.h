/*
 * A fixture that loads the built Kestrin module into the simulated host
 * with a fresh settings directory of its own, as the game's host would.
 */
#ifndef KESTRIN_TESTS_PLUGIN_FIXTURE_H
#define KESTRIN_TESTS_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_options.h"
#include "plugin_module.h"
#include "sim_host.h"

namespace test {

/* A temporary directory, removed with everything in it. */
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
/* Dates the file's modification time an hour back from its own: a file
 * saved a while ago, and still with a time of its own. */
void DateBack(const std::string& path);
bool FileExists(const std::string& path);
/* Everything in folder but Kestrin.ini: what a change left beside it. */
std::vector<std::string> BesideIni(const std::string& folder);
/* The text with CRLF line ends turned into LF, for readable expectations. */
std::string Lf(const std::string& text);

/* Makes a file impossible to write while it lives. POSIX: no write bit,
 * which Kestrin's own layer honours even for root. Windows: a handle that
 * shares reading only, so every writer fails as on a locked file (the
 * read-only attribute alone does not stop root under Wine). */
class WriteBlocker {
public:
    explicit WriteBlocker(const std::string& path);
    ~WriteBlocker();

private:
    std::string path_;
#if defined(_WIN32)
    void* handle_ = nullptr;
#endif
};

/* The settings file of folder as Kestrin names it in chat lines: with the
 * separator the player's system writes. */
inline std::string ShownIniPath(const std::string& folder)
{
#if defined(_WIN32)
    return folder + "\\Kestrin.ini";
#else
    return folder + "/Kestrin.ini";
#endif
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Loads the module (attach runs); the settings directory is set first. */
    void Load();
    /* Loads and calls InitializePlugin. */
    void Start();
    void Unload();

    /* One game frame: the clock moves 50 ms, then OnPulse. */
    void Frame();
    void Frames(int n);
    void Type(const std::string& line);

    std::string Ini() const { return Lf(ReadFile(iniPath())); }
    void SetIni(const std::string& lfText);
    std::string iniPath() const { return dir.file("Kestrin.ini"); }

    /* Chat lines (WriteChatf and WriteChatColor) since the last ClearEvents. */
    std::vector<std::string> Chat() const;
    std::vector<std::string> Commands() const { return sim::Texts(sim::EventKind::Command); }
    std::vector<std::string> Debug() const { return sim::Texts(sim::EventKind::Debug); }

    /* The chat lines that typing line gives. */
    std::vector<std::string> Say(const std::string& line)
    {
        sim::ClearEvents();
        Type(line);
        return Chat();
    }
    /* What /autotrade shows between its separators: every flag, the delay
     * and the count of names (see expected_options.h). */
    std::vector<std::string> Status()
    {
        sim::ClearEvents();
        Type("/autotrade");
        std::vector<std::string> lines = Chat();
        std::vector<std::string> block;
        for (size_t i = 2; i < lines.size() && lines[i] != "\ay====================\ax"; i++)
            block.push_back(lines[i]);
        return block;
    }
    /* The status line of one option (a flag or "AutoDelay"). */
    std::string StatusOf(const std::string& key) { return FindStatusLine(Status(), key); }
    /* The status block's count of names. */
    std::string NameCount() { return FindLine(Status(), "There are <"); }
    /* What /autotrade list shows. */
    std::vector<std::string> List()
    {
        sim::ClearEvents();
        Type("/autotrade list");
        return Chat();
    }

    TempDir dir;
    sim::PluginModule module;
};

} /* namespace test */

#endif
