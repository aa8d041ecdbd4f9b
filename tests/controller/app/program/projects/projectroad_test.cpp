// A project's whole round: the real controller opens a project that names the simulated
// instrument and holds triggers, starts two test plug-ins, and saves the project while rows
// flow; the file is read by another zip and XML reader; a fresh controller started with the
// file finds the instrument again, gives it its configuration and starts both plug-ins with
// their numbers, and each gets its own configuration back. The plug-in panel's state goes into
// the file and comes back from it. A project's configuration sends only the model's settings, and
// its plug-ins start as their start links would, no more than the server serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "controller/app/core/plugins/server/jvserver.h"
#include "controller/app/core/project/jvproject.h"
#include "controller/app/core/project/jvprojectdevice.h"
#include "controller/recording/recordingtrigger.h"
#include "tests/controller/app/controlledapp.h"
#include "tests/controller/app/mailedconfig.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/program/launchedplugins.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

using namespace apptest;
using yrk::test::SimProcess;

namespace
{

size_t RowsOf(const LaunchedPlugin& plugin)
{
    return size_t(std::count_if(plugin.lines.begin(), plugin.lines.end(),
                                [](const std::string& l) { return l.rfind("row ", 0) == 0; }));
}

// The plug-ins of one controller: their command line names its port, and they are none of
// the earlier ones (a later controller may get the same port).
std::vector<LaunchedPlugin> PluginsOf(const std::string& journals, uint16_t port,
                                      const std::set<pid_t>& earlier = {})
{
    std::vector<LaunchedPlugin> mine;
    for (const LaunchedPlugin& p : LaunchedPlugins(journals))
        if (p.args.size() > 6 && p.args.substr(p.args.size() - 6) == " " + std::to_string(port) &&
            !earlier.count(p.pid))
            mine.push_back(p);
    return mine;
}

// Every journal, for a failure's message (rows left out).
std::string Journals(const std::string& journals)
{
    std::string all;
    for (const LaunchedPlugin& p : LaunchedPlugins(journals))
    {
        all += "--- " + std::to_string(p.pid) + "\n";
        for (const std::string& line : p.lines)
            if (line.rfind("row ", 0) != 0)
                all += line + "\n";
    }
    return all;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line)
            return i;
    return lines.size();
}

