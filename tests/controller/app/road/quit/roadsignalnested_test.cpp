// A quit signal while the real program shows a window inside another, on a display of the
// test's own and connected to the simulator: the record file chooser inside the start-recording
// dialog, the export's file chooser and its closing box inside the export dialog, and the print
// dialog inside the script editor, each opened as the user opens it; and About over the print
// dialog and over the chooser's question before it replaces a file, GTK's own windows that
// cannot return before ours has. Every window is answered as
// its cancel answers it (the box as its OK), one after the other from the innermost, and the
// program ends as a quit does within 10 s, without an assertion or a toolkit error, leaving
// nothing in /dev/shm.
#include "tests/controller/app/road/road.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/xwindows/xwindows.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"

using namespace apptest;

namespace
{

enum class Nested
{
    RecordChooser,  // Start recording, its Ok: the chooser of the record file
    ExportChooser,  // Export recording, its Export: the chooser of the export file
    ExportComplete, // the same with a file given: the box that tells the export's end
    PrintDialog,    // the script editor, Ctrl+P: the print dialog
    PrintAbout,     // the same, and About over the print dialog
    ReplaceAbout    // the export's chooser asking to replace a file, and About over its question
};

struct NestedCase
{
    const char* name;
    Nested nested;
};

void PrintTo(const NestedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoadSignalNested : public testing::TestWithParam<NestedCase>
{
};

// The lines of the standard error that tell of an assertion or of a toolkit error.
std::vector<std::string> Complaints(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        if (lower.find("assert") != std::string::npos ||
            line.find("Gtk-CRITICAL") != std::string::npos)
            found.push_back(line);
    }
    return found;
}

// A real click in the middle of a control the door's "where" finds on the screen.
void Click(ControlledApp& run, const std::string& name)
{
    const Spot spot = WhereIn(
        *run.app, [&run](const std::string& line) { run.Command(line); }, name);
    ASSERT_GE(spot.x, 0) << name << "\n" << run.app->Messages();
    const std::vector<std::string> at = spot.Point(spot.width / 2);
    Xdotool({"mousemove", "--sync", at[0], at[1]});
    Xdotool({"click", "1"});
}

// The window with that title once it is shown; 0 when none came.
unsigned long Shown(const yrk::test::XDisplay& x, const std::string& pattern, size_t count = 1)
{
    unsigned long found = 0;
    WaitUntil(
        [&]
        {
            const auto windows = x.Find(pattern);
            if (windows.size() < count)
                return false;
            found = windows.back().id;
            return true;
        },
        60);
    return found;
}

} // namespace

