/*
 * What Kestrin costs the game: the built module in the simulated host, timed
 * with Google Benchmark, with counters beside the timings (per iteration):
 * expansions, the plug-in's own heap allocations, and its file calls.
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cost_counters.h"
#include "expected_options.h"
#include "other_sections.h"
#include "plugin_module.h"
#include "sim_host.h"
#include "temp_directory.h"

namespace {

struct Session {
    std::string dir;
    sim::PluginModule module;

    explicit Session(const std::string& settings)
    {
        dir = sim::MakeTemporaryDirectory("kestrin-bench-");
        sim::Reset(dir);
        std::ofstream(dir + "/Kestrin.ini", std::ios::binary) << settings;
        std::string error;
        if (!sim::LoadPlugin(sim::DefaultPluginPath(), &module, &error)) {
            fprintf(stderr, "%s\n", error.c_str());
            exit(1);
        }
        module.InitializePlugin();
    }
    ~Session()
    {
        module.ShutdownPlugin();
        sim::UnloadPlugin(&module);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void Type(const std::string& line) { sim::Type(line); }
};

std::string Settings(int names, bool echo = false)
{
    std::string text = test::NormalIni({{"EchoTradeInfo", echo}}, "\r\n");
    if (names > 0) {
        text += "[Names]\r\n";
        for (int i = 0; i < names; i++)
            text += "Name" + std::to_string(i) + "=trader" + std::to_string(i) + "\r\n";
    }
    return text;
}

/* Counters per iteration for what ran between Start and Stop. */
class Costs {
public:
    void Start()
    {
        expansions_ = sim::ExpansionCount();
        allocations_ = sim::PluginAllocations();
        files_ = sim::PluginFileAccesses();
        opens_ = sim::PluginFileOpens();
        renames_ = sim::PluginFileRenames();
        clockReads_ = sim::PluginClockReads();
    }
    void Report(benchmark::State& state)
    {
        auto per = benchmark::Counter::kAvgIterations;
        state.counters["expansions"] = benchmark::Counter((double)(sim::ExpansionCount() - expansions_), per);
        state.counters["allocations"] = benchmark::Counter((double)(sim::PluginAllocations() - allocations_), per);
        state.counters["file_calls"] = benchmark::Counter((double)(sim::PluginFileAccesses() - files_), per);
        state.counters["file_opens"] = benchmark::Counter((double)(sim::PluginFileOpens() - opens_), per);
        state.counters["file_replaces"] = benchmark::Counter((double)(sim::PluginFileRenames() - renames_), per);
        state.counters["clock_reads"] = benchmark::Counter((double)(sim::PluginClockReads() - clockReads_), per);
    }

private:
    unsigned long expansions_, allocations_, files_, opens_, renames_, clockReads_;
};

void OpenTrade()
{
    sim::World& w = sim::Game();
    sim::OpenTrade(w, "Bob");
    w.freeSlots = 30;
    for (int t = 0; t < 8; t++) {
        sim::Item& item = w.hisSlots[t];
        item.present = true;
        item.name = "Item " + std::to_string(t);
        item.stackable = t % 2 == 1;
        item.stack = 5;
        item.stackSize = 20;
        item.container = t == 0 ? 8 : 0;
    }
}

/* Frames of the window as the benchmark left it, with their costs. */
void MeasureFrames(Session& s, benchmark::State& state)
{
    Costs costs;
    costs.Start();
    for (auto _ : state)
        s.module.OnPulse();
    costs.Report(state);
}

void BM_PulseWindowClosed(benchmark::State& state)
{
    Session s(Settings(0));
    MeasureFrames(s, state);
}
BENCHMARK(BM_PulseWindowClosed);

void BM_PulseWindowOpenNotReady(benchmark::State& state)
{
    Session s(Settings(0));
    OpenTrade();
    MeasureFrames(s, state);
}
BENCHMARK(BM_PulseWindowOpenNotReady);

void BM_PulseDecidedLatched(benchmark::State& state)
{
    Session s(Settings(0));
    OpenTrade();
    /* Left to the player with the popup, so the window stays open and
     * latched. */
    s.Type("/autotrade off");
    s.Type("/autotrade reject");
    sim::Game().hisReady = true;
    s.module.OnPulse();
    sim::ClearEvents();
    MeasureFrames(s, state);
}
BENCHMARK(BM_PulseDecidedLatched);