TEST(ProjectRoad, SavedWhileAcquiringAndOpenedAgainByAFreshController)
{
    PluginDir folder("bench #2");
    ASSERT_TRUE(folder.AddTest("addon_test"));
    const std::string program = folder.Path("addon_test");
    yrk::test::SimOptions options;
    options.args = {"--deterministic"};
    SimProcess sim(options);
    const std::string work = MakeTempDir();
    LaunchedGuard guard(work, folder.Dir());

    // The project to begin with: the instrument, triggers, no plug-ins.
    yrk::DeviceData identity;
    yrk::ProbeDevice(yrk::DeviceData(yrk::INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200),
                     &identity);
    ASSERT_TRUE(identity.IsValid());
    const std::string first = work + "/first.jvp";
    {
        yrk::JVProject project;
        project.SetDevice(identity);
        project.GetTriggers().SetTimeTrigger(wxDateTime(3, wxDateTime::Mar, 2030, 1, 2, 3),
                                             yrk::TRIGGER_RECORD_START);
        project.GetTriggers().SetDurationTrigger(wxTimeSpan(0, 10, 0), yrk::TRIGGER_RECORD_STOP);
        project.GetTriggers().AddMeasuringValueTrigger(Voltage(), yrk::TRIGGER_COMPOP_GT, "240",
                                                       yrk::TRIGGER_RECORD_STOP);
        ASSERT_TRUE(project.Save(wxString::FromUTF8(first)));
    }
    const std::string settings = "[paths]\nplugins=" + folder.Dir() + "\n";
    const std::vector<std::string> env = {JournalPattern(work), "JV_TESTPLUGIN_REQUEST=UTRMS:1",
                                          "JUVANO_TEST_AUTOSTART=2"};
    std::filesystem::create_directories(work + "/saved #2");
    const std::string saved = work + "/saved #2/Pr\xC3\xBC"
                                     "f \xE2\x82\xAC.jvp";

    uint16_t port1 = 0;
    size_t mark = 0;
    {
        ControlledApp one("road1", env, settings);
        AppProcess& app = *one.app;
        port1 = ServerPort(app);
        ASSERT_NE(port1, 0);
        one.Command("openproject " + first);
        ASSERT_TRUE(app.WaitForMessage("project device 0")) << app.Messages();
        ASSERT_TRUE(app.WaitForMessage("from the project has been connected.")) << app.Messages();
        one.Command("link vxm://plugins/start?" + program);
        ASSERT_TRUE(app.WaitForMessage("plugin name Test plug-in (ID: 1001)")) << app.Messages();
        one.Command("link vxm://plugins/start?" + program);
        ASSERT_TRUE(app.WaitForMessage("plugin name Test plug-in (ID: 1002)")) << app.Messages();
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                const auto plugins = PluginsOf(work, port1);
                return plugins.size() == 2 && RowsOf(plugins[0]) >= 5 && RowsOf(plugins[1]) >= 5;
            },
            60))
            << app.Messages();
        ASSERT_TRUE(sim.WaitForLogged("CONT ON"));
        mark = sim.LoggedLines().size();

        one.Command("saveproject " + saved);
        ASSERT_TRUE(app.WaitForMessage("project saved 1", 60)) << app.Messages();
        // The acquisition starts again once the file is written.
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                const auto lines = sim.LoggedLines();
                const size_t stop = IndexOf(lines, "STOP", mark);
                const size_t end = IndexOf(lines, "FRMT 1", IndexOf(lines, "FRMT 0", stop));
                return IndexOf(lines, "CONT ON", end) < lines.size();
            },
            60))
            << app.Messages();
        const auto lines = sim.LoggedLines();
        const size_t stop = IndexOf(lines, "STOP", mark);
        const size_t download = IndexOf(lines, "FRMT 0", stop);
        const size_t end = IndexOf(lines, "FRMT 1", download);
        ASSERT_LT(end, lines.size());
        EXPECT_LT(IndexOf(lines, "shead? 1", stop), end) << "the configuration was read";
        EXPECT_EQ(IndexOf(lines, "CONT ON", stop), IndexOf(lines, "CONT ON", end))
            << "no continuous output between the stop and the download's end";
        const size_t rowsBefore = RowsOf(PluginsOf(work, port1)[0]);
        EXPECT_TRUE(
            WaitUntil([&] { return RowsOf(PluginsOf(work, port1)[0]) > rowsBefore + 3; }, 60))
            << "rows flow again";

        one.Command("quit");
        EXPECT_EQ(app.Wait(60), 0) << app.Messages();
    }

    const std::string script = R"py(
import re, sys, zipfile, xml.dom.minidom, xml.etree.ElementTree as ET
path, link, program, idn = sys.argv[1:5]
z = zipfile.ZipFile(path)
assert z.testzip() is None
assert z.namelist() == ["project.xml", "plugin_0.xml", "plugin_1.xml"], z.namelist()
# Every document of the project, its declaration included, is one any XML reader takes.
for name in z.namelist():
    try:
        xml.dom.minidom.parseString(z.read(name))
    except Exception as e:
        raise AssertionError("%s: %s" % (name, e))
doc = z.read("project.xml")
assert doc.startswith(b'<?xml version="1.0" encoding="iso8859-1"?>'), doc[:60]
assert b'<project name="Pr\xfcf &#8364;" software_version="1.18">' in doc, doc[:120]
assert b"\xc3" not in doc
root = ET.fromstring(doc)
tags = [c.tag for c in root]
assert tags == ["controllergui", "date", "time", "device", "recordingtriggerlist",
                "VXMConfiguration", "plugin", "plugin"], tags
dev = root.find("device")
assert (dev.get("idn"), dev.get("type"), dev.get("port"), dev.get("baud")) == \
    (idn, "0", link, "115200"), dev.attrib
assert [t.tag for t in root.find("recordingtriggerlist")] == \
    ["timetrigger", "durationtrigger", "measuringvaluetrigger"]
config = root.find("VXMConfiguration")
assert config.find("info").get("idn") == idn, config.find("info").attrib
assert len(config.find("configvalues")) >= 5, len(config.find("configvalues"))
plugins = [(p.get("file"), p.get("exec")) for p in root.findall("plugin")]
assert plugins == [("plugin_0.xml", program), ("plugin_1.xml", program)], plugins
owners = []
for i in range(2):
    xml = z.read("plugin_%d.xml" % i)
    # As the plug-in sent it: its own UTF-8, untouched.
    assert b'<testplugin note="saved"/>' in xml, xml
    assert b'text="Gr\xfc\xdfe \xb5"' in xml, xml
    owners.append(re.search(rb'<testpluginowner serial="([0-9]+)"', xml).group(1).decode())
