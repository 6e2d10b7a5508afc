#include "plugin_fixture.h"

#include "temp_directory.h"

#include <stdlib.h>
#if defined(_WIN32)
#  include <windows.h>
#endif
#include <sys/stat.h>
#if !defined(_WIN32)
#  include <fcntl.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

TempDir::TempDir()
{
    path_ = sim::MakeTemporaryDirectory("kestrin-test-");
    // With an empty path, file("x") would name "/x", in the root directory.
    if (path_.empty())
        abort();
}

TempDir::~TempDir()
{
    /* Files a test made read-only must be writable again to go. */
    std::error_code ignored;
    // The error_code overloads do not throw, which a destructor must not do; a failed increment
    // ends the loop.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as "", like an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void DateBack(const std::string& path)
{
#if defined(_WIN32)
    HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    FILETIME written;
    if (GetFileTime(h, NULL, NULL, &written)) {
        ULARGE_INTEGER t;
        t.LowPart = written.dwLowDateTime;
        t.HighPart = written.dwHighDateTime;
        t.QuadPart -= 36000000000ull; /* an hour in 100 ns */
        written.dwLowDateTime = t.LowPart;
        written.dwHighDateTime = t.HighPart;
        SetFileTime(h, NULL, NULL, &written);
    }
    CloseHandle(h);
#else
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= 3600;
    utimensat(AT_FDCWD, path.c_str(), times, 0);
#endif
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> BesideIni(const std::string& folder)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != "Kestrin.ini")
            names.push_back(e.path().filename().string());
    return names;
}

std::string Lf(const std::string& text)
{
    std::string out;
    // Only a CR right before an LF goes: "a\r\r\n" becomes "a\r\n".
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

WriteBlocker::WriteBlocker(const std::string& path) : path_(path)
{
#if defined(_WIN32)
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    // INVALID_HANDLE_VALUE is not null, so it is mapped for the destructor's test.
    handle_ = h == INVALID_HANDLE_VALUE ? nullptr : (void*)h;
#else
    chmod(path.c_str(), 0444);
#endif
}

WriteBlocker::~WriteBlocker()
{
#if defined(_WIN32)
    if (handle_)
        CloseHandle((HANDLE)handle_);
#else
    chmod(path_.c_str(), 0644);
#endif
}

void PluginTest::SetUp()
{
    sim::Reset(dir.path());
}

void PluginTest::TearDown()
{
    Unload();
}

void PluginTest::Load()
{
    std::string error;
    ASSERT_TRUE(sim::LoadPlugin(sim::DefaultPluginPath(), &module, &error)) << error;
}

void PluginTest::Start()
{
    Load();
    module.InitializePlugin();
}

void PluginTest::Unload()
{
    if (module.handle)
        sim::UnloadPlugin(&module);
}

void PluginTest::Frame()
{
    // The clock moves first, so OnPulse sees the new time; Frames(40) covers 2000 ms.
    sim::AdvanceClock(50);
    module.OnPulse();
}

void PluginTest::Frames(int n)
{
    for (int i = 0; i < n; i++)
        Frame();
}

void PluginTest::Type(const std::string& line)
{
    sim::Type(line);
}

void PluginTest::SetIni(const std::string& lfText)
{
    std::string crlf;
    for (char c : lfText) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    WriteFile(iniPath(), crlf);
    /* Saved a while ago, as a player's edit is by the time the next step
     * comes: a file written in the last moments may be an editor's save
     * caught half-way, which a load leaves for later (tests of such saves
     * write the file themselves). An hour before its own time, so each
     * edit still has a time of its own (the platform's functions know an
     * unchanged file by it). */
    DateBack(iniPath());
}

std::vector<std::string> PluginTest::Chat() const
{
    std::vector<std::string> lines;
    // One pass over both kinds keeps their recorded order.
    for (const sim::Event& e : sim::Events())
        if (e.kind == sim::EventKind::Chat || e.kind == sim::EventKind::ChatColor)
            lines.push_back(e.text);
    return lines;
}

} /* namespace test */
