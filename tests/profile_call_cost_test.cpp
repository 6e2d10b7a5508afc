/* What a load and each command cost in calls of the platform's
 * private-profile functions, counted (not timed) in the built Kestrin.dll
 * under the simulated host: the DLL's imports of those functions are
 * pointed at counting forwarders once it is loaded. Windows only. */
#include <windows.h>

#include <string.h>

#include <algorithm>
#include <cstdio>

#include "import_redirect.h"
#include "trade_fixture.h"

namespace {

struct ProfileCalls {
    unsigned long readKey, readSection, writeKey, writeSection;
    unsigned long all() const { return readKey + readSection + writeKey + writeSection; }
};
ProfileCalls Counted;

DWORD WINAPI CountReadKey(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size, LPCSTR path)
{
    Counted.readKey++;
    return GetPrivateProfileStringA(section, key, def, buffer, size, path);
}
DWORD WINAPI CountReadSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR path)
{
    Counted.readSection++;
    return GetPrivateProfileSectionA(section, buffer, size, path);
}
BOOL WINAPI CountWriteKey(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path)
{
    Counted.writeKey++;
    return WritePrivateProfileStringA(section, key, value, path);
}
BOOL WINAPI CountWriteSection(LPCSTR section, LPCSTR keys, LPCSTR path)
{
    Counted.writeSection++;
    return WritePrivateProfileSectionA(section, keys, path);
}

/* Points the module's imports of the four functions at the forwarders;
 * returns how many it found. */
int CountProfileCalls(void* module)
{
    struct Forward {
        const char* name;
        void* to;
    };
    const Forward forwards[] = {{"GetPrivateProfileStringA", (void*)CountReadKey},
                                {"GetPrivateProfileSectionA", (void*)CountReadSection},
                                {"WritePrivateProfileStringA", (void*)CountWriteKey},
                                {"WritePrivateProfileSectionA", (void*)CountWriteSection}};
    int found = 0;
    for (const Forward& f : forwards)
        found += sim::RedirectImport(module, f.name, f.to);
    return found;
}