assert sorted(owners) == ["1001", "1002"], owners
print("ok " + " ".join(owners))
)py";
    const auto run =
        yrk::test::RunProgram({"/usr/bin/python3", "-c", script, saved, sim.Link(), program,
                               std::string(identity.GetIdnString().utf8_str())});
    ASSERT_EQ(run.out.substr(0, 3), "ok ") << run.All();
    std::istringstream owners(run.out.substr(3));
    std::string owner0, owner1;
    owners >> owner0 >> owner1;

    // A fresh controller with the file on its command line.
    std::set<pid_t> earlier;
    for (const LaunchedPlugin& p : LaunchedPlugins(work))
        earlier.insert(p.pid);
    mark = sim.LoggedLines().size();
    {
        ControlledApp two("road2", env, settings, {saved});
        AppProcess& app = *two.app;
        const uint16_t port2 = ServerPort(app);
        ASSERT_NE(port2, 0);
        ASSERT_TRUE(app.WaitForMessage("project device 0")) << app.Messages();
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                const auto plugins = PluginsOf(work, port2, earlier);
                return plugins.size() == 2 && plugins[0].Has("loaded note=saved") &&
                       plugins[1].Has("loaded note=saved");
            },
            60))
            << app.Messages() << Journals(work);
        const std::string port = std::to_string(port2);
        for (const LaunchedPlugin& p : PluginsOf(work, port2, earlier))
        {
            const auto words = CommandLineOf(p.pid);
            ASSERT_EQ(words.size(), 5u) << p.args;
            EXPECT_EQ(words[0], program);
            EXPECT_EQ(words[1], "-c");
            EXPECT_EQ(words[3], "-p");
            EXPECT_EQ(words[4], port);
            const std::string owner = words[2] == "0" ? owner0 : owner1;
            EXPECT_TRUE(words[2] == "0" || words[2] == "1") << p.args;
            EXPECT_TRUE(p.Has("loaded note=saved size=")) << p.args;
            bool own = false;
            for (const std::string& line : p.lines)
                own = own || (line.rfind("loaded note=saved", 0) == 0 &&
                              line.substr(line.size() - owner.size() - 6) == "owner=" + owner);
            EXPECT_TRUE(own) << "number " << words[2] << " gets the configuration of " << owner;
        }
        const auto lines = sim.LoggedLines();
        const std::vector<std::string> after(lines.begin() + std::min(mark, lines.size()),
                                             lines.end());
        EXPECT_NE(std::find(after.begin(), after.end(), "*IDN?"), after.end())
            << "the instrument was asked who it is";
        EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                                [](const std::string& l)
                                { return l.size() > 6 && l.substr(l.size() - 6) == ";*opc?"; }))
            << "the configuration was written to the instrument";
        two.Command("quit");
        EXPECT_EQ(app.Wait(60), 0) << app.Messages();
    }
    guard.KillRemaining();
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}

// The plug-in panel's state goes into the project ("plugins_hidden" 1 while it is expanded) and
// comes back when the project is opened; the panel is collapsed by a click on its header.
TEST(ProjectRoad, ThePluginPanelsStateIsSavedAndOpenedAgain)
{
    // The click must reach the controller, not a window of a test running beside this one.
    yrk::test::PrivateDisplay display;
    setenv("DISPLAY", display.Name().c_str(), 1);
    ControlledApp app("panel");
    ASSERT_NE(ServerPort(*app.app), 0) << app.app->Messages();
    ASSERT_FALSE(yrk::test::WaitForXWindow("^Juvano ", 30000, true, display.Name()).empty());

    // "pluginpanel expanded=<0|1> header=<x> <y> <width> <height>", asked anew.
    size_t asked = 0;
    const auto panel = [&]
    {
        app.Command("pluginpanel");
        ++asked;
        std::string line;
        WaitUntil(
            [&]
            {
                const std::string m = app.app->Messages();
                size_t n = 0, at = std::string::npos;
                for (size_t i = m.find("pluginpanel expanded="); i != std::string::npos;
                     i = m.find("pluginpanel expanded=", i + 1))
                    ++n, at = i;
                if (n < asked)
                    return false;
                line = m.substr(at, m.find('\n', at) - at);
                return true;
            },
            30);
        return line;
    };
    const auto expanded = [](const std::string& line) { return line.substr(21, 1); };
    size_t saves = 0;
    const auto save = [&](const std::string& path)
    {
        app.Command("saveproject " + path);
        ++saves;
        return WaitUntil(
            [&] { return Occurrences(app.app->Messages(), "project saved 1") == saves; }, 30);
    };
    const auto open = [&](const std::string& path)
    {
        app.Command("openproject " + path);
        return app.app->WaitForMessage("open project " + path, 30);
    };

    const std::string shown = app.home + "/shown.jvp", hidden = app.home + "/hidden.jvp";
    std::string line = panel();
    ASSERT_EQ(expanded(line), "1") << line << "\n" << app.app->Messages();
    ASSERT_TRUE(save(shown)) << app.app->Messages();
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "pluginpanel expanded=%*d header=%d %d %d %d", &x, &y,
                          &width, &height),
              4)
        << line;
    Xdotool({"mousemove", std::to_string(x + 40), std::to_string(y + height / 2), "click", "1"});
    ASSERT_TRUE(WaitUntil([&] { return expanded(panel()) == "0"; }, 30)) << app.app->Messages();
    ASSERT_TRUE(save(hidden)) << app.app->Messages();

    // Read by another zip and XML reader.
    const std::string script = R"py(
