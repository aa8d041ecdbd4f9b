// The motor plug-in on the whole road: the simulator, the real controller and addon_drive started
// as the controller starts it. The plug-in gets exclusive access, learns the model from the
// identity, and what it sends reaches the instrument byte for byte through the controller.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/plugins/addon_drive/motorroad.h"
#include "tests/support/privatedisplay.h"
#include "tests/support/runprogram.h"
#include "tests/support/screenshotfile.h"
#include "tests/tools/vxmsim/link/ttyclient.h"

using namespace motortest;

namespace
{

// How the simulator's log writes a received line: line ends inside it as "\\n".
std::string Logged(std::string line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    std::string out;
    for (char c : line)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// The whole simulator log as one text.
std::string LogText(const yrk::test::SimProcess& sim)
{
    std::string text;
    for (const std::string& line : sim.LoggedLines())
        text += line + "\n";
    return text;
}

// python3's formula script for these values (pn nn pz fn un jn cn rk mk) with "%f".
std::string PythonScript(const std::vector<std::string>& values, int sc)
{
    const char* program = R"(
import sys
names = ["pn", "nn", "pz", "fn", "un", "jn", "cn", "rk", "mk"]
values = [float(v) for v in sys.argv[1:10]]
sc = int(sys.argv[10])
sys.stdout.write('FORM "' + "".join("$%s=%f;\n" % (n, v) for n, v in zip(names, values)) +
    "$sc=%i;\n" % sc + "M.Nm=torque($pn,$fn,$un,$jn,$cn,$pz,$rk,\n$sc,$mk);\n" +
    "n=speed($pn,$nn,$fn,$un,$jn,$cn,$pz,$rk,\n$sc,$mk);\n" + "Pmech=(M*n*0.10472);\n" +
    "ETA=(Pmech/P:%i)*100;\n" % sc + "nSensor=DigFrq;\n" +
    'Fstator=f*60/%f;"\n' % (values[2] / 2.0))
)";
    std::vector<std::string> args = {"/usr/bin/python3", "-c", program};
    args.insert(args.end(), values.begin(), values.end());
    args.push_back(std::to_string(sc));
    return yrk::test::RunProgram(args).out;
}

void TypeWorkedExample(PlotPluginProcess& motor)
{
    const std::vector<std::string> values = {"5500", "1450", "4",   "50", "400",
                                             "11.2", "0.82", "1.3", "0"};
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(motor.Command("type " + std::string(kNames[i]) + " " + values[i]),
                  "done type " + std::string(kNames[i]) + " " + values[i]);
}

// Waits until a box noted with the caption holds all the texts after it.
bool WaitBox(PlotPluginProcess& motor, const std::string& caption,
             const std::vector<std::string>& texts)
{
    return apptest::WaitUntil(
        [&]
        {
            const std::string notes = motor.NotesText();
            const size_t box = notes.find("box " + caption + ":");
            if (box == std::string::npos)
                return false;
            for (const std::string& t : texts)
                if (notes.find(t, box) == std::string::npos)
                    return false;
            return true;
        },
        60);
}

} // namespace

struct ModelCase
{
    const char* model;
    int sc; // the model's register count in the script
};

std::ostream& operator<<(std::ostream& out, const ModelCase& c)
{
    return out << c.model;
}

class MotorRoadModels : public ::testing::TestWithParam<ModelCase>
{
};