class ProfileCallCost : public test::TradeTest {
protected:
    /* Loads the DLL, counts its calls, then InitializePlugin. */
    void StartCounting()
    {
        Load();
        ASSERT_EQ(CountProfileCalls(module.handle), 4) << "the four private-profile imports";
        Counted = ProfileCalls();
        module.InitializePlugin();
    }
    /* Dates the file an hour back and loads it again: a file written in
     * the last two seconds always counts as changed (its time may not show
     * a second write), so only a settled file is known unchanged by a
     * look alone. */
    void Settle()
    {
        HANDLE h = CreateFileA(iniPath().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, 0, NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t;
        t.LowPart = now.dwLowDateTime;
        t.HighPart = now.dwHighDateTime;
        t.QuadPart -= 36000000000ull; /* one hour in 100 ns */
        FILETIME past;
        past.dwLowDateTime = t.LowPart;
        past.dwHighDateTime = t.HighPart;
        SetFileTime(h, NULL, NULL, &past);
        CloseHandle(h);
        Type("/autotrade reload");
    }
    template <typename F>
    ProfileCalls Measure(F run)
    {
        Counted = ProfileCalls();
        run();
        return Counted;
    }
    static std::string Names(int n, size_t length)
    {
        std::string names;
        for (int i = 0; i < n; i++)
            names += "Name" + std::to_string(i) + "=" + std::string(length, (char)('a' + i % 26)) + std::to_string(i) +
                     "\n";
        return names;
    }
    /* A Settings section in normal form: a load writes nothing to it. */
    static std::string Normal()
    {
        return test::NormalIni({{"EchoTradeInfo", false}, {"AutoReject", false}}) + "AutoDelay=20\n";
    }
};

struct Expected {
    unsigned long readKey, readSection, writeKey, writeSection;
};

void ExpectCalls(const ProfileCalls& got, const Expected& want)
{
    EXPECT_EQ(got.readKey, want.readKey) << "GetPrivateProfileStringA";
    EXPECT_EQ(got.readSection, want.readSection) << "GetPrivateProfileSectionA";
    EXPECT_EQ(got.writeKey, want.writeKey) << "WritePrivateProfileStringA";
    EXPECT_EQ(got.writeSection, want.writeSection) << "WritePrivateProfileSectionA";
}

/* InitializePlugin reads each section once and writes only the flags that
 * are not in normal form; a load that wrote a flag reads both sections
 * once more, to see that the file still means what it read (a rewrite
 * can make an earlier line the first section of a name). */
TEST_F(ProfileCallCost, TheFirstLoadReadsEachSectionOnce)
{
    struct Case {
        const char* what;
        bool file;
        std::string settings;
        Expected calls;
    };
    const std::string upper = "AutoAcceptEveryone=TRUE";
    std::string lowered = test::NormalIni({{"EchoTradeInfo", false}, {"AutoReject", false}});
    lowered.replace(lowered.find(upper), upper.size(), "AutoAcceptEveryone=true");
    /* A hand-written section of three flags, one of them quoted: a write
     * for each flag it lacks and one for the quoted one. */
    const std::string lacking = test::MissingFlagLines({"ReportTradeReject", "EchoTradeInfo", "AutoReject"});
    const unsigned long missing = (unsigned long)std::count(lacking.begin(), lacking.end(), '\n');
    const unsigned long flags = (unsigned long)test::ExpectedFlags().size();
    const Case cases[] = {
        {"normal form", true, Normal(), {0, 2, 0, 0}},
        {"one flag in lower case", true, lowered, {0, 4, 1, 0}},
        {"flags missing, one quoted", true,
         "[Settings]\nReportTradeReject=TRUE\nEchoTradeInfo=FALSE\nAutoReject=\"TRUE\"\n", {0, 4, missing + 1, 0}},
        /* Both sections read empty from a missing file, then read back
         * after the write-back; the Names section the new file lacks reads
         * empty from a file that is there, so it is read once more. */
        {"no file", false, "", {0, 5, flags, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unload();
        if (c.file)
            SetIni(c.settings + "[Names]\n" + Names(100, 8));
        else
            DeleteFileA(iniPath().c_str());
        StartCounting();
        ExpectCalls(Counted, c.calls);
    }
}

/* A section the platform answers as empty may be a file it could not
 * open (another program holding it without sharing): only such a read is
 * made once more, under the look that holds the file. A file without
 * names costs a load one read more; a name added reads back at one read,
 * the last one removed at two; a section read from a missing file is looked
 * at, not read again (the "no file" case above). */
TEST_F(ProfileCallCost, OnlyASectionReadAsEmptyIsReadAgain)
{
    SetIni(Normal());
    StartCounting();
    ExpectCalls(Counted, {0, 3, 0, 0});
    Settle();
    ExpectCalls(Measure([&] { Type("/autotrade reload"); }), {0, 3, 0, 0});
    ExpectCalls(Measure([&] { Type("/autotrade Newcomer"); }), {0, 1, 0, 1});
    ExpectCalls(Measure([&] { Type("/autotrade remove Newcomer"); }), {0, 2, 0, 1});
    EXPECT_EQ(Ini().find("Newcomer"), std::string::npos) << Ini();
}

/* Each command with 100 names on a settled file: two section reads for
 * a load, and one write for what it stores; a change reads back only the
 * section it wrote (Settings for an option, Names for the list), and a
 * delay refused loads the whole file. */
TEST_F(ProfileCallCost, EachCommandReadsTwoSectionsAndWritesWhatItStores)
{
    struct Case {
        std::string command;
        Expected calls;
    };
    const Case cases[] = {
        {"/autotrade reload", {0, 2, 0, 0}},
        {"/autotrade report", {0, 1, 1, 0}},
        {"/autotrade off", {0, 1, 1, 0}},
        {"/autotrade on", {0, 1, 1, 0}},
        {"/autotrade delay 30", {0, 1, 1, 0}},
        {"/autotrade delay 900", {0, 2, 0, 0}},
        {"/autotrade remove " + std::string(8, 'a' + 50 % 26) + "50", {0, 1, 0, 1}},
        {"/autotrade Newcomer", {0, 1, 0, 1}},
        {"/autotrade Newcomer", {0, 0, 0, 0}},
        {"/autotrade list", {0, 0, 0, 0}},
        {"/autotrade help", {0, 0, 0, 0}},
    };
    SetIni(Normal() + "[Names]\n" + Names(100, 8));
    StartCounting();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Settle();
        std::string before = Ini();
        ExpectCalls(Measure([&] { Type(c.command); }), c.calls);
        EXPECT_EQ(Ini() != before, c.calls.writeKey + c.calls.writeSection > 0) << "the file changes with a write";
    }
}

/* A change soon after this client's own change does not load the file
 * again: the file is as that change left it, which this client knows by
 * its size and times, although it was written in the last two seconds.
 * So two changes typed back to back cost what two typed apart cost. */
TEST_F(ProfileCallCost, AChangeRightAfterItsOwnCostsWhatOneTypedLaterCosts)
{
    struct Case {
        const char* what;
        std::string first, second;
        std::vector<std::string> undo; /* back to the file before first */
    };
    const Case cases[] = {
        {"two toggles", "/autotrade report", "/autotrade echo", {"/autotrade report", "/autotrade echo"}},
        {"a toggle, then a name", "/autotrade gold", "/autotrade Dana", {"/autotrade gold", "/autotrade remove Dana"}},
        {"a name, then a toggle", "/autotrade Erin", "/autotrade reject", {"/autotrade remove Erin", "/autotrade reject"}},
        {"a name, then its removal", "/autotrade Finn", "/autotrade remove Finn", {}},
    };
    SetIni(Normal() + "[Names]\n" + Names(90, 8)); /* room for the names added */
    StartCounting();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settle();
        Type(c.first);
        Settle();
        ProfileCalls apart = Measure([&] { Type(c.second); });
        for (const std::string& u : c.undo)
            Type(u);
        Settle();
        Type(c.first);
        ProfileCalls backToBack = Measure([&] { Type(c.second); });
        ExpectCalls(backToBack, {apart.readKey, apart.readSection, apart.writeKey, apart.writeSection});
        EXPECT_EQ(apart.writeKey + apart.writeSection, 1u) << "the second command is a change";
        for (const std::string& u : c.undo)
            Type(u);
    }
}

/* A name's add or removal reads back Names alone and writes no flag,
 * even after a load that wrote one back into normal form: the Settings
 * it did not read is as that load left it. */
TEST_F(ProfileCallCost, ANameChangeAfterAFlagWrittenBackWritesNoFlag)
{
    std::string settings = test::NormalIni({{"EchoTradeInfo", false}, {"AutoReject", false}});
    const std::string upper = "AutoAcceptEveryone=TRUE";
    settings.replace(settings.find(upper), upper.size(), "AutoAcceptEveryone=true");
    SetIni(settings + "[Names]\n" + Names(90, 8));
    StartCounting();
    ExpectCalls(Counted, {0, 4, 1, 0});
    ExpectCalls(Measure([&] { Type("/autotrade Newcomer"); }), {0, 1, 0, 1});
    ExpectCalls(Measure([&] { Type("/autotrade remove Newcomer"); }), {0, 1, 0, 1});
    EXPECT_NE(Ini().find("AutoAcceptEveryone=TRUE"), std::string::npos) << Ini();
}

/* A change that finds the file gone writes it whole from memory (every
 * option, then the list, then the change) and so reads back both
 * sections, whichever one the change itself wrote; the file then holds
 * the options and list that memory held, with the change. */
TEST_F(ProfileCallCost, AChangeToAFileGoneWritesItWholeAndReadsBothBack)
{
    struct Case {
        std::string command;
        unsigned long keys, sections; /* the change's own writes */
        const char* shows;            /* a line of the file written */
    };
    const unsigned long options =
        (unsigned long)(test::ExpectedFlags().size() + test::ExpectedNumbers().size());
    const Case cases[] = {
        {"/autotrade Newcomer", 0, 1, "Name90=Newcomer"},
        {"/autotrade report", 1, 0, "ReportTradeReject=FALSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Unload();
        SetIni(Normal() + "[Names]\n" + Names(90, 8));
        StartCounting();
        Settle();
        ASSERT_TRUE(DeleteFileA(iniPath().c_str()));
        ExpectCalls(Measure([&] { Type(c.command); }), {0, 2, options + c.keys, 1 + c.sections});
        std::string after = Ini();
        EXPECT_NE(after.find(c.shows), std::string::npos) << after;
        EXPECT_NE(after.find("AutoDelay=20"), std::string::npos) << "the options memory held";
        EXPECT_NE(after.find("Name89="), std::string::npos) << "the list memory held";
    }
}

/* A section too long for one read is read key by key, as before. */
TEST_F(ProfileCallCost, ASectionBeyondTheBufferIsReadKeyByKey)
{
    SetIni(Normal() + "[Names]\n" + Names(100, 1000));
    StartCounting();
    ExpectCalls(Counted, {100, 2, 0, 0});
    EXPECT_EQ(ProfileCalls(Measure([&] { Type("/autotrade reload"); })).readKey, 100u);
    std::string before = Ini();
    Type("/autotrade list");
    EXPECT_EQ(Ini(), before);
}

TEST_F(ProfileCallCost, FramesCallNone)
{
    SetIni(Normal() + "[Names]\n" + Names(100, 8));
    StartCounting();
    Settle();
    Open("Bob");
    EXPECT_EQ(Measure([&] { Frames(3); }).all(), 0u);
    Put(9, "Item", true, 5, 20);
    EXPECT_EQ(Measure([&] { Decide(); }).all(), 0u);
    EXPECT_EQ(Measure([&] { Frames(40); }).all(), 0u) << "the delay and its press";
    EXPECT_FALSE(Commands().empty()) << "the trade was decided and pressed";
    EXPECT_EQ(Measure([&] { Frames(3); }).all(), 0u);
}

} /* namespace */