import sys, zipfile, xml.etree.ElementTree as ET
for path in sys.argv[1:]:
    gui = ET.fromstring(zipfile.ZipFile(path).read("project.xml")).find("controllergui")
    print(gui.get("plugins_hidden"))
)py";
    const auto run = yrk::test::RunProgram({"/usr/bin/python3", "-c", script, shown, hidden});
    EXPECT_EQ(run.out, "1\n0\n") << run.All();

    ASSERT_TRUE(open(shown)) << app.app->Messages();
    EXPECT_EQ(expanded(panel()), "1") << app.app->Messages();
    ASSERT_TRUE(open(hidden)) << app.app->Messages();
    EXPECT_EQ(expanded(panel()), "0") << app.app->Messages();
    app.Command("quit");
    EXPECT_EQ(app.app->Wait(60), 0) << app.app->Messages();
}

} // namespace

// A project comes from outside as a configuration file does: its configuration's entries that
// name commands of the instrument ("*RST", "*TST", "RESET") rather than settings of the model,
// and the values that their settings do not take, are named in the log when it is opened and
// never reach the instrument; its settings do.
TEST(ProjectRoad, AProjectsConfigurationSendsOnlyTheModelsSettings)
{
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    SimProcess sim;
    const std::string work = MakeTempDir();
    yrk::DeviceData identity;
    yrk::ProbeDevice(yrk::DeviceData(yrk::INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200),
                     &identity);
    ASSERT_TRUE(identity.IsValid());
    const std::string path = work + "/mailed.jvp";
    {
        yrk::JVProject project;
        project.SetDevice(identity);
        for (const MailedEntry& e : MailedConfiguration())
            project.GetConfiguration().GetValues().Add(
                yrk::VXMConfigValue(e.name, e.modes, 0, 0, false, e.priority, e.value));
        ASSERT_TRUE(project.Save(wxString::FromUTF8(path)));
    }
    ControlledApp app("projectcommands");
    ASSERT_NE(ServerPort(*app.app), 0) << app.app->Messages();
    const size_t mark = sim.LoggedLines().size();
    app.Command("openproject " + path);
    ASSERT_TRUE(app.app->WaitForMessage("project configuration written")) << app.app->Messages();
    // The log takes its lines after the opening.
    ASSERT_TRUE(app.app->WaitForMessage(MailedNotWritten())) << app.app->Messages();
    const auto lines = sim.LoggedLines();
    ExpectOnlyTheSettingsSent(
        app.app->Messages(),
        std::vector<std::string>(lines.begin() + long(std::min(mark, lines.size())), lines.end()));
    app.Command("quit");
    EXPECT_EQ(app.app->Wait(60), 0) << app.app->Messages();
    std::filesystem::remove_all(work);
}