/* Accepted with a delay: each frame until Kestrin presses Trade looks at
 * the trader's name and the player's own side and compares the trader's
 * side, eight occupied slots, with the offer decided. The simulated clock
 * stands still, so the delay never ends. */
void BM_PulseAcceptWaitingOnItsDelay(benchmark::State& state)
{
    Session s(Settings(0));
    OpenTrade();
    s.Type("/autotrade delay 150");
    sim::Game().hisReady = true;
    s.module.OnPulse();
    sim::ClearEvents();
    MeasureFrames(s, state);
}
BENCHMARK(BM_PulseAcceptWaitingOnItsDelay);

/* Refused with a delay: each frame until Kestrin presses Cancel looks at
 * the window and the trader alone. */
void BM_PulseCancelWaitingOnItsDelay(benchmark::State& state)
{
    Session s(Settings(0));
    OpenTrade();
    s.Type("/autotrade delay 150");
    s.Type("/autotrade gold");
    sim::Game().hisMoney[1] = 1;
    sim::Game().hisReady = true;
    s.module.OnPulse();
    sim::ClearEvents();
    MeasureFrames(s, state);
}
BENCHMARK(BM_PulseCancelWaitingOnItsDelay);

/* One decision of eight occupied slots, stackable and not, report on. */
void BM_Decision(benchmark::State& state)
{
    Session s(Settings(0, true));
    s.Type("/autotrade delay 150");
    Costs costs;
    unsigned long expansions = 0, allocations = 0, files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim::Game().windowOpen = false;
        s.module.OnPulse();
        OpenTrade();
        sim::Game().hisReady = true;
        sim::ClearEvents();
        costs.Start();
        unsigned long e = sim::ExpansionCount(), a = sim::PluginAllocations(), f = sim::PluginFileAccesses();
        state.ResumeTiming();
        s.module.OnPulse();
        state.PauseTiming();
        expansions += sim::ExpansionCount() - e;
        allocations += sim::PluginAllocations() - a;
        files += sim::PluginFileAccesses() - f;
        state.ResumeTiming();
    }
    auto per = benchmark::Counter::kAvgIterations;
    state.counters["expansions"] = benchmark::Counter((double)expansions, per);
    state.counters["allocations"] = benchmark::Counter((double)allocations, per);
    state.counters["file_calls"] = benchmark::Counter((double)files, per);
}
BENCHMARK(BM_Decision);

/* A whole load of the settings file, as /autotrade reload runs it. */
void BM_LoadSettings(benchmark::State& state)
{
    Session s(Settings((int)state.range(0)));
    s.Type("/autotrade reload");
    Costs costs;
    costs.Start();
    for (auto _ : state) {
        s.Type("/autotrade reload");
        state.PauseTiming();
        sim::ClearEvents();
        state.ResumeTiming();
    }
    costs.Report(state);
}
BENCHMARK(BM_LoadSettings)->Arg(0)->Arg(100);

/* One /autotrade change timed, then undone untimed. */
void TimeChange(benchmark::State& state, int names, const std::string& change, const std::string& undo)
{
    Session s(Settings(names));
    Costs costs;
    costs.Start();
    for (auto _ : state) {
        s.Type(change);
        state.PauseTiming();
        if (!undo.empty())
            s.Type(undo);
        sim::ClearEvents();
        state.ResumeTiming();
    }
    costs.Report(state);
}

void BM_AddAt99Names(benchmark::State& state)
{
    TimeChange(state, 99, "/autotrade Newcomer", "/autotrade remove Newcomer");
}
BENCHMARK(BM_AddAt99Names)->Unit(benchmark::kMicrosecond);

void BM_RemoveAt100Names(benchmark::State& state)
{
    TimeChange(state, 100, "/autotrade remove trader50", "/autotrade trader50");
}
BENCHMARK(BM_RemoveAt100Names)->Unit(benchmark::kMicrosecond);

/* A toggle is its own undo every other time. */
void BM_Toggle(benchmark::State& state)
{
    TimeChange(state, 100, "/autotrade report", "");
}
BENCHMARK(BM_Toggle)->Unit(benchmark::kMicrosecond);

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/* The file's text read whole at the least it costs: one buffer of the
 * file's size (not cleared first), filled by reads; *length the bytes
 * read. The caller frees it. */
