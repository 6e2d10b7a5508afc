/* Several game clients on one Kestrin.ini: two processes, each with the
 * built module loaded in the simulated host, on one settings folder. On the
 * Windows build they run under Wine with the platform's private-profile
 * functions. */
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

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

std::string ClientProgram()
{
#if defined(_WIN32)
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, self, sizeof self);
    std::string path(self, n);
    return path.substr(0, path.find_last_of("\\/") + 1) + "settings_client.exe";
#else
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? (size_t)n : 0);
    return path.substr(0, path.find_last_of('/') + 1) + "settings_client";
#endif
}

/* One client process playing a script. */
class Client {
public:
    Client(const std::string& settings, const std::string& script, const std::string& log)
    {
        std::string program = ClientProgram();
#if defined(_WIN32)
        std::string quoted[4] = {"\"" + program + "\"", "\"" + settings + "\"", "\"" + script + "\"",
                                 "\"" + log + "\""};
        const char* args[5] = {quoted[0].c_str(), quoted[1].c_str(), quoted[2].c_str(), quoted[3].c_str(), NULL};
        handle_ = _spawnv(_P_NOWAIT, program.c_str(), args);
#else
        std::string copies[4] = {program, settings, script, log};
        char* args[5] = {&copies[0][0], &copies[1][0], &copies[2][0], &copies[3][0], NULL};
        if (posix_spawn(&pid_, program.c_str(), NULL, NULL, args, environ) != 0)
            pid_ = -1;
#endif
    }
    /* The exit status; -1 when the client could not start, -2 when it hung
     * (and was stopped), -3 when it crashed. */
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
        return code >= 0xC0000000u ? -3 : (int)code;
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

class SharedSettings : public ::testing::Test {
protected:
    std::string Settings() const { return dir.file("settings"); }
    std::string Ini() const { return test::ReadFile(Settings() + "/Kestrin.ini"); }
    void SetIni(const std::string& lf)
    {
        std::string crlf;
        for (char c : lf)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        test::WriteFile(Settings() + "/Kestrin.ini", crlf);
    }
    std::string Mark(const std::string& name) const { return dir.file(name + ".mark"); }

    /* Plays two scripts at once; each ends within the time or the test
     * fails as a hang. Returns each client's log. */
    std::vector<std::vector<std::string>> Play(const std::vector<std::string>& scripts, int seconds = 120)
    {
        std::vector<std::unique_ptr<Client>> clients;
        for (size_t i = 0; i < scripts.size(); i++) {
            std::string script = dir.file("client" + std::to_string(i) + ".txt");
            test::WriteFile(script, scripts[i]);
            clients.emplace_back(new Client(Settings(), script, dir.file("client" + std::to_string(i) + ".log")));
        }
        std::vector<std::vector<std::string>> logs;
        for (size_t i = 0; i < clients.size(); i++) {
            int status = clients[i]->Finish(seconds);
            EXPECT_EQ(status, 0) << "client " << i << (status == -2 ? " hung" : status == -3 ? " crashed" : "");
            std::istringstream log(test::ReadFile(dir.file("client" + std::to_string(i) + ".log")));
            std::vector<std::string> lines;
            for (std::string line; std::getline(log, line);)
                lines.push_back(line);
            logs.push_back(lines);
        }
        return logs;
    }
    /* Each name of the Names section, lower-cased, with how often it occurs. */
    std::map<std::string, int> Names() const
    {
        std::map<std::string, int> names;
        std::istringstream in(test::Lf(Ini()));
        bool inNames = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] == '[') {
                inNames = line == "[Names]";
                continue;
            }
            size_t eq = line.find('=');
            if (inNames && eq != std::string::npos && line.rfind("Name", 0) == 0) {
                std::string name = line.substr(eq + 1);
                for (char& c : name)
                    c = (char)tolower((unsigned char)c);
                names[name]++;
            }
        }
        return names;
    }
    std::string Flag(const std::string& key) const
    {
        std::string text = test::Lf(Ini());
        size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos)
            return "(missing)";
        size_t start = at + key.size() + 2;
        return text.substr(start, text.find('\n', start) - start);
    }
    static std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line.substr(prefix.size()));
        return out;
    }

    void SetUp() override { ASSERT_TRUE(std::filesystem::create_directory(Settings())); }

    test::TempDir dir;
};

const char Accept[] = "/nomodkey /notify tradewnd TRDW_Trade_Button leftmouseup ";
const char Cancel[] = "/nomodkey /notify tradewnd TRDW_Cancel_Button leftmouseup ";

/* Client B was loaded before A added Bob; B's own add keeps Bob, and A's
 * next change keeps Carl. */
