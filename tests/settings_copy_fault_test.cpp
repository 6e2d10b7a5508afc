/* A whole new file, built in a copy when Kestrin.ini has gone, with one
 * write of its building failing: the copy is never put in the file's
 * place with a key missing (which would give strangers the accept-all
 * default, or lose names), and it is gone at once, not left for the next
 * start. The plug-in's library with the simulated host, for the INI
 * layer's fault seam. */
#include <algorithm>
#include <filesystem>

#include "profile/ini_profile.h"
#include "plugin/lifecycle.h"
#include "library_command.h"
#include "plugin_fixture.h"

namespace {

int FailingCall = -1;
int Calls = 0;

/* Fails one call of the rewrite steps, counted from the hook's setting. */
int FailOneCall(IniStep step)
{
    if (step > IniStepRename)
        return 0;
    return ++Calls == FailingCall;
}

class SettingsCopyFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::Reset(dir.path());
        IniForget();
        PluginAttach();
        SetIni("[Settings]\nAutoAcceptEveryone=FALSE\nReportTradeReject=FALSE\nEchoTradeInfo=FALSE\n"
               "AllowGoldandLowerDump=FALSE\nAutoReject=FALSE\nAutoDelay=7\n[Names]\nName0=bob\nName1=alice\n");
        PluginInitialize();
    }
    void TearDown() override
    {
        IniFailHook = nullptr;
        FailingCall = -1;
        PluginShutdown();
        PluginDetach();
    }
    void SetIni(const std::string& text) { test::WriteFile(dir.file("Kestrin.ini"), text); }
    void Type(const std::string& args) { test::TypeIntoLibrary(args); }
    std::vector<std::string> Leftovers() const { return test::BesideIni(dir.path()); }

    test::TempDir dir;
};

/* Each call of the rewrite steps of the whole new file, failing in turn
 * (the file gone after the load, then one change): the folder holds
 * either no file and no copy, or a whole file with every option and name
 * of memory and the change. */
TEST_F(SettingsCopyFaults, AWholeNewFileWithAFailedStepIsNeverPutInPlaceNorLeftBehind)
{
    const std::string whole = test::WholeSettings({{"AutoAcceptEveryone", false}, {"ReportTradeReject", false},
                                                   {"EchoTradeInfo", true}, {"AllowGoldandLowerDump", false},
                                                   {"AutoReject", false}},
                                                  {{"AutoDelay", 7}}, "\r\n") +
                              "[Names]\r\nName0=bob\r\nName1=alice\r\n";
    int failedRuns = 0;
    for (int call = 1; call <= 60; call++) {
        SCOPED_TRACE(call);
        std::filesystem::remove(dir.file("Kestrin.ini"));
        Calls = 0;
        FailingCall = call;
        IniFailHook = FailOneCall;
        Type("echo");
        IniFailHook = nullptr;
        bool made = test::FileExists(dir.file("Kestrin.ini"));
        if (made)
            EXPECT_EQ(test::ReadFile(dir.file("Kestrin.ini")), whole);
        else
            failedRuns++;
        EXPECT_EQ(Leftovers(), std::vector<std::string>());
        /* Back as it was, for the next round. */
        SetIni("[Settings]\nAutoAcceptEveryone=FALSE\nReportTradeReject=FALSE\nEchoTradeInfo=FALSE\n"
               "AllowGoldandLowerDump=FALSE\nAutoReject=FALSE\nAutoDelay=7\n[Names]\nName0=bob\nName1=alice\n");
        Type("reload");
    }
    EXPECT_GT(failedRuns, 5) << "every step of the building was made to fail at least once";
}

} /* namespace */
