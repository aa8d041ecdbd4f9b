// The real controller program with the simulated VXM240: the record-programming dialog shown as
// before an event-driven recording and used through its controls by name, the instrument's
// clock set from it, and the programming kept in a project that a fresh controller opens.
#include <gtest/gtest.h>

#include <wx/datetime.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "tests/controller/app/controlledapp.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

using apptest::ControlledApp;
using apptest::Occurrences;
using yrk::test::SimOptions;
using yrk::test::SimProcess;

namespace
{

// The note the door writes for "programming show": the list's entries and the start picker.
std::string Shown(const std::string& messages)
{
    const size_t at = messages.rfind("programming list");
    if (at == std::string::npos)
        return {};
    return messages.substr(at, messages.find('\n', at) - at);
}

// Asks the door to show the dialog until what it shows holds `want`: the pages hand their
// changes to the list through the event queue, so one look may come before the list follows.
std::string ShowUntil(ControlledApp& run, const std::function<bool(const std::string&)>& want)
{
    std::string shown;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const size_t before = Occurrences(run.app->Messages(), "programming list");
        run.Command("programming show");
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(10));
        while (Occurrences(run.app->Messages(), "programming list") == before &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = Shown(run.app->Messages());
        if (want(shown))
            break;
    }
    return shown;
}

std::vector<std::string> LoggedStarting(const SimProcess& sim, const std::string& start)
{
    std::vector<std::string> out;
    for (const auto& line : sim.LoggedLines())
        if (line.rfind(start, 0) == 0)
            out.push_back(line);
    return out;
}

} // namespace

TEST(RecordProgrammingRoad, ClockAndProgrammingThroughTheDialogSurviveAProject)
{
    SimOptions options;
    options.model = "VXM240";
    options.args = {"--deterministic"};
    SimProcess sim(options);
    {
        // An instrument whose clock runs an hour behind.
        const wxDateTime behind = wxDateTime::Now() - wxTimeSpan::Hours(1);
        yrk::test::TtyClient tty(sim.Link());
        tty.Write(behind.Format("DATE %Y,%m,%d\nTIME %H,%M,%S\n").ToStdString());
        ASSERT_TRUE(sim.WaitForLogged(behind.Format("TIME %H,%M,%S").ToStdString()));
    }
    const std::string folder = yrk::test::MakeTempDir("prog");
    // Removed however the test ends.
    struct Remove
    {
        std::string path;
        ~Remove() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    const std::string project = folder + "/programmed.jvp";
    std::string shownFirst;
    {
        ControlledApp run("prog1", {"JUVANO_TEST_DEVICE=" + sim.Link()});
        ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
        ASSERT_TRUE(sim.WaitForLogged("FRMT 1"));
        run.Command("programrecording");
        ASSERT_TRUE(run.app->WaitForMessage("command programrecording")) << run.app->Messages();

        const size_t times = LoggedStarting(sim, "TIME ").size();
        const wxDateTime before = wxDateTime::Now().SetMillisecond(0);
        run.Command("programming press synctime");
        ASSERT_TRUE(run.app->WaitForMessage("programming done press synctime"))
            << run.app->Messages();
        const wxDateTime after = wxDateTime::Now();
        ASSERT_TRUE(sim.WaitForLogged("ERRALL?"));
        const auto dates = LoggedStarting(sim, "DATE ");
        const auto timeLines = LoggedStarting(sim, "TIME ");
        ASSERT_EQ(timeLines.size(), times + 1);
        bool pcTime = false;
        for (wxDateTime t = before; !t.IsLaterThan(after); t += wxTimeSpan::Seconds(1))
            pcTime = pcTime || (dates.back() == t.Format("DATE %Y,%m,%d").ToStdString() &&
                                timeLines.back() == t.Format("TIME %H,%M,%S").ToStdString());
        EXPECT_TRUE(pcTime) << dates.back() << " " << timeLines.back();

        // Start in an hour, stop after 5 minutes and 1 second.
        run.Command("programming check starttimecheck 1");
        run.Command("programming time startdatetimectrl 3600");
        run.Command("programming check durationcheck 1");
        run.Command("programming type durationminutes 5");
        ASSERT_TRUE(run.app->WaitForMessage("programming done type durationminutes 5"))
            << run.app->Messages();
        shownFirst = ShowUntil(run,
                               [](const std::string& shown)
                               {
                                   return shown.find("05 minutes") != std::string::npos &&
                                          shown.find(" start=1 ") != std::string::npos;
                               });
        EXPECT_NE(shownFirst.find("[after timespan of 0 days, 00 hours, 05 minutes, 01 seconds "
                                  "stop recording]"),
                  std::string::npos)
            << shownFirst;
        EXPECT_TRUE(
            std::regex_search(shownFirst, std::regex(R"(\[at time \S+ \S+ start recording\])")))
            << shownFirst;
        EXPECT_NE(shownFirst.find(" start=1 "), std::string::npos) << shownFirst;
        // The trigger follows the picker: both name the same moment.
        const std::string picked = shownFirst.substr(shownFirst.find(" start=1 ") + 9);
        EXPECT_NE(shownFirst.find("[at time " + picked + " start recording]"), std::string::npos)
            << shownFirst;
        run.Command("programming press ok");
        ASSERT_TRUE(run.app->WaitForMessage("programming ok")) << run.app->Messages();
        // A complete programming asks nothing.
        EXPECT_EQ(run.app->Messages().find("Do you really want to continue?"), std::string::npos);

        run.Command("saveproject " + project);
        ASSERT_TRUE(run.app->WaitForMessage("command saveproject")) << run.app->Messages();
        ASSERT_TRUE(apptest::WaitUntil([&] { return std::filesystem::exists(project); }, 10));
        run.Command("quit");
        EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
    }
    {
        ControlledApp run("prog2", {"JUVANO_TEST_DEVICE=" + sim.Link()});
        ASSERT_TRUE(run.app->WaitForMessage("connected VXM240")) << run.app->Messages();
        run.Command("openproject " + project);
        ASSERT_TRUE(run.app->WaitForMessage("command openproject")) << run.app->Messages();
        run.Command("programrecording");
        EXPECT_EQ(ShowUntil(run, [&](const std::string& shown) { return shown == shownFirst; }),
                  shownFirst);
        run.Command("programming press ok");
        ASSERT_TRUE(run.app->WaitForMessage("programming ok")) << run.app->Messages();
        run.Command("quit");
        EXPECT_EQ(run.app->Wait(30), 0) << run.app->Messages();
    }
}