char* ReadWhole(const std::string& file, size_t* length)
{
    *length = 0;
    int fd = open(file.c_str(), O_RDONLY);
    struct stat st;
    char* read = NULL;
    if (fd >= 0 && fstat(fd, &st) == 0 && (read = (char*)malloc((size_t)st.st_size + 1)) != NULL) {
        ssize_t n;
        while (*length < (size_t)st.st_size &&
               (n = ::read(fd, read + *length, (size_t)st.st_size - *length)) > 0)
            *length += (size_t)n;
    }
    if (fd >= 0)
        close(fd);
    return read;
}

/* Seconds of the least a change of a file of this text can cost: the
 * text read from a file of its own and written to a copy beside it, the
 * copy put on the disk and renamed over it (the client's file stays as
 * its own change left it); with readBack, the file then read whole again,
 * the least a read-back costs (a change confirms only what it reads back
 * from the disk). */
double FloorOnce(const std::string& dir, const std::string& text, bool readBack)
{
    std::string file = dir + "/Floor.ini", copy = dir + "/Floor.ini.copy";
    std::ofstream(file, std::ios::binary) << text;
    double start = Seconds();
    size_t length = 0;
    char* read = ReadWhole(file, &length);
    if (FILE* out = fopen(copy.c_str(), "wb")) {
        fwrite(read, 1, length, out);
        fflush(out);
        fsync(fileno(out));
        fclose(out);
    }
    free(read);
    rename(copy.c_str(), file.c_str());
    if (readBack) {
        char* again = ReadWhole(file, &length);
        benchmark::DoNotOptimize(again);
        free(again);
    }
    return Seconds() - start;
}

/* Each kind of change (range 0: a toggle, delay, an add at 99 names, a
 * remove at 100), at 2 KB (range 1 = 0) or with 1 MB of other sections
 * (1), each timed change paired with its floors timed right after it: the
 * floor (read, copy, fsync, rename, read again) and the copy's floor
 * without the read-back, after four untimed warm-up rounds of the same
 * (so no row pays for running first). Counters: the medians, in microseconds, and the
 * change's ratio to each (the goal: 1.1 times the floor). */
void BM_ChangeAgainstFloor(benchmark::State& state)
{
    int kind = (int)state.range(0);
    std::string text = Settings(kind == 2 ? 99 : 100) + OtherSections(state.range(1) ? 1u << 20 : 0);
    Session s(text);
    static const char* const names[] = {"toggle", "delay", "add", "remove"};
    state.SetLabel(std::string(names[kind]) + (state.range(1) ? ", 1 MB" : ", 2 KB"));
    std::vector<double> change, floor, copyFloor;
    int round = 0;
    /* One change and its floors, and its undo; a warm-up round's times are
     * not kept. */
    auto once = [&](bool timed) {
        const char* line = kind == 0 ? "/autotrade report"
                           : kind == 1 ? (round % 2 ? "/autotrade delay 20" : "/autotrade delay 35")
                           : kind == 2 ? "/autotrade Newcomer"
                                       : "/autotrade remove trader50";
        double start = Seconds();
        s.Type(line);
        double took = Seconds() - start;
        double f = FloorOnce(s.dir, text, true), g = FloorOnce(s.dir, text, false);
        if (timed) {
            change.push_back(took);
            state.SetIterationTime(took);
            floor.push_back(f);
            copyFloor.push_back(g);
        }
        if (kind == 2)
            s.Type("/autotrade remove Newcomer");
        if (kind == 3)
            s.Type("/autotrade trader50");
        sim::ClearEvents();
        round++;
    };
    /* Warm-up rounds first, so that the first row of a size does not pay
     * alone for what the process and the system do at its first 1 MB
     * (pages of the heap and the file cache made). */
    for (int warm = 0; warm < 4; warm++)
        once(false);
    for (auto _ : state)
        once(true);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    double c = median(change), f = median(floor), g = median(copyFloor);
    state.counters["change_us"] = c * 1e6;
    state.counters["floor_us"] = f * 1e6;
    state.counters["ratio"] = f > 0 ? c / f : 0;
    state.counters["copy_floor_us"] = g * 1e6;
    state.counters["copy_ratio"] = g > 0 ? c / g : 0;
}
BENCHMARK(BM_ChangeAgainstFloor)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);

} /* namespace */

BENCHMARK_MAIN();