TEST_P(RoadSignalNested, EndsInOrderWithEveryWindowAnswered)
{
    const NestedCase c = GetParam();
    yrk::test::PrivateDisplay display;
    display.UseInThisProcess();
    const yrk::test::XDisplay x(display.Name());
    ASSERT_TRUE(x.Ok());
    yrk::test::SimProcess sim;
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string errors = dir + "/stderr.txt";
    // Dialogs, forms, file choosers and boxes are shown for real; the program's own answers
    // stand in for none of them.
    // The acquisition starts with the first plug-in, for the recording's case.
    ControlledApp run(c.name,
                      {"JUVANO_TEST_DEVICE=" + sim.Link(), "JUVANO_TEST_DIALOGS=show",
                       "JUVANO_TEST_BOXES=show", "JUVANO_TEST_CHOICE=cancel",
                       "JUVANO_TEST_AUTOSTART=1"},
                      "", {}, errors);
    ASSERT_TRUE(run.app->WaitForMessage("connected VXM240", 120)) << run.app->Messages();
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0);

    std::unique_ptr<TestPlugin> plugin;
    const std::string exported = dir + "/exported.csv";
    // A file the export's chooser is told to replace: it stays as it was.
    const std::string taken = dir + "/taken.csv";
    std::ofstream(taken) << "taken";
    switch (c.nested)
    {
    case Nested::RecordChooser:
    {
        plugin = std::make_unique<TestPlugin>(port, run.home, run.shm, dir + "/plugin.txt",
                                              TestPlugin::Options{"UTRMS:1", 0});
        ASSERT_TRUE(plugin->WaitForRows(1, 3, 90)) << run.app->Messages();
        run.Command("menu 1012");
        ASSERT_NE(Shown(x, "^Start recording mode$"), 0u) << run.app->Messages();
        Click(run, "ok");
        ASSERT_NE(Shown(x, "^Please select a filename for the record file$"), 0u)
            << run.app->Messages();
        break;
    }
    case Nested::ExportChooser:
    case Nested::ExportComplete:
    case Nested::ReplaceAbout:
    {
        // Five rows of U1, a second apart, viewed; the table the view starts comes first, so
        // that the export dialog is the window on top.
        const std::string recording = dir + "/values.jvr";
        yrk::JVRec rec(yrk::JVREC_NORMAL, yrk::NewRecordHeader({Voltage()}));
        ASSERT_TRUE(rec.Create(wxString::FromUTF8(recording)));
        for (uint32_t r = 0; r < 5; ++r)
            ASSERT_TRUE(rec.AppendRow(1000 * r, {230.0 + r}));
        ASSERT_TRUE(rec.Flush());
        run.Command("view " + recording);
        ASSERT_NE(Shown(x, " \\(ID: [0-9]+\\)$"), 0u) << run.app->Messages();
        if (c.nested == Nested::ExportComplete)
            run.Command("file " + exported);
        run.Command("menu 1017");
        ASSERT_NE(Shown(x, "^Export$"), 0u) << run.app->Messages();
        Click(run, "export");
        if (c.nested == Nested::ExportChooser)
        {
            ASSERT_NE(Shown(x, "^Choose a file to save$"), 0u) << run.app->Messages();
        }
        else if (c.nested == Nested::ReplaceAbout)
        {
            const unsigned long chooser = Shown(x, "^Choose a file to save$");
            ASSERT_NE(chooser, 0u) << run.app->Messages();
            ASSERT_TRUE(AskToReplaceIn(std::to_string(chooser), taken)) << run.app->Messages();
            run.Command("menu 1043");
            ASSERT_NE(Shown(x, "^Information$"), 0u) << run.app->Messages();
        }
        else
        {
            ASSERT_TRUE(run.app->WaitForMessage("box Export: ")) << run.app->Messages();
            ASSERT_NE(Shown(x, "^Export$", 2), 0u) << run.app->Messages();
        }
        break;
    }
    case Nested::PrintDialog:
    case Nested::PrintAbout:
    {
        run.Command("menu 1028");
        const unsigned long editor = Shown(x, "^unnamed  - Vxmsed$");
        ASSERT_NE(editor, 0u) << run.app->Messages();
        Xdotool({"windowfocus", "--sync", std::to_string(editor)});
        Xdotool({"key", "ctrl+p"});
        ASSERT_NE(Shown(x, "^Print$"), 0u) << run.app->Messages();
        if (c.nested == Nested::PrintAbout)
        {
            run.Command("menu 1043");
            ASSERT_NE(Shown(x, "^Information$"), 0u) << run.app->Messages();
        }
        break;
    }
    }

    ASSERT_EQ(::kill(run.app->Pid(), SIGTERM), 0);
    EXPECT_EQ(run.app->Wait(10), 0) << run.app->Messages() << ReadFile(errors);
    EXPECT_NE(run.app->Messages().find("quit on signal " + std::to_string(SIGTERM)),
              std::string::npos)
        << run.app->Messages();
    EXPECT_EQ(Complaints(ReadFile(errors)), std::vector<std::string>{});
    EXPECT_EQ(LeftInDevShm(run.shm), std::vector<std::string>{});
    if (c.nested == Nested::ExportComplete)
    {
        EXPECT_TRUE(std::filesystem::exists(exported)) << "the export ended before the quit";
    }
    EXPECT_EQ(ReadFile(taken), "taken");
    if (plugin)
    {
        const int status = plugin->WaitExit(30);
        EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(plugin->Has("event close"));
        // The start-recording dialog was cancelled, after its chooser: nothing is recorded.
        const std::string messages = run.app->Messages();
        EXPECT_NE(messages.find("dialog answered 5101"), std::string::npos) << messages;
        EXPECT_NE(messages.find("record not started"), std::string::npos) << messages;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, RoadSignalNested,
                         testing::Values(NestedCase{"record_chooser", Nested::RecordChooser},
                                         NestedCase{"export_chooser", Nested::ExportChooser},
                                         NestedCase{"export_complete", Nested::ExportComplete},
                                         NestedCase{"print_dialog", Nested::PrintDialog},
                                         NestedCase{"print_about", Nested::PrintAbout},
                                         NestedCase{"replace_about", Nested::ReplaceAbout}),
                         [](const testing::TestParamInfo<NestedCase>& info)
                         { return std::string(info.param.name); });