TEST_P(MotorRoadModels, TheTypePlateReachesTheInstrumentAsTheFormulaScript)
{
    const ModelCase c = GetParam();
    MotorRoad road(std::string("motorsend") + c.model, {}, c.model);
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    const size_t before = road.R().Sim().LoggedLines().size();
    PlotPluginProcess& motor = road.Start();
    const std::string state = MotorRoad::WaitExclusive(motor);
    ASSERT_EQ(Field(state, "sc"), std::to_string(c.sc))
        << state << motor.NotesText() << road.R().Report();

    // After the grant: the output format, then the identity.
    const std::vector<std::string> log = road.R().Sim().LoggedLines();
    std::vector<std::string> after(log.begin() + long(before), log.end());
    const auto frmt = std::find(after.begin(), after.end(), "FRMT 0");
    ASSERT_NE(frmt, after.end()) << LogText(road.R().Sim());
    ASSERT_NE(std::find(frmt, after.end(), "*IDN?"), after.end()) << LogText(road.R().Sim());

    const std::vector<std::vector<std::string>> sets = {
        {"5500", "1450", "4", "50", "400", "11.2", "0.82", "1.3", "0"},
        {"7.5", "2890", "2", "60", "230", "0.5", "0.9", "12", "-2.5"},
    };
    std::string expected;
    for (const auto& values : sets)
    {
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(motor.Command("type " + std::string(kNames[i]) + " " + values[i]),
                      "done type " + std::string(kNames[i]) + " " + values[i]);
        expected = PythonScript(values, c.sc);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(motor.Command("tool 6007"), "done tool 6007");
        EXPECT_TRUE(road.R().Sim().WaitForLogged(Logged(expected), 60000))
            << expected << "\n---\n"
            << LogText(road.R().Sim()) << motor.NotesText();
    }
    // No NUL reached the instrument.
    EXPECT_EQ(LogText(road.R().Sim()).find('\0'), std::string::npos);

    // The instrument itself now holds the last script: with the controller gone, the link is
    // free to ask for it.
    road.R().App().Kill(SIGKILL);
    yrk::test::TtyClient link(road.R().Sim().Link());
    const std::string form = link.Query("FORM?\n");
    ASSERT_EQ(expected.rfind("FORM ", 0), 0u);
    EXPECT_EQ(form, expected.substr(5)) << LogText(road.R().Sim());
}

INSTANTIATE_TEST_SUITE_P(EachModel, MotorRoadModels,
                         ::testing::Values(ModelCase{"VXM12", 15}, ModelCase{"VXM240", 13},
                                           ModelCase{"VXM360", 15}),
                         [](const ::testing::TestParamInfo<ModelCase>& info)
                         { return std::string(info.param.model); });

TEST(MotorRoad, AFunctionTheFirmwareLacksIsReportedWithTheInstrumentsAnswer)
{
    MotorRoad road("motorhide", {"--hide", "TORQUE"});
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& motor = road.Start();
    MotorRoad::WaitExclusive(motor);
    const std::vector<std::string> values = {"5500", "1450", "4",   "50", "400",
                                             "11.2", "0.82", "1.3", "0"};
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(motor.Command("type " + std::string(kNames[i]) + " " + values[i]),
                  "done type " + std::string(kNames[i]) + " " + values[i]);
    ASSERT_EQ(motor.Command("tool 6007"), "done tool 6007");
    // The box's text runs over several note lines: the fixed text, then the answer.
    EXPECT_TRUE(apptest::WaitUntil(
        [&]
        {
            const std::string notes = motor.NotesText();
            const size_t box = notes.find("box An error occured:");
            return box != std::string::npos &&
                   notes.find("\n-200,\"Execution error\"", box) != std::string::npos;
        },
        60))
        << motor.NotesText();

    // The delete: five lines.
    ASSERT_EQ(motor.Command("tool 6008"), "done tool 6008");
    EXPECT_TRUE(road.R().Sim().WaitForLogged("errall?", 30000)) << LogText(road.R().Sim());
    const std::string log = LogText(road.R().Sim());
    std::string registers;
    for (int i = 0; i < 12; ++i)
        registers += "v" + std::to_string(i) + "=0.0000;\\n";
    const std::string lines = "form \"" + registers + "\"\nINIM\nform \"\"\n*CLS\nerrall?\n";
    EXPECT_NE(log.find(lines), std::string::npos) << log;
}

TEST(MotorRoad, TheGermanErrorBoxCarriesTheInstrumentsAnswerUntranslated)
{
    MotorRoad road("motorhidede", {"--hide", "TORQUE"});
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& motor = road.Start(87);
    MotorRoad::WaitExclusive(motor);
    TypeWorkedExample(motor);
    ASSERT_EQ(motor.Command("tool 6007"), "done tool 6007");
    EXPECT_TRUE(WaitBox(motor, "Ein Fehler ist aufgetreten",
                        {"Fehler bei der Kommunikation mit dem VXM", "\n-200,\"Execution error\""}))
        << motor.NotesText();
}

