/*
 * The fixture of the tests of several clients on one settings folder: a
 * folder of its own, scripts played by client processes at once, and what
 * the file holds afterwards.
 */
#ifndef KESTRIN_TESTS_SHARED_SETTINGS_FIXTURE_H
#define KESTRIN_TESTS_SHARED_SETTINGS_FIXTURE_H

#include <ctype.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client_process.h"
#include "plugin_fixture.h"

namespace test {

class SharedSettings : public ::testing::Test {
protected:
    /* A long name, so that Windows gives it a short 8.3 name of its own. */
    std::string Settings() const { return dir.file("settings folder"); }
    std::string Ini() const { return test::ReadFile(Settings() + "/Kestrin.ini"); }
    void SetIni(const std::string& lf)
    {
        std::string crlf;
        for (char c : lf)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        test::WriteFile(Settings() + "/Kestrin.ini", crlf);
    }
    std::string Mark(const std::string& name) const { return dir.file(name + ".mark"); }
    /* Everything in the settings folder but Kestrin.ini. */
    std::vector<std::string> Leftovers() const { return test::BesideIni(Settings()); }
    void AwaitMark(const std::string& name)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!test::FileExists(Mark(name)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(test::FileExists(Mark(name))) << name;
    }

    /* Plays two scripts at once; each ends within the time or the test
     * fails as a hang. Returns each client's log. */
    std::vector<std::vector<std::string>> Play(const std::vector<std::string>& scripts, int seconds = 120,
                                               const std::vector<std::string>& folders = {})
    {
        std::vector<std::unique_ptr<Client>> clients;
        for (size_t i = 0; i < scripts.size(); i++) {
            std::string script = dir.file("client" + std::to_string(i) + ".txt");
            test::WriteFile(script, scripts[i]);
            std::string folder = i < folders.size() ? folders[i] : Settings();
            clients.emplace_back(new Client(folder, script, dir.file("client" + std::to_string(i) + ".log")));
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
    /* The scripts of two clients that meet (by marks named after round),
     * then add fifty names and forty-nine as fast as they can: a adds
     * alpha0 to alpha49, b beta0 to beta48; each name is in expected once. */
    void FiftyAndFortyNineAdds(const std::string& round, std::string* a, std::string* b,
                               std::map<std::string, int>* expected) const
    {
        *a = "start\ntouch " + Mark("a-up" + round) + "\nwait " + Mark("b-up" + round) + "\n";
        *b = "start\ntouch " + Mark("b-up" + round) + "\nwait " + Mark("a-up" + round) + "\n";
        for (int i = 0; i < 50; i++) {
            *a += "retry /autotrade alpha" + std::to_string(i) + "\n";
            (*expected)["alpha" + std::to_string(i)] = 1;
            if (i == 49)
                continue;
            *b += "retry /autotrade beta" + std::to_string(i) + "\n";
            (*expected)["beta" + std::to_string(i)] = 1;
        }
    }
    /* Each name of the Names section, lower-cased, with how often it occurs. */
    std::map<std::string, int> Names() const { return NamesOf(Ini()); }
    /* The same of a file's text; asWritten keeps each name's case. */
    static std::map<std::string, int> NamesOf(const std::string& text, bool asWritten = false)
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
            if (inNames && eq != std::string::npos && line.rfind("Name", 0) == 0) {
                std::string name = line.substr(eq + 1);
                for (char& c : name)
                    c = asWritten ? c : (char)tolower((unsigned char)c);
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

    TempDir dir;
};

} /* namespace test */

#endif
