/*
 * The settings workloads of one load, one add at 99 names and one remove at
 * 100, through the platform's private-profile functions and through
 * Kestrin's own INI layer, in one Windows program (run under Wine), timed
 * and reported as a ratio.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "config/ini_profile.h"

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
    static const char* const flags[] = {"AutoAcceptEveryone", "ReportTradeReject", "EchoTradeInfo",
                                        "AllowGoldandLowerDump", "AutoReject"};
    char buffer[2048];
    for (const char* flag : flags) {
        l.get("Settings", flag, "TRUE", buffer, sizeof buffer, path);
        l.write("Settings", flag, strncmp(buffer, "TRUE", 4) == 0 ? "TRUE" : "FALSE", path);
    }
    l.get("Settings", "AutoDelay", "0", buffer, sizeof buffer, path);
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

} /* namespace */

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 50;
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
    return 0;
}