TEST(MotorRoad, ASecondExclusivePluginIsRefusedAndSendsNothing)
{
    MotorRoad road("motorrefused");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& first = road.Start();
    MotorRoad::WaitExclusive(first);
    const size_t before = road.R().Sim().LoggedLines().size();

    PlotPluginProcess& second = road.Start();
    EXPECT_TRUE(WaitBox(second, "An error occured", {"Another plugin has exclusive access"}))
        << second.NotesText();
    const std::string state = second.State();
    EXPECT_EQ(Field(state, "exclusive"), "0") << state;
    EXPECT_EQ(Field(state, "sc"), "0") << state;

    // Asked to send anyway, it says why and nothing reaches the instrument.
    TypeWorkedExample(second);
    ASSERT_EQ(second.Command("tool 6007"), "done tool 6007");
    EXPECT_TRUE(WaitBox(second, "An error occured", {"VXM has not identified itself"}))
        << second.NotesText();
    ASSERT_EQ(second.Command("tool 6008"), "done tool 6008");
    EXPECT_TRUE(WaitBox(second, "An error occured", {"no exclusive access to the VXM"}))
        << second.NotesText();
    const std::vector<std::string> log = road.R().Sim().LoggedLines();
    for (size_t i = before; i < log.size(); ++i)
        EXPECT_TRUE(log[i].rfind("form", 0) != 0 && log[i].rfind("FORM", 0) != 0 &&
                    log[i] != "*IDN?" && log[i] != "FRMT 0" && log[i] != "INIM")
            << log[i];
    // The holder still has its access.
    EXPECT_EQ(Field(first.State(), "exclusive"), "1");
}

namespace
{

// The colour ImageMagick reads at one point of a picture, as "rrggbb".
std::string PixelAt(const std::string& picture, int x, int y)
{
    const auto run = yrk::test::RunProgram(
        {"/usr/bin/convert", picture, "-format",
         "%[hex:p{" + std::to_string(x) + "," + std::to_string(y) + "}]", "info:"});
    std::string hex = run.out.substr(0, run.out.find('\n'));
    for (char& ch : hex)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return hex.substr(0, 6);
}

} // namespace

TEST(MotorRoad, TheFieldsOnScreenAreColouredByTheirRule)
{
    // A screen of its own: on the shared one, other tests' windows may cover the fields.
    yrk::test::PrivateDisplay display;
    MotorRoad road("motorcolour");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& motor = road.Start(56, {"DISPLAY=" + display.Name()});
    MotorRoad::WaitExclusive(motor);
    struct Case
    {
        const char* field;
        const char* text; // %XX escapes as the test door reads them
        bool white;
    };
    const Case cases[] = {
        {"pn", "5500", true},     {"nn", "1450.5", true}, {"pz", "4.", true},
        {"fn", ".5", false},      {"un", "4.0.0", false}, {"jn", "1e3", false},
        {"cn", "%200.82", false}, {"rk", "-1.3", false},  {"mk", "-2.5", true},
    };
    for (const Case& c : cases)
        ASSERT_EQ(motor.Command(std::string("type ") + c.field + " " + c.text),
                  std::string("done type ") + c.field + " " + c.text);
    const std::string state = motor.State();
    const yrk::test::ScreenshotFile picture(JUVANO_BINARY_DIR "/screenshots/addon_drive",
                                            "colours");
    const std::string shot = picture.Path();
    ASSERT_EQ(yrk::test::RunProgram(
                  {"/usr/bin/import", "-display", display.Name(), "-window", "root", shot})
                  .exitCode,
              0);
    for (const Case& c : cases)
    {
        const std::string want = c.white ? "ffffff" : "ffff00";
        EXPECT_EQ(Field(state, std::string(c.field) + ".colour"), want) << c.field << " " << c.text;
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(Field(state, std::string(c.field) + ".rect").c_str(), "%d,%d,%d,%d",
                              &x, &y, &w, &h),
                  4)
            << state;
        // Right of the text, half-way down: the field's own background.
        EXPECT_EQ(PixelAt(shot, x + w - 8, y + h / 2), want)
            << c.field << " " << c.text << " " << picture.Kept();
    }
}

namespace
{

// Whether the process has ended (a zombie not yet waited for counts).
bool Ended(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() &&
                            (stat[close + 2] == 'Z' || stat[close + 2] == 'X'));
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// python3's parameter file for the values with "%s=%f\n".
std::string PythonFile(const std::vector<std::string>& values)
{
    std::vector<std::string> args = {
        "/usr/bin/python3", "-c",
        "import sys\nnames=['pn','nn','pz','fn','un','jn','cn','rk','mk']\n"
        "sys.stdout.write(''.join('%s=%f\\n' % (n, float(v)) for n, v in zip(names, "
        "sys.argv[1:10])))"};
    args.insert(args.end(), values.begin(), values.end());
    return yrk::test::RunProgram(args).out;
}

} // namespace

