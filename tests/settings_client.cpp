/*
 * One game client for the tests of several clients on one settings folder:
 * loads the built Kestrin module into the simulated host and plays a script,
 * one line a step, logging what the player would see.
 *
 *   settings_client SETTINGS_DIR SCRIPT LOG
 *
 * Script lines: "start" (load the module, InitializePlugin), "type LINE",
 * "retry LINE" (typed again, up to 500 times, while the answer is that
 * another client holds the settings file: it changed nothing),
 * "trade NAME" (a trader with one item presses Trade; one frame decides,
 * frames go on until a press kept for its delay lands; the window closes),
 * "trades NAME FILE" (such trades one after another until FILE exists, at
 * most 60 s), "touch FILE" and "wait FILE" (meeting points with the
 * other client; wait gives up after 60 s), "stop". The log holds one line
 * per chat line ("chat TEXT") and per command line run ("command TEXT").
 * Exit status: 0 played, 2 bad use, 3 a wait ran out, 4 the module failed.
 */
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "plugin_module.h"
#include "sim_host.h"

namespace {

bool Exists(const std::string& path)
{
    std::ifstream probe(path);
    return probe.good();
}

void Flush(FILE* log)
{
    for (const sim::Event& e : sim::Events()) {
        if (e.kind == sim::EventKind::Chat || e.kind == sim::EventKind::ChatColor)
            fprintf(log, "chat %s\n", e.text.c_str());
        else if (e.kind == sim::EventKind::Command)
            fprintf(log, "command %s\n", e.text.c_str());
    }
    fflush(log);
    sim::ClearEvents();
}

/* A trader with one item presses Trade; one frame decides, frames go on
 * until a press kept for its delay lands; the window closes. */
void Trade(sim::PluginModule& module, const std::string& trader)
{
    auto commands = [] {
        size_t n = 0;
        for (const sim::Event& e : sim::Events())
            n += e.kind == sim::EventKind::Command;
        return n;
    };
    const size_t before = commands();
    sim::World& w = sim::Game();
    sim::OpenTrade(w, trader);
    w.freeSlots = 20;
    w.hisSlots[0].present = true;
    w.hisSlots[0].name = "Gem";
    w.hisReady = true;
    sim::AdvanceClock(50);
    module.OnPulse();
    /* A press kept for its delay lands within the longest delay, 15 s of
     * frames; the trade's own window closes it sooner. */
    for (int f = 0; f < 320 && sim::Game().windowOpen && commands() == before; f++) {
        sim::AdvanceClock(50);
        module.OnPulse();
    }
    w = sim::World();
    sim::AdvanceClock(50);
    module.OnPulse();
}

} /* namespace */

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: settings_client SETTINGS_DIR SCRIPT LOG\n");
        return 2;
    }
    std::ifstream script(argv[2]);
    FILE* log = fopen(argv[3], "wb");
    if (!script || !log)
        return 2;
    sim::Reset(argv[1]);
    sim::PluginModule module;
    std::string line;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t blank = line.find(' ');
        std::string word = line.substr(0, blank);
        std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (word == "start") {
            std::string error;
            if (!sim::LoadPlugin(sim::DefaultPluginPath(), &module, &error)) {
                fprintf(stderr, "settings_client: %s\n", error.c_str());
                return 4;
            }
            module.InitializePlugin();
        } else if (word == "type") {
            sim::Type(rest);
        } else if (word == "retry") {
            for (int attempt = 0; attempt < 500; attempt++) {
                sim::ClearEvents();
                sim::Type(rest);
                const std::vector<sim::Event>& said = sim::Events();
                if (said.empty() || said.back().text.find("is busy in another client") == std::string::npos)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else if (word == "trade") {
            Trade(module, rest);
        } else if (word == "trades") {
            size_t blank2 = rest.find(' ');
            std::string name = rest.substr(0, blank2);
            std::string until = blank2 == std::string::npos ? "" : rest.substr(blank2 + 1);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!Exists(until) && std::chrono::steady_clock::now() < deadline) {
                Trade(module, name);
                Flush(log);
            }
        } else if (word == "touch") {
            std::ofstream(rest).put('\n');
        } else if (word == "wait") {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!Exists(rest)) {
                if (std::chrono::steady_clock::now() > deadline) {
                    fprintf(stderr, "settings_client: gave up waiting for %s\n", rest.c_str());
                    return 3;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } else if (word == "stop") {
            module.ShutdownPlugin();
            sim::UnloadPlugin(&module);
        } else if (!word.empty()) {
            fprintf(stderr, "settings_client: unknown step '%s'\n", line.c_str());
            return 2;
        }
        Flush(log);
    }
    if (module.handle) {
        module.ShutdownPlugin();
        sim::UnloadPlugin(&module);
    }
    Flush(log);
    fclose(log);
    return 0;
}
