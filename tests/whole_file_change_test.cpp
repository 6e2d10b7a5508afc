/* A change made while the settings file is gone writes the whole of
 * memory as a new file: the player is told it was written again only
 * when it was. The plug-in's library with the simulated host, to make the
 * INI layer's writes fail at its fault seam. Native only. */
#if !defined(_WIN32)
#include <algorithm>
#include <filesystem>

#include "plugin/lifecycle.h"
#include "library_command.h"
#include "plugin_fixture.h"
#include "profile/ini_profile.h"

namespace {

IniStep FailingStep;

int FailOneStep(IniStep step)
{
    return step == FailingStep;
}

class WholeFileChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::Reset(dir.path());
        IniForget();
        test::WriteFile(dir.file("Kestrin.ini"), "[Settings]\r\nEchoTradeInfo=FALSE\r\n[Names]\r\nName0=bob\r\n");
        PluginAttach();
        PluginInitialize();
    }
    void TearDown() override
    {
        IniFailHook = nullptr;
        PluginShutdown();
        PluginDetach();
    }
    std::vector<std::string> Say(const std::string& args) { return test::SayToLibrary(args); }
    std::string Path() const { return test::ShownIniPath(dir.path()); }
    std::string Gone() const
    {
        return "\arKestrin\aw::\ay" + Path() + " is gone; keeping your options and list, and writing nothing until it is back.";
    }
    std::string WroteAgain() const
    {
        return "\arKestrin\aw::\ay" + Path() + " was gone; wrote it again from your options and list.";
    }
    std::string NotSaved() const { return "\arKestrin\aw::\ayCould not write " + Path() + "; nothing changed."; }
    test::TempDir dir;
};

/* The file gone, and each step of writing the new one failing in turn:
 * no line says it was written again, the change is told as not saved,
 * and nothing is left in the folder. With the writes working again, the
 * same change writes the file and says so. */
TEST_F(WholeFileChange, AFailedWholeWriteIsNotToldAsWrittenAgain)
{
    for (IniStep step : {IniStepOpen, IniStepWrite, IniStepFlush, IniStepClose, IniStepRename}) {
        SCOPED_TRACE((int)step);
        std::filesystem::remove(dir.file("Kestrin.ini"));
        FailingStep = step;
        IniFailHook = FailOneStep;
        std::vector<std::string> said = Say("report");
        IniFailHook = nullptr;
        EXPECT_EQ(std::count(said.begin(), said.end(), WroteAgain()), 0);
        EXPECT_EQ(said.back(), NotSaved());
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
    std::vector<std::string> said = Say("report");
    EXPECT_EQ(said, std::vector<std::string>({WroteAgain(), "ReportTradeReject is now: \arOFF"}));
    EXPECT_EQ(test::Lf(test::ReadFile(dir.file("Kestrin.ini"))),
              test::WholeSettings({{"EchoTradeInfo", false}, {"ReportTradeReject", false}}) + "[Names]\nName0=bob\n");
}

} /* namespace */
#endif