namespace
{

// xdotool on the display: keys and clicks through the X server's test extension, as a user's.
bool Xdo(const yrk::test::PrivateDisplay& display, const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/env", "DISPLAY=" + display.Name(),
                                    "/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return yrk::test::RunProgram(all, "", 30000).exitCode == 0;
}

// A click into the middle of the field whose screen rectangle the state gives.
bool ClickInto(const yrk::test::PrivateDisplay& display, const std::string& state,
               const std::string& field)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(Field(state, field + ".rect").c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4)
        return false;
    return Xdo(display,
               {"mousemove", std::to_string(x + w / 2), std::to_string(y + h / 2), "click", "1"});
}

} // namespace

// Any characters and no length limit: a paste of 100 000 digits is judged like any text (the
// matcher used to recurse once per character until the stack ran out, near 27 000 digits).
// The digits go into "pn" as a paste would (the selection replaced), then with the keyboard
// from there into "mk", through the clipboard: both stay yellow, no longer a number the form
// writes, and the plug-in goes on answering.
TEST(MotorRoad, AHundredThousandDigitsPastedIntoAFieldLeaveThePluginRunningWithTheFieldYellow)
{
    yrk::test::PrivateDisplay display;
    MotorRoad road("motorpaste");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& motor = road.Start(56, {"DISPLAY=" + display.Name()});
    std::string state = MotorRoad::WaitExclusive(motor);
    ASSERT_EQ(Field(state, "mk"), "0") << state;

    const std::string digits(100000, '7');
    ASSERT_TRUE(motor.Command("type pn " + digits) == "done type pn " + digits)
        << "the plug-in ended: " << Ended(motor.Pid());
    state = motor.State();
    const size_t held = Field(state, "pn").size();
    // The toolkit's entry holds what it can of it, far more than any number the form writes.
    EXPECT_GT(held, 20000u) << held;
    EXPECT_EQ(Field(state, "pn"), digits.substr(0, held));
    EXPECT_EQ(Field(state, "pn.colour"), "ffff00");
    // The unsaved-changes check reads the texts by the same rule: a text that is no value of
    // the form is nothing to save.
    EXPECT_EQ(Field(state, "unsaved"), "0");

    // Select all, copy, and paste over the "0" of "mk".
    ASSERT_TRUE(ClickInto(display, state, "pn"));
    ASSERT_TRUE(Xdo(display, {"key", "ctrl+a", "ctrl+c"}));
    ASSERT_TRUE(ClickInto(display, state, "mk"));
    ASSERT_TRUE(Xdo(display, {"key", "ctrl+a", "ctrl+v"}));
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            state = motor.State();
            return Field(state, "mk").size() == held || Ended(motor.Pid());
        },
        30))
        << "mk=" << Field(state, "mk").substr(0, 20) << " ended=" << Ended(motor.Pid());
    EXPECT_EQ(Field(state, "mk.colour"), "ffff00");
    EXPECT_EQ(Field(state, "mk.modified"), "1");
    EXPECT_EQ(Field(state, "unsaved"), "0");

    // Still the user's form: a number typed over the digits turns the field white.
    ASSERT_EQ(motor.Command("type pn 5500"), "done type pn 5500");
    state = motor.State();
    EXPECT_EQ(Field(state, "pn.colour"), "ffffff");
    EXPECT_EQ(Field(state, "unsaved"), "1");
    EXPECT_FALSE(Ended(motor.Pid()));
}

