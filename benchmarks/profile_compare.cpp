/*
 * Settings costs in one Windows program, run under Wine, reported as
 * ratios:
 *
 * - the workloads of one load, one add at 99 names and one remove at 100,
 *   through the platform's private-profile functions and through Kestrin's
 *   own INI layer;
 * - with two builds of Kestrin.dll given (the one before the load by
 *   section, and this one), InitializePlugin and each kind of /autotrade
 *   command through each DLL in the simulated host, 100 names, side by
 *   side, against the goals a player's frame sets;
 * - each change through this DLL against its floor (the same file's copy,
 *   the platform's write of the change's key or section into it, flush,
 *   replace, and the platform's read of that section; timed right after
 *   each change), at 2 KB and with 1 MB of other sections; alone with
 *   "floor" in place of the first DLL.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "profile/ini_profile.h"
#include "expected_options.h"
#include "other_sections.h"
#include "plugin_module.h"
#include "sim_host.h"
#include "temp_directory.h"

namespace {

struct Layer {
    const char* name;
    void (*get)(const char*, const char*, const char*, char*, size_t, const char*);
    void (*write)(const char*, const char*, const char*, const char*);
    void (*section)(const char*, const char*, const char*);
};

void PlatformGet(const char* s, const char* k, const char* d, char* b, size_t n, const char* p)
{
    GetPrivateProfileStringA(s, k, d, b, (DWORD)n, p);
}
void PlatformWrite(const char* s, const char* k, const char* v, const char* p)
{
    WritePrivateProfileStringA(s, k, v, p);
}
void PlatformSection(const char* s, const char* l, const char* p)
{
    WritePrivateProfileSectionA(s, l, p);
}

const Layer Platform = {"platform", PlatformGet, PlatformWrite, PlatformSection};
const Layer Ours = {"Kestrin", IniGetString, IniWriteString, IniWriteSection};

/* What LoadSettings asks of the file. */
void Load(const Layer& l, const char* path)
{
    char buffer[2048];
    for (const test::ExpectedFlag& flag : test::ExpectedFlags()) {
        l.get("Settings", flag.key, flag.byDefault ? "TRUE" : "FALSE", buffer, sizeof buffer, path);
        l.write("Settings", flag.key, strncmp(buffer, "TRUE", 4) == 0 ? "TRUE" : "FALSE", path);
    }
    for (const test::ExpectedNumber& number : test::ExpectedNumbers())
        l.get("Settings", number.key, std::to_string(number.byDefault).c_str(), buffer, sizeof buffer, path);
    for (int i = 0; i < 100; i++) {
        char key[16];
        snprintf(key, sizeof key, "Name%d", i);
        l.get("Names", key, "", buffer, sizeof buffer, path);
    }
}

std::string NameList(int n)
{
    std::string list;
    for (int i = 0; i < n; i++) {
        list += "Name" + std::to_string(i) + "=trader" + std::to_string(i);
        list += '\0';
    }
    list += '\0';
    list += '\0';
    return list;
}

double Now()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1e6 / (double)frequency.QuadPart;
}

/* Microseconds per round of work on a file holding 100 names. */
double Time(const Layer& l, const std::string& path, int rounds, int workload)
{
    std::string hundred = NameList(100), ninetyNine = NameList(99);
    DeleteFileA(path.c_str());
    IniForget();
    l.section("Names", hundred.data(), path.c_str());
    Load(l, path.c_str());
    double start = Now();
    for (int i = 0; i < rounds; i++) {
        if (workload == 0) {
            Load(l, path.c_str());
        } else {
            /* An add at 99 and a remove at 100, each with its load. */
            l.section("Names", (i % 2 ? hundred : ninetyNine).data(), path.c_str());
            Load(l, path.c_str());
        }
    }
    return (Now() - start) / rounds;
}

/* ---- Today's way against the key-by-key way, through the DLLs ---- */

/* One Kestrin.dll in the simulated host, on a settings folder of its own. */
struct Dll {
    const char* label;
    std::string path;
    std::string dir;
    sim::PluginModule module;
};