TEST_F(SharedSettings, ANameAddedInOneClientSurvivesTheOthersChange)
{
    std::string a = "start\ntouch " + Mark("a-up") + "\nwait " + Mark("b-up") + "\ntype /autotrade Bob\ntouch " +
                    Mark("a-added") + "\nwait " + Mark("b-added") + "\ntype /autotrade Dan\ntype /autotrade list\n";
    std::string b = "start\ntouch " + Mark("b-up") + "\nwait " + Mark("a-added") + "\ntype /autotrade Carl\ntouch " +
                    Mark("b-added") + "\n";
    auto logs = Play({a, b});
    EXPECT_EQ(Names(), (std::map<std::string, int>{{"bob", 1}, {"carl", 1}, {"dan", 1}}));
    std::vector<std::string> listed = Only(logs[0], "chat \aw-- '\at");
    EXPECT_EQ(listed, std::vector<std::string>({"bob\aw'", "carl\aw'", "dan\aw'"}));
}

/* A name one client adds is honoured by the other's next trade, and a
 * name one removes is refused there, without a reload. */
TEST_F(SharedSettings, TheOthersListCountsAtTheNextTrade)
{
    SetIni("[Settings]\nAutoAcceptEveryone=FALSE\nAutoReject=TRUE\nEchoTradeInfo=FALSE\nReportTradeReject=FALSE\n");
    std::string a = "start\ntouch " + Mark("a-up") + "\ntrade Tova\ntouch " + Mark("a-first") + "\nwait " +
                    Mark("b-added") + "\ntrade Tova\ntouch " + Mark("a-second") + "\nwait " + Mark("b-removed") +
                    "\ntrade Tova\n";
    std::string b = "wait " + Mark("a-up") + "\nstart\nwait " + Mark("a-first") + "\ntype /autotrade Tova\ntouch " +
                    Mark("b-added") + "\nwait " + Mark("a-second") + "\ntype /autotrade remove tova\ntouch " +
                    Mark("b-removed") + "\n";
    auto logs = Play({a, b});
    EXPECT_EQ(Only(logs[0], "command "), std::vector<std::string>({Cancel, Accept, Cancel}));
}

/* Two clients adding fifty names each as fast as they can: every name
 * lands in the file exactly once. */
TEST_F(SharedSettings, FiftyNamesFromEachOfTwoClientsAllLandOnce)
{
    std::string a = "start\ntouch " + Mark("a-up") + "\nwait " + Mark("b-up") + "\n";
    std::string b = "start\ntouch " + Mark("b-up") + "\nwait " + Mark("a-up") + "\n";
    std::map<std::string, int> expected;
    for (int i = 0; i < 50; i++) {
        a += "type /autotrade alpha" + std::to_string(i) + "\n";
        b += "type /autotrade beta" + std::to_string(i) + "\n";
        expected["alpha" + std::to_string(i)] = 1;
        expected["beta" + std::to_string(i)] = 1;
    }
    Play({a, b});
    EXPECT_EQ(Names(), expected);
}

/* Two clients toggling a flag each, 300 times: each sees its own flag
 * flip every time, neither changes the other's flag or any name, and the
 * file ends as it began. */
TEST_F(SharedSettings, TogglingOptionsInTwoClientsLosesNothing)
{
    SetIni("[Settings]\nAutoAcceptEveryone=FALSE\nReportTradeReject=TRUE\nEchoTradeInfo=FALSE\n"
           "AllowGoldandLowerDump=TRUE\nAutoReject=FALSE\nAutoDelay=7\n[Names]\nName0=bob\nName1=carl\n");
    std::string a = "start\ntouch " + Mark("a-up") + "\nwait " + Mark("b-up") + "\n";
    std::string b = "start\ntouch " + Mark("b-up") + "\nwait " + Mark("a-up") + "\n";
    for (int i = 0; i < 300; i++) {
        a += "type /autotrade report\n";
        b += "type /autotrade echo\n";
    }
    a += "type /autotrade list\n";
    auto logs = Play({a, b}, 240);
    for (int c = 0; c < 2; c++) {
        std::vector<std::string> said = Only(logs[c], c == 0 ? "chat ReportTradeReject is now: " : "chat EchoTradeInfo is now: ");
        ASSERT_EQ(said.size(), 300u);
        bool on = c == 1;
        for (size_t i = 0; i < said.size(); i++, on = !on)
            ASSERT_EQ(said[i], on ? "\agON" : "\arOFF") << "client " << c << ", toggle " << i + 1;
    }
    EXPECT_EQ(Flag("AutoAcceptEveryone"), "FALSE");
    EXPECT_EQ(Flag("ReportTradeReject"), "TRUE");
    EXPECT_EQ(Flag("EchoTradeInfo"), "FALSE");
    EXPECT_EQ(Flag("AllowGoldandLowerDump"), "TRUE");
    EXPECT_EQ(Flag("AutoReject"), "FALSE");
    EXPECT_EQ(Flag("AutoDelay"), "7");
    EXPECT_EQ(Names(), (std::map<std::string, int>{{"bob", 1}, {"carl", 1}}));
    EXPECT_EQ(Only(logs[0], "chat \aw-- '\at"), std::vector<std::string>({"bob\aw'", "carl\aw'"}));
}

} /* namespace */