TEST(MotorRoad, UnsavedChangesAreAskedForBeforeCloseResetAndLoad)
{
    MotorRoad road("motorunsaved");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    const std::string dir = road.R().Home() + "/files";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/other.scp", std::ios::binary)
        << "pn=1.25\nnn=2\npz=6\nfn=50\nun=400\njn=3\ncn=0.8\nrk=1\nmk=0\n";
    const std::vector<std::string> typed = {"7.5", "2890", "2",  "60",  "230",
                                            "0.5", "0.9",  "12", "-2.5"};

    enum Save
    {
        NoSave,
        Saved,
        SaveCancelled,
        SaveFails
    };
    struct Case
    {
        const char* action; // close, reset, load
        const char* reply;
        Save save;
        bool goesOn; // the action is carried out
    };
    const Case cases[] = {
        {"close", "cancel", NoSave, false},     {"close", "no", NoSave, true},
        {"close", "yes", Saved, true},          {"close", "yes", SaveCancelled, false},
        {"close", "yes", SaveFails, false},     {"reset", "cancel", NoSave, false},
        {"reset", "no", NoSave, true},          {"reset", "yes", Saved, true},
        {"reset", "yes", SaveCancelled, false}, {"reset", "yes", SaveFails, false},
        {"load", "cancel", NoSave, false},      {"load", "no", NoSave, true},
        {"load", "yes", Saved, true},           {"load", "yes", SaveCancelled, false},
        {"load", "yes", SaveFails, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string what =
            std::string(c.action) + " " + c.reply + " save " + std::to_string(int(c.save));
        SCOPED_TRACE(what);
        PlotPluginProcess& motor = road.Start();
        ASSERT_TRUE(WaitSettled(motor)) << motor.NotesText();
        for (size_t i = 0; i < typed.size(); ++i)
            ASSERT_EQ(motor.Command("type " + std::string(kNames[i]) + " " + typed[i]),
                      "done type " + std::string(kNames[i]) + " " + typed[i]);
        ASSERT_EQ(Field(motor.State(), "unsaved"), "1");

        const std::string saved = dir + "/saved" + std::to_string(++n) + ".scp";
        ASSERT_EQ(motor.Command(std::string("reply ") + c.reply),
                  std::string("done reply ") + c.reply);
        if (c.save == Saved)
            motor.Command("answer " + saved);
        else if (c.save == SaveCancelled)
            motor.Command("answer");
        else if (c.save == SaveFails)
            motor.Command("answer " + dir + "/missing/saved.scp");
        if (std::string(c.action) == "load" && c.goesOn)
            motor.Command("answer " + dir + "/other.scp");

        const std::string command = std::string(c.action) == "close"   ? "menu 6000"
                                    : std::string(c.action) == "reset" ? "tool 6009"
                                                                       : "tool 6005";
        if (std::string(c.action) == "close" && c.goesOn)
        {
            motor.Command(command, 5000);
            EXPECT_TRUE(apptest::WaitUntil([&] { return Ended(motor.Pid()); }, 30))
                << motor.NotesText();
        }
        else
        {
            ASSERT_EQ(motor.Command(command), "done " + command) << motor.NotesText();
            const std::string state = motor.State();
            const bool kept = !c.goesOn;
            EXPECT_EQ(Field(state, "unsaved"), kept ? "1" : "0") << state;
            if (kept)
                EXPECT_EQ(Field(state, "pn"), "7.5") << state;
            else if (std::string(c.action) == "reset")
            {
                EXPECT_EQ(Field(state, "pn"), "-") << state;
                EXPECT_EQ(Field(state, "mk"), "0") << state;
            }
            else
                EXPECT_EQ(Field(state, "pn"), "1.25") << state;
        }
        const std::string notes = motor.NotesText();
        EXPECT_NE(notes.find("box Unsaved changes: You have unsaved changes"), std::string::npos)
            << notes;
        // A save that fails says why, not that a file could not be opened.
        EXPECT_EQ(notes.find("box An error occured: Cannot write the file '" + dir +
                             "/missing/saved.scp': No such file or directory") != std::string::npos,
                  c.save == SaveFails)
            << notes;
        EXPECT_EQ(notes.find("File could not be opened"), std::string::npos) << notes;
        if (c.save == Saved)
            EXPECT_EQ(ReadAll(saved), PythonFile(typed));
        else
            EXPECT_FALSE(std::filesystem::exists(saved));
    }
}

TEST(MotorRoad, AParameterFileThatIsNoFileOnTheDiskIsRefusedAtOnce)
{
    MotorRoad road("motornofile");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    const std::string dir = road.R().Home() + "/files";
    std::filesystem::create_directories(dir);
    // A FIFO no one writes to, a device without end, and a file far larger than nine lines.
    const std::string fifo = dir + "/plate.scp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string big;
    while (big.size() < (1u << 20))
        big += "pn=1.000000\n";
    std::ofstream(dir + "/big.scp", std::ios::binary) << big;
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir + "/big.scp"})
    {
        SCOPED_TRACE(path);
        PlotPluginProcess& motor = road.Start();
        ASSERT_TRUE(WaitSettled(motor)) << motor.NotesText();
        motor.Command("answer " + path);
        // The load comes back, whatever the file is (a bound, not a measure of speed).
        ASSERT_EQ(motor.Command("tool 6005", 10000), "done tool 6005") << motor.NotesText();
        EXPECT_TRUE(WaitBox(motor, "An error occured", {"File could not be opened"}))
            << motor.NotesText();
        EXPECT_EQ(Field(motor.State(), "unsaved"), "0");
        motor.Command("menu 6000", 5000);
        EXPECT_TRUE(apptest::WaitUntil([&] { return Ended(motor.Pid()); }, 30))
            << motor.NotesText();
    }
}