std::string SettingsWithNames(int names)
{
    std::string text = test::NormalIni({{"EchoTradeInfo", false}}, "\r\n") + "[Names]\r\n";
    for (int i = 0; i < names; i++)
        text += "Name" + std::to_string(i) + "=trader" + std::to_string(i) + "\r\n";
    return text;
}

void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

/* The text written as a file last written a minute ago: the platform
 * parses a file written in the last two seconds again on every call, and
 * a reload or a command typed by a player meets a file written long
 * before. */
void WriteOldText(const std::string& path, const std::string& text)
{
    WriteText(path, text);
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= 60ull * 10000000ull;
    FILETIME before;
    before.dwLowDateTime = t.LowPart;
    before.dwHighDateTime = t.HighPart;
    SetFileTime(h, NULL, NULL, &before);
    CloseHandle(h);
}

bool Open(Dll& d)
{
    sim::Reset(d.dir);
    std::string error;
    if (!sim::LoadPlugin(d.path, &d.module, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

void Close(Dll& d)
{
    d.module.ShutdownPlugin();
    sim::UnloadPlugin(&d.module);
}

/* Milliseconds of one run of what the workload times, the module started;
 * the rest of each round (undoing a change) is not timed. */
double Round(int workload, int round)
{
    double start = 0, stop = 0;
    auto timed = [&](const std::string& line) {
        start = Now();
        sim::Type(line);
        stop = Now();
    };
    switch (workload) {
    case 1: timed("/autotrade reload"); break;
    case 2: timed("/autotrade report"); break;
    case 3: timed(round % 2 ? "/autotrade on" : "/autotrade off"); break;
    case 4: timed(round % 2 ? "/autotrade delay 20" : "/autotrade delay 35"); break;
    case 5:
        sim::Type("/autotrade remove trader99");
        timed("/autotrade trader99");
        break;
    case 6:
        timed("/autotrade remove trader50");
        sim::Type("/autotrade trader50");
        break;
    }
    sim::ClearEvents();
    return (stop - start) / 1000.0;
}

/* The value below which the share q of the times lie. */
double Percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[(size_t)((double)(v.size() - 1) * q)];
}

/* The least work of a change that replaces file whole: file copied to
 * copy, the copy flushed to the disk and moved over file with
 * write-through. */
void CopyFlushReplace(const std::string& file, const std::string& copy)
{
    CopyFileA(file.c_str(), copy.c_str(), FALSE);
    HANDLE h = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    FlushFileBuffers(h);
    CloseHandle(h);
    MoveFileExA(copy.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

/* Milliseconds of the least a change that replaces the file whole can
 * cost here: one copy of the settings file of 100 names beside it, the
 * copy flushed to the disk, and moved over the file with write-through. */
double ReplaceFloor(const std::string& dir, int rounds)
{
    std::string file = dir + "\\Kestrin.ini", copy = dir + "\\Kestrin.ini.floor";
    WriteText(file, SettingsWithNames(100));
    std::vector<double> times;
    for (int r = 0; r < rounds; r++) {
        double start = Now();
        CopyFlushReplace(file, copy);
        times.push_back((Now() - start) / 1000.0);
    }
    DeleteFileA(file.c_str());
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

/* Milliseconds of the least a reload can cost here: one locked read of
 * the settings file at path, as a load makes it (the lock's look at the
 * file and its mutex, the two section reads). Timed right after each
 * reload of the DLL, on the same file, so both meet the same machine. */
double LockedRead(const std::string& path)
{
    static HANDLE mutex = CreateMutexA(NULL, FALSE, NULL);
    static char buffer[65536];
    double start = Now();
    GetFileAttributesA(path.c_str());
    WaitForSingleObject(mutex, INFINITE);
    GetPrivateProfileSectionA("Settings", buffer, sizeof buffer, path.c_str());
    GetPrivateProfileSectionA("Names", buffer, sizeof buffer, path.c_str());
    ReleaseMutex(mutex);
    return (Now() - start) / 1000.0;
}

/* Runs every workload on both DLLs, one at a time in the host, in blocks
 * of rounds that take turns so that both see the same machine; returns
 * the number of goals missed. */
int CompareDlls(Dll& before, Dll& now, int rounds)
{
    struct Workload {
        const char* name;
        double goal; /* ms */
    };
    const Workload workloads[] = {
        {"InitializePlugin, 100 names", 3.0},          {"/autotrade reload", 1.5},
        {"/autotrade report (a toggle)", 3.0},         {"/autotrade on / off", 3.0},
        {"/autotrade delay <n>", 3.0},                 {"/autotrade <name>, at 99 names", 3.0},
        {"/autotrade remove <name>, at 100 names", 3.0},
        {"InitializePlugin, no file yet (once)", -1},
    };
    enum { Block = 10 };
    Dll* dlls[] = {&before, &now};
    int missed = 0;
    printf("\n%-40s %10s %10s %8s %10s %8s  (ms; median of %d rounds, p90 for now)\n", "through Kestrin.dll",
           before.label, now.label, "ratio", "now p90", "goal", rounds);
    /* A change may cost 1.5 times the floor of its own replacement where
     * that floor alone is beyond the fixed goal. */
    double floor = ReplaceFloor(now.dir, rounds);
    std::vector<double> readFloor[2]; /* paired with each reload of each DLL */
    printf("%-40s %10s %10.3f\n", "copy + flush + replace (the floor)", "", floor);
    for (int w = 0; w < 8; w++) {
        bool starts = w == 0 || w == 7;
        double goal = workloads[w].goal;
        if (w >= 2 && w <= 6 && 1.5 * floor > goal)
            goal = 1.5 * floor;
        std::vector<double> times[2];
        for (Dll* d : dlls)
            WriteOldText(d->dir + "\\Kestrin.ini", SettingsWithNames(100));
        for (int done = 0; done < rounds; done += Block)
            for (int i = 0; i < 2; i++) {
                Dll& d = *dlls[i];
                for (int r = done; r < done + Block && r < rounds; r++) {
                    if (starts || r == done) {
                        if (w == 7)
                            DeleteFileA((d.dir + "\\Kestrin.ini").c_str());
                        if (!Open(d))
                            return 1;
                        double start = Now();
                        d.module.InitializePlugin();
                        double ms = (Now() - start) / 1000.0;
                        if (starts) {
                            times[i].push_back(ms);
                            Close(d);
                            continue;
                        }
                    }
                    times[i].push_back(Round(w, r));
                    if (w == 1)
                        readFloor[i].push_back(LockedRead(d.dir + "\\Kestrin.ini"));
                }
                if (!starts)
                    Close(d);
            }
        double a = Percentile(times[0], 0.5), b = Percentile(times[1], 0.5), slow = Percentile(times[1], 0.9);
        printf("%-40s %10.3f %10.3f %8.1f %10.3f", workloads[w].name, a, b, a / b, slow);
        if (w == 1 && !readFloor[0].empty() && !readFloor[1].empty())
            printf(" (%.2f and %.2f times the floor, a locked read of the file: %.3f and %.3f)",
                   a / Percentile(readFloor[0], 0.5), b / Percentile(readFloor[1], 0.5), Percentile(readFloor[0], 0.5),
                   Percentile(readFloor[1], 0.5));
        if (goal > 0) {
            bool met = b <= goal;
            missed += !met;
            printf(" %8.1f %s", goal, met ? "met" : "MISSED");
        }
        printf("\n");
    }
    return missed;
}

/* ---- A change against its floor, at 2 KB and at 1 MB ---- */

/* Milliseconds of the least a change of the file at path can cost: the
 * same text copied beside it, the copy flushed to the disk and moved over
 * it with write-through; on a file of its own (floor), made from path's
 * text untimed, so the client's file stays as its own change left it. */
double FloorOnce(const std::string& path, const std::string& floor)
{
    std::string copy = floor + ".copy";
    CopyFileA(path.c_str(), floor.c_str(), FALSE);
    double start = Now();
    CopyFlushReplace(floor, copy);
    return (Now() - start) / 1000.0;
}

/* The platform's part of one change: the key it writes into the copy (a
 * toggle's, delay's), or with key NULL the section it writes whole (the
 * list, for a name added or removed), and the section read after the
 * move. */
struct FloorWrite {
    const char* section;
    const char* key;
    std::string value; /* the key's value, or the section's key list */
};

/* The first bytes of the file at path, where the Settings section is. */
std::string FileHead(const std::string& path)
{
    char head[4096];
    FILE* f = fopen(path.c_str(), "rb");
    size_t n = f ? fread(head, 1, sizeof head, f) : 0;
    if (f)
        fclose(f);
    return std::string(head, n);
}

/* What the floor of a change of this workload writes, the file at path
 * as the change left it: the change undone, the same key or section with
 * a value of the same size (a write of the value the file already holds
 * is not made at all: the platform then leaves the copy as it is). */
FloorWrite FloorWriteAfter(int workload, const std::string& path)
{
    std::string head = FileHead(path);
    switch (workload) {
    case 2: return {"Settings", "ReportTradeReject",
                    head.find("ReportTradeReject=TRUE") != std::string::npos ? "FALSE" : "TRUE"};
    case 4: return {"Settings", "AutoDelay", head.find("AutoDelay=20") != std::string::npos ? "35" : "20"};
    case 5: return {"Names", NULL, NameList(99)};  /* the add at 99 undone */
    default: return {"Names", NULL, NameList(100)}; /* the remove at 100 undone */
    }
}

/* Milliseconds of the least a change through the platform's functions can
 * cost, which is the floor a change is held to: the file's text copied
 * beside it, the platform's write of the change's one key (or of the one
 * section, for a name) into the copy, the copy flushed and moved over the
 * file with write-through, and the platform's read of that section after
 * the move, which confirms it. On a file of its own (floor), made from
 * path's text untimed. Under Wine each of the two calls parses the whole
 * file (the write writes it whole again): they, not the copy and the
 * move, are most of this floor at 1 MB. */
double ChangeFloorOnce(const std::string& path, const std::string& floor, const FloorWrite& w)
{
    static char buffer[65536];
    std::string copy = floor + ".copy";
    CopyFileA(path.c_str(), floor.c_str(), FALSE);
    double start = Now();
    CopyFileA(floor.c_str(), copy.c_str(), FALSE);
    if (w.key)
        WritePrivateProfileStringA(w.section, w.key, w.value.c_str(), copy.c_str());
    else
        WritePrivateProfileSectionA(w.section, w.value.data(), copy.c_str());
    HANDLE h = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    FlushFileBuffers(h);
    CloseHandle(h);
    MoveFileExA(copy.c_str(), floor.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    GetPrivateProfileSectionA(w.section, buffer, sizeof buffer, floor.c_str());
    return (Now() - start) / 1000.0;
}

/* Each kind of change through one DLL, each round paired with its floor
 * (ChangeFloorOnce) timed right after it on a file of the same text and
 * size, at 2 KB (100 names) and with 1 MB of other sections; the goal is
 * 1.1 times the floor (the median of the changes against the median of
 * their floors). The bare copy, flush and move (FloorOnce), timed in the
 * same rounds, is shown beside it. Returns the goals missed. */
int ChangesAgainstFloor(Dll& d, int rounds)
{
    struct Change {
        const char* name;
        int workload; /* as Round numbers them */
    };
    const Change changes[] = {{"/autotrade report (a toggle)", 2},
                              {"/autotrade delay <n>", 4},
                              {"/autotrade <name>, at 99 names", 5},
                              {"/autotrade remove <name>, at 100 names", 6}};
    const size_t sizes[] = {0, 1u << 20};
    std::string file = d.dir + "\\Kestrin.ini", floorFile = d.dir + "\\Floor.ini";
    int missed = 0;
    printf("\n%-40s %9s %10s %10s %8s %8s %10s %8s  (ms; median of %d rounds, each paired with its floors)\n",
           "a change against its floor", "file", "change", "floor", "ratio", "goal", "bare", "ratio", rounds);
    printf("%-40s (floor: copy, the platform's write of the change's key or section, flush, write-through move,\n"
           "%-40s  the platform's read of that section; bare: copy, flush, write-through move)\n", "", "");
    for (size_t size : sizes) {
        std::string text = SettingsWithNames(100) + OtherSections(size);
        for (const Change& c : changes) {
            WriteOldText(file, text);
            if (!Open(d))
                return 1;
            d.module.InitializePlugin();
            std::vector<double> change, floor, bare, ratio;
            for (int r = 0; r < rounds; r++) {
                change.push_back(Round(c.workload, r));
                floor.push_back(ChangeFloorOnce(file, floorFile, FloorWriteAfter(c.workload, file)));
                bare.push_back(FloorOnce(file, floorFile));
                ratio.push_back(change.back() / floor.back());
            }
            Close(d);
            double a = Percentile(change, 0.5), f = Percentile(floor, 0.5);
            if (size == 0 && (c.workload == 2 || c.workload == 5)) {
                /* The same change typed 2.2 s after the one before it
                 * (an add's undo made before the pause), when the file's
                 * time can tell a later write apart, against a floor
                 * timed after a pause of its own: it is to cost what one
                 * typed right after costs. */
                WriteOldText(file, text);
                if (!Open(d))
                    return 1;
                d.module.InitializePlugin();
                std::vector<double> apart, apartFloor;
                for (int r = 0; r < 8; r++) {
                    if (c.workload == 5)
                        sim::Type("/autotrade remove trader99");
                    Sleep(2200);
                    double start = Now();
                    sim::Type(c.workload == 5 ? "/autotrade trader99" : "/autotrade report");
                    apart.push_back((Now() - start) / 1000.0);
                    sim::ClearEvents();
                    Sleep(2200);
                    apartFloor.push_back(ChangeFloorOnce(file, floorFile, FloorWriteAfter(c.workload, file)));
                }
                Close(d);
                double p = Percentile(apart, 0.5), pf = Percentile(apartFloor, 0.5);
                printf("%-40s %8.0fK %10.3f %10.3f %8.2f (typed 2.2 s apart, its floor after a pause too; median of 8)\n",
                       "", (double)text.size() / 1024, p, pf, p / pf);
            }
            double b = Percentile(bare, 0.5);
            bool met = a <= 1.1 * f;
            missed += !met;
            printf("%-40s %8.0fK %10.3f %10.3f %8.2f %8.1f %10.3f %8.2f %s (median of the rounds' ratios %.2f)\n",
                   c.name, (double)text.size() / 1024, a, f, a / f, 1.1, b, a / b, met ? "met" : "MISSED",
                   Percentile(ratio, 0.5));
        }
    }
    DeleteFileA(floorFile.c_str());
    return missed;
}

} /* namespace */

int main(int argc, char** argv)
{
    /* profile_compare [rounds [before.dll now.dll]]
     * profile_compare rounds floor now.dll: each change against its floor alone */
    int rounds = argc > 1 ? atoi(argv[1]) : 50;
    if (argc == 4 && strcmp(argv[2], "floor") == 0) {
        Dll now{"now", argv[3], sim::MakeTemporaryDirectory("kestrin-now-"), {}};
        int missed = ChangesAgainstFloor(now, rounds);
        DeleteFileA((now.dir + "\\Kestrin.ini").c_str());
        RemoveDirectoryA(now.dir.c_str());
        return missed == 0 ? 0 : 3;
    }
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string platformFile = std::string(temp) + "kestrin-bench-platform.ini";
    std::string ownFile = std::string(temp) + "kestrin-bench-ours.ini";
    static const char* const names[] = {"LoadSettings, 100 names", "add at 99 / remove at 100, with load"};
    printf("%-40s %14s %14s %8s\n", "workload", "platform us", "Kestrin us", "ratio");
    for (int w = 0; w < 2; w++) {
        double platform = Time(Platform, platformFile, rounds, w);
        double ours = Time(Ours, ownFile, rounds * 10, w);
        printf("%-40s %14.1f %14.1f %8.1f\n", names[w], platform, ours, platform / ours);
    }
    DeleteFileA(platformFile.c_str());
    DeleteFileA(ownFile.c_str());
    if (argc < 4)
        return 0;
    Dll before{"before", argv[2], sim::MakeTemporaryDirectory("kestrin-before-"), {}};
    Dll now{"now", argv[3], sim::MakeTemporaryDirectory("kestrin-now-"), {}};
    int missed = CompareDlls(before, now, rounds);
    missed += ChangesAgainstFloor(now, rounds);
    for (Dll* d : {&before, &now}) {
        DeleteFileA((d->dir + "\\Kestrin.ini").c_str());
        RemoveDirectoryA(d->dir.c_str());
    }
    return missed == 0 ? 0 : 3;
}
