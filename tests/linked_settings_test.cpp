/* One Kestrin.ini shared by a link between game installs, with two game
 * clients (tests/settings_client.cpp processes) changing it at once: the
 * link stays a link, every change lands in the file it names, and no copy
 * is left in either folder. On the Windows build they run under Wine. */
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "file_links.h"
#include "plugin_fixture.h"

#if defined(_WIN32)
#  include <process.h>
#  include <windows.h>
#else
#  include <limits.h>
#  include <signal.h>
#  include <spawn.h>
#  include <sys/wait.h>
#  include <unistd.h>
extern char** environ;
#endif

namespace {

/* settings_client, built beside this program, playing one script. */
class Client {
public:
    Client(const std::string& settings, const std::string& script, const std::string& log)
    {
#if defined(_WIN32)
        char self[MAX_PATH];
        DWORD n = GetModuleFileNameA(NULL, self, sizeof self);
        std::string path(self, n);
        std::string program = path.substr(0, path.find_last_of("\\/") + 1) + "settings_client.exe";
        std::vector<std::string> quoted;
        for (const std::string& a : {program, settings, script, log})
            quoted.push_back("\"" + a + "\"");
        std::vector<const char*> args;
        for (const std::string& q : quoted)
            args.push_back(q.c_str());
        args.push_back(NULL);
        handle_ = _spawnv(_P_NOWAIT, program.c_str(), args.data());
#else
        char self[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path(self, n > 0 ? (size_t)n : 0);
        std::string program = path.substr(0, path.find_last_of('/') + 1) + "settings_client";
        std::vector<std::string> copies = {program, settings, script, log};
        std::vector<char*> args;
        for (std::string& a : copies)
            args.push_back(&a[0]);
        args.push_back(NULL);
        if (posix_spawn(&pid_, program.c_str(), NULL, NULL, args.data(), environ) != 0)
            pid_ = -1;
#endif
    }
    /* The exit status; -1 when it did not start, -2 when it hung. */
    int Finish(int seconds)
    {
#if defined(_WIN32)
        if (handle_ == -1)
            return -1;
        HANDLE h = (HANDLE)handle_;
        if (WaitForSingleObject(h, (DWORD)seconds * 1000) != WAIT_OBJECT_0) {
            TerminateProcess(h, 99);
            CloseHandle(h);
            return -2;
        }
        DWORD code = 0;
        GetExitCodeProcess(h, &code);
        CloseHandle(h);
        return (int)code;
#else
        if (pid_ < 0)
            return -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                return -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
#endif
    }

private:
#if defined(_WIN32)
    intptr_t handle_ = -1;
#else
    pid_t pid_ = -1;
#endif
};

#if defined(_WIN32)
const char Separator = '\\';
#else
const char Separator = '/';
#endif

/* Each Names entry of the file, with how often it occurs. */
std::map<std::string, int> NamesOf(const std::string& text)
{
    std::map<std::string, int> names;
    std::istringstream in(test::Lf(text));
    bool inNames = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') {
            inNames = line == "[Names]";
            continue;
        }
        size_t eq = line.find('=');
        if (inNames && eq != std::string::npos)
            names[line.substr(eq + 1)]++;
    }
    return names;
}

std::set<std::string> NamesIn(const std::string& folder, const std::set<std::string>& but)
{
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (!but.count(e.path().filename().string()))
            names.insert(e.path().filename().string());
    return names;
}

/* Two clients on one settings folder whose Kestrin.ini is a link to a
 * file in another folder, each adding five names and toggling one option
 * as fast as it can: after the ten adds and two toggles the link still
 * names the file, the file holds all ten names once, both flips, and the
 * flags untouched; neither folder holds a copy. */
TEST(LinkedSettings, ALinkedFileStaysALinkThroughTwoClientsChanges)
{
    test::TempDir dir;
    std::string settings = dir.file("game");
    std::string shared = dir.file("shared");
    std::filesystem::create_directory(settings);
    std::filesystem::create_directory(shared);
    std::string target = shared + Separator + "Kestrin.ini";
    std::string link = settings + Separator + "Kestrin.ini";
    const std::string flags = test::NormalIni({{"AutoAcceptEveryone", false}, {"EchoTradeInfo", false}});
    test::WriteFile(target, flags);
    ASSERT_TRUE(test::MakeSymbolicLink(target, link));

    std::string marks[2] = {dir.file("a-up.mark"), dir.file("b-up.mark")};
    std::vector<std::unique_ptr<Client>> clients;
    std::map<std::string, int> expected;
    for (int c = 0; c < 2; c++) {
        std::string script = "start\ntouch " + marks[c] + "\nwait " + marks[1 - c] + "\n";
        for (int i = 0; i < 5; i++) {
            std::string name = std::string(c == 0 ? "alpha" : "beta") + std::to_string(i);
            script += "retry /autotrade " + name + "\n";
            expected[name] = 1;
        }
        script += std::string("retry /autotrade ") + (c == 0 ? "report" : "gold") + "\n";
        std::string file = dir.file("client" + std::to_string(c) + ".txt");
        test::WriteFile(file, script);
        clients.emplace_back(new Client(settings, file, dir.file("client" + std::to_string(c) + ".log")));
    }
    for (auto& client : clients)
        EXPECT_EQ(client->Finish(240), 0);
    for (int c = 0; c < 2; c++) {
        std::string log = test::ReadFile(dir.file("client" + std::to_string(c) + ".log"));
        EXPECT_EQ(log.find("Could not write"), std::string::npos) << log;
        EXPECT_EQ(log.find("Cannot read"), std::string::npos) << log;
    }

    EXPECT_TRUE(test::StillLinks(link, target));
    std::string text = test::Lf(test::ReadFile(target));
    EXPECT_EQ(NamesOf(text), expected) << text;
    EXPECT_NE(text.find("ReportTradeReject=FALSE\n"), std::string::npos) << "report flipped once: " << text;
    EXPECT_NE(text.find("AllowGoldandLowerDump=FALSE\n"), std::string::npos) << "gold flipped once: " << text;
    EXPECT_NE(text.find("AutoAcceptEveryone=FALSE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("EchoTradeInfo=FALSE\n"), std::string::npos) << text;
    EXPECT_EQ(NamesIn(settings, {"Kestrin.ini"}), std::set<std::string>());
    EXPECT_EQ(NamesIn(shared, {"Kestrin.ini"}), std::set<std::string>());
}

} /* namespace */
