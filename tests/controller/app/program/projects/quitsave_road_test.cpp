// The save a quit asks for (File, Quit: "Do you want to save project ...?", Yes), through the real
// controller
// and the simulated instrument while rows flow: the instrument's configuration is read into the
// project as any save reads it, because nothing is refused before the quit can no longer be turned
// back. A save that fails at the quit turns the quit back: the controller goes on working as
// before, asks the instrument again (its cycle when the acquisition starts again) and a later
// save reads the configuration.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "controller/app/core/project/jvproject.h"
#include "controller/app/core/project/jvprojectdevice.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/program/launchedplugins.h"
#include "tests/controller/app/road/road.h"
#include "tests/support/vxmsimprocess.h"

using namespace apptest;
using yrk::test::SimProcess;

namespace
{

size_t ConfigurationValues(const std::string& path)
{
    yrk::JVProject project;
    if (!project.Load(wxString::FromUTF8(path)))
        return 0;
    return project.GetConfiguration().GetValues().GetCount();
}

size_t Count(const std::vector<std::string>& lines, const std::string& line, size_t from = 0)
{
    return size_t(
        std::count(lines.begin() + long(std::min(from, lines.size())), lines.end(), line));
}

// A project of the simulated instrument, opened by the real controller with one test plug-in
// whose rows flow.
class QuitSave : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.AddTest("addon_test"));
        yrk::DeviceData identity;
        yrk::ProbeDevice(
            yrk::DeviceData(yrk::INTERFACE_SERIAL, wxString::FromUTF8(m_sim.Link()), 115200),
            &identity);
        ASSERT_TRUE(identity.IsValid());
        std::filesystem::create_directories(m_work + "/bench");
        m_project = m_work + "/bench/first.jvp";
        yrk::JVProject project;
        project.SetDevice(identity);
        ASSERT_TRUE(project.Save(wxString::FromUTF8(m_project)));
        ASSERT_EQ(ConfigurationValues(m_project), 0u);

        m_app = std::make_unique<ControlledApp>(
            "quitsave",
            std::vector<std::string>{JournalPattern(m_work), "JV_TESTPLUGIN_REQUEST=UTRMS:1",
                                     "JUVANO_TEST_AUTOSTART=1"},
            "[paths]\nplugins=" + m_folder.Dir() + "\n");
        AppProcess& app = *m_app->app;
        m_app->Command("openproject " + m_project);
        ASSERT_TRUE(app.WaitForMessage("from the project has been connected.")) << app.Messages();
        m_app->Command("link vxm://plugins/start?" + m_folder.Path("addon_test"));
        ASSERT_TRUE(app.WaitForMessage("plugin name Test plug-in (ID: 1001)")) << app.Messages();
        ASSERT_TRUE(m_sim.WaitForLogged("CONT ON", 30000)) << app.Messages();
    }

    SimProcess m_sim{[]
                     {
                         yrk::test::SimOptions options;
                         options.args = {"--deterministic"};
                         return options;
                     }()};
    PluginDir m_folder{"quitsave"};
    std::string m_work = MakeTempDir();
    LaunchedGuard m_guard{m_work, m_folder.Dir()};
    std::string m_project;
    std::unique_ptr<ControlledApp> m_app;
};

TEST_F(QuitSave, TheQuitsOwnSaveKeepsTheInstrumentsConfiguration)
{
    AppProcess& app = *m_app->app;
    m_app->Command("answer yes");
    m_app->Command("menu 1005");
    ASSERT_EQ(app.Wait(60), 0) << app.Messages();
    EXPECT_EQ(app.Messages().find("Error reading configuration."), std::string::npos)
        << app.Messages();
    EXPECT_GT(ConfigurationValues(m_project), 10u) << app.Messages();
    EXPECT_TRUE(m_sim.WaitForLastLogged("GTL")) << "the goodbye is the last the instrument hears";
}

TEST_F(QuitSave, ASaveThatFailsAtTheQuitLeavesTheControllerWorking)
{
    AppProcess& app = *m_app->app;
    std::filesystem::remove_all(m_work + "/bench");
    const size_t mark = m_sim.LoggedLines().size();
    m_app->Command("answer yes");
    m_app->Command("menu 1005");
    ASSERT_TRUE(app.WaitForMessage("project saved 0", 60)) << app.Messages();
    ASSERT_TRUE(app.WaitForMessage("Error saving project")) << app.Messages();
    // The acquisition starts again after the failed save: its cycle is asked as before it.
    ASSERT_TRUE(WaitUntil([&] { return Count(m_sim.LoggedLines(), "CONT ON", mark) > 0; }, 30))
        << app.Messages();
    EXPECT_GT(Count(m_sim.LoggedLines(), "CYCL?", mark), 0u) << app.Messages();
    EXPECT_EQ(::kill(app.Pid(), 0), 0) << "the controller goes on";

    const std::string later = m_work + "/later.jvp";
    m_app->Command("saveproject " + later);
    ASSERT_TRUE(app.WaitForMessage("project saved 1", 60)) << app.Messages();
    EXPECT_EQ(app.Messages().find("Error reading configuration."), std::string::npos)
        << app.Messages();
    EXPECT_GT(ConfigurationValues(later), 10u) << app.Messages();
    m_app->Command("answer no");
    m_app->Command("quit");
    EXPECT_EQ(app.Wait(60), 0) << app.Messages();
}

} // namespace

namespace
{

// A quit signal while the instrument's own menus are open ("Device", "Configure"): the menus end
// and the quit with them; the measuring mode the window asks for afterwards is not asked, which is
// no error to report.
TEST(QuitFrom, TheRemoteMenuReportsNoFailureOfTheQuitsOwn)
{
    CaptureRoad run("quitremote", {}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    ASSERT_TRUE(road.Sim().WaitForLogged("FRMT 1")) << road.Report();
    ASSERT_TRUE(road.Command("menu 1022")) << road.Report();
    ASSERT_TRUE(road.App().WaitForMessage("remote configuration")) << road.Report();
    ASSERT_TRUE(road.Sim().WaitForLogged("*CLS;FRMT 0")) << road.Report();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(::kill(road.App().Pid(), SIGTERM), 0);
    EXPECT_EQ(road.App().Wait(30), 0) << road.Report();
    EXPECT_EQ(road.App().Messages().find("Error updating measuring mode"), std::string::npos)
        << road.Report();
}

// A quit signal while a plug-in holds the instrument alone (exclusive mode): the mode ends with
// the quit, and the measuring mode the window asks for at its end is not asked, which is no error
// to report.
TEST(QuitFrom, TheExclusiveModeReportsNoFailureOfTheQuitsOwn)
{
    CaptureRoad run("quitexclusive", {}, "VXM240");
    Road& road = *run;
    ASSERT_TRUE(road.Ok()) << road.Report();
    ASSERT_TRUE(road.Sim().WaitForLogged("FRMT 1")) << road.Report();
    PolitePlugin alone(road.Port());
    ASSERT_TRUE(alone.Send(2, {'*', 'I', 'D', 'N', '?', '\n'})) << road.Report();
    ASSERT_TRUE(alone.WaitForCode(9)) << "exclusive mode " << road.Report();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::kill(road.App().Pid(), SIGTERM), 0);
    EXPECT_EQ(road.App().Wait(30), 0) << road.Report();
    EXPECT_EQ(road.App().Messages().find("Error updating measuring mode"), std::string::npos)
        << road.Report();
}

} // namespace