namespace
{

// A project may name any number of plug-ins, and any of them. Opened, it starts them as their
// start links would (the instrument's measuring mode among the plug-in's modes, an exclusive
// plug-in only with an instrument connected and only one of them) and no more than the plug-in
// server serves at once; what is left out is named in one message (every entry used to start,
// both exclusive plug-ins and all 64 programs among them). The bar chart a project brings back
// shows live harmonics: its modes decide, not the start link's rule for spectrum recordings. A
// project opened without an instrument still starts its plug-ins that need none.
TEST(ProjectRoad, AProjectStartsWhatItsLinksWouldAndNoMoreThanTheServerServes)
{
    PluginDir folder("many");
    for (const char* program : {"addon_grid", "addon_setup", "addon_drive", "addon_bars"})
        ASSERT_TRUE(folder.AddJournalScriptAs(program));
    ASSERT_TRUE(folder.AddPackage("addon_harm", PluginMeta("Harmonics only", "Nur H", "3")));
    ASSERT_TRUE(folder.AddJournalScript("addon_harm"));
    const size_t served = yrk::JVServer::MaxConnections;
    const std::string exclusive = "Only one exclusive plugin can run at a time.";
    const std::string noInstrument =
        "Exclusive plugins can only be started when an VXM is connected.";
    const std::string mode = "The VXM is configured in <i>Norm</i> mode, but the plugin requires "
                             "one of the following modes: <i>Harm</i>";
    const std::string barsMode = "The VXM is configured in <i>Norm</i> mode, but the plugin "
                                 "requires one of the following modes: <i>CEharm,Harm</i>";
    // The motor plug-in, 30 tables, the set-up plug-in, 30 tables, the harmonics-only plug-in and
    // the bar chart.
    std::vector<std::string> many = {"addon_drive"};
    many.insert(many.end(), 30, "addon_grid");
    many.push_back("addon_setup");
    many.insert(many.end(), 30, "addon_grid");
    many.push_back("addon_harm");
    many.push_back("addon_bars");
    // The tables the server has no room for: of the 61 that pass the checks, all but the first.
    ASSERT_LT(served, 61u);
    const size_t overflow = 61 - served;
    const struct
    {
        const char* name;
        bool instrument;
        std::vector<std::string> programs;
        std::set<int> started; // numbers in the project
        std::vector<std::string> leftOut;
    } cases[] = {
        {"many",
         true,
         many,
         [&]
         {
             std::set<int> first;
             for (int i = 0; first.size() < served && i < 62; ++i)
                 if (i != 31)
                     first.insert(i);
             return first;
         }(),
         {"Instrument set-up: " + exclusive,
          "Table (" + std::to_string(overflow) + " times): Juvano serves at most " +
              std::to_string(served) + " plugins at once.",
          "Harmonics only: " + mode, "Harmonics: " + barsMode}},
        {"alone",
         false,
         {"addon_setup", "addon_grid", "addon_grid"},
         {1, 2},
         {"Instrument set-up: " + noInstrument}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string journals = MakeTempDir();
        const std::string path = journals + "/" + c.name + ".jvp";
        {
            yrk::JVProject project;
            for (const std::string& program : c.programs)
                project.AddPlugin(wxString::FromUTF8(folder.Path(program)), "<config/>");
            ASSERT_TRUE(project.SaveAs(wxString::FromUTF8(path)));
        }
        SimProcess sim;
        std::vector<std::string> env = {JournalPattern(journals)};
        if (c.instrument)
            env.push_back("JUVANO_TEST_DEVICE=" + sim.Link());
        ControlledApp app(c.name, env, "[paths]\nplugins=" + folder.Dir() + "\n");
        ASSERT_NE(ServerPort(*app.app), 0) << app.app->Messages();
        if (c.instrument)
        {
            ASSERT_TRUE(app.app->WaitForMessage("connected VXM240")) << app.app->Messages();
        }
        app.Command("openproject " + path);
        // The plug-ins are started within the opening, which is over once the door answers.
        app.Command("where barrier");
        ASSERT_TRUE(app.app->WaitForMessage("where barrier: none")) << app.app->Messages();
        const size_t starts = Occurrences(app.app->Messages(), "start plugin ");
        EXPECT_EQ(starts, c.started.size()) << app.app->Messages();
        ASSERT_TRUE(WaitUntil([&] { return LaunchedPlugins(journals).size() >= starts; }, 30));
        std::set<int> numbers;
        for (const LaunchedPlugin& p : LaunchedPlugins(journals))
            numbers.insert(std::atoi(p.args.c_str() + 3)); // "-c <number> -p <port>"
        EXPECT_EQ(numbers, c.started);
        std::string message =
            "These plugins of the project <i>" + std::string(c.name) + "</i> were not started:";
        for (const std::string& line : c.leftOut)
            message += "\\n" + line; // the notes write a line end as "\\n"
        EXPECT_TRUE(app.app->WaitForMessage(message, 30)) << app.app->Messages();
        const std::string messages = app.app->Messages();
        EXPECT_EQ(Occurrences(messages, "were not started"), 1u) << messages;
        // Named once, in that message.
        EXPECT_EQ(Occurrences(messages, noInstrument), c.instrument ? 0u : 1u) << messages;
        app.Command("quit");
        EXPECT_EQ(app.app->Wait(60), 0) << app.app->Messages();
        std::error_code ignored;
        std::filesystem::remove_all(journals, ignored);
    }
}

} // namespace