TEST(MotorRoad, TheManualOpensInTheRegisteredViewerWhereverTheLastSaveWent)
{
    MotorRoad road("motormanual");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    // A viewer of our own for PDF files: a desktop file for the type and an xdg-open on the
    // path, both noting the arguments they get.
    const std::string desk = road.R().Home() + "/desk";
    const std::string bin = desk + "/bin", apps = desk + "/data/applications";
    const std::string got = desk + "/viewer_args";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(apps);
    std::filesystem::create_directories(desk + "/data/mime");
    {
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << got << "'\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    std::ofstream(apps + "/standin-pdf.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in viewer\nExec=" << bin
        << "/xdg-open %f\nMimeType=application/pdf;\n";
    std::ofstream(apps + "/mimeapps.list")
        << "[Default Applications]\napplication/pdf=standin-pdf.desktop\n";
    std::ofstream(apps + "/defaults.list")
        << "[Default Applications]\napplication/pdf=standin-pdf.desktop\n";
    std::ofstream(desk + "/data/mime/globs") << "application/pdf:*.pdf\n";
    const char* path = std::getenv("PATH");
    PlotPluginProcess& motor =
        road.Start(56, {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"),
                        "XDG_DATA_HOME=" + desk + "/data", "XDG_DATA_DIRS=" + desk + "/none"});
    ASSERT_TRUE(WaitSettled(motor)) << motor.NotesText();

    // A save elsewhere moves the working folder.
    const std::string elsewhere = road.R().Home() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    TypeWorkedExample(motor);
    motor.Command("answer " + elsewhere + "/plate.scp");
    ASSERT_EQ(motor.Command("tool 6006"), "done tool 6006");
    ASSERT_TRUE(std::filesystem::exists(elsewhere + "/plate.scp")) << motor.NotesText();

    ASSERT_EQ(motor.Command("menu 6011"), "done menu 6011");
    const std::string manual =
        std::filesystem::canonical(std::string(JUVANO_APP_DIR) + "/manual/Torque_Manual_color.pdf");
    std::string args;
    EXPECT_TRUE(apptest::WaitUntil(
        [&]
        {
            args = ReadAll(got);
            return !args.empty();
        },
        30))
        << motor.NotesText();
    // One argument, the manual, however the path to the build is spelt (a build folder reached
    // through a link).
    ASSERT_EQ(std::count(args.begin(), args.end(), '\n'), 1) << args << motor.NotesText();
    std::error_code unreadable;
    ASSERT_EQ(std::filesystem::canonical(args.substr(0, args.size() - 1), unreadable).string(),
              manual)
        << args << motor.NotesText();
    EXPECT_EQ(motor.NotesText().find("box "), std::string::npos) << motor.NotesText();
    const auto text =
        yrk::test::RunProgram({"/usr/bin/pdftotext", args.substr(0, args.size() - 1), "-"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_FALSE(text.out.empty());
}

TEST(MotorRoad, WithoutARegisteredViewerTheManualIsAnError)
{
    MotorRoad road("motornoviewer");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    const std::string desk = road.R().Home() + "/desk";
    std::filesystem::create_directories(desk + "/bin");
    PlotPluginProcess& motor =
        road.Start(56, {"PATH=" + desk + "/bin:/usr/bin:/bin", "XDG_DATA_HOME=" + desk + "/data",
                        "XDG_DATA_DIRS=" + desk + "/none"});
    ASSERT_TRUE(WaitSettled(motor)) << motor.NotesText();
    ASSERT_EQ(motor.Command("menu 6011"), "done menu 6011");
    // The system's type list knows "pdf", but no program opens it.
    EXPECT_TRUE(WaitBox(motor, "An error occured",
                        {"Cannot open the programm, which is associated with PDF files."}))
        << motor.NotesText();
}
