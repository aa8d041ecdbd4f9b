// The problem report as the configuration tool's action controller makes it, under the test's
// X server: the file dialog (its target checked first), the freeze box, the real report form
// (filled in and confirmed by a driver inside its modal loop), the report thread against the
// simulator, the written file read back with qpdf and poppler-utils, the viewer; then every way
// the action ends early or fails, each giving back the instrument it took.
#include "controller/app/gui/commands/configtoolactions.h"
#include "controller/app/gui/dialogs/jvformdialog.h"
#include "controller/device/report/document/pdfreport.h"
#include "controller/device/report/document/reportform.h"
#include "controller/device/report/gui/errorreportdialog.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/pdftools.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "toolgui.h"

#include <gmock/gmock.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include <unistd.h>

using namespace yrk;
using guitest::PumpUntil;
using guitest::ToolGui;
using testing::ElementsAre;
using testing::Pair;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

wxTextCtrl* Field(wxWindow& form, int index)
{
    return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(ReportFormFieldName(index), &form));
}

// Presses a button of the form as a click would: the button's event, handled by the dialog.
void Press(wxDialog& form, int id)
{
    wxWindow* button = wxWindow::FindWindowById(id, &form);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Answers the report forms in turn: notes what each offered, types the entries and presses OK,
// or presses Cancel (an answer without entries).
class FormAnswers
{
public:
    explicit FormAnswers(std::vector<std::optional<std::vector<wxString>>> answers)
        : m_answers(std::move(answers))
    {
        JVSetFormDriver(
            [this](wxDialog& form)
            {
                titles.push_back(form.GetTitle());
                modal.push_back(form.IsModal());
                std::vector<wxString> shown;
                for (int i = 0; i < kReportFormFields; ++i)
                    shown.push_back(Field(form, i) ? Field(form, i)->GetValue() : "<missing>");
                offered.push_back(shown);
                if (m_answers.empty() || !m_answers.front())
                {
                    if (!m_answers.empty())
                        m_answers.erase(m_answers.begin());
                    Press(form, wxID_CANCEL);
                    return;
                }
                const std::vector<wxString> entries = *m_answers.front();
                m_answers.erase(m_answers.begin());
                for (int i = 0; i < kReportFormFields && size_t(i) < entries.size(); ++i)
                    Field(form, i)->SetValue(entries[size_t(i)]);
                Press(form, wxID_OK);
            });
    }
    ~FormAnswers() { JVSetFormDriver({}); }
    FormAnswers(const FormAnswers&) = delete;
    FormAnswers& operator=(const FormAnswers&) = delete;

    std::vector<wxString> titles;
    std::vector<bool> modal;
    std::vector<std::vector<wxString>> offered;

private:
    std::vector<std::optional<std::vector<wxString>>> m_answers;
};

// The files handed to the PDF viewer (nothing is opened).
class Viewer
{
public:
    Viewer()
    {
        PDFReport::SetViewerRecorder(
            [this](const wxString& path)
            {
                opened.push_back(path.utf8_string());
                return 0;
            });
    }
    ~Viewer() { PDFReport::SetViewerRecorder({}); }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;
    std::vector<std::string> opened;
};

// The simulator's log from the first "GTL" on: what the report action sent. The fixture's own
// set-up lines come before it.
std::vector<std::string> ActionLines(const yrk::test::SimProcess& sim)
{
    const std::vector<std::string> all = sim.LoggedLines();
    const auto first = std::find(all.begin(), all.end(), "GTL");
    return std::vector<std::string>(first, all.end());
}

// Waits until the log ends with "GTL" (it needs no answer, so it may be read after the
// worker has ended) and holds at least `count` of them.
bool GivenBack(const yrk::test::SimProcess& sim, long count)
{
    return PumpUntil(
        [&]
        {
            const auto lines = sim.LoggedLines();
            return !lines.empty() && lines.back() == "GTL" &&
                   std::count(lines.begin(), lines.end(), "GTL") >= count;
        },
        20);
}

void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    size_t at = 0;
    for (const auto& p : parts)
    {
        const size_t found = text.find(p, at);
        ASSERT_NE(found, std::string::npos) << "\"" << p << "\" (in order) in\n" << text;
        at = found + p.size();
    }
}

std::vector<wxString> Entries()
{
    return {"Jane Doe",
            "Acme Test Lab",
            "Main Road 5",
            "Springfield",
            "Utopia",
            "+00 111",
            "+00 222",
            "jane@example.org",
            "2024-01-02",
            "2024-03-04",
            "Readings drift after an hour\nat 50 Hz"};
}

const char* const kFreezeText = "Please configure your device. Then click the OK button to freeze "
                                "the VXM's measuring values for transfer to PC.";

class ReportActionModels : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(ReportActionModels, TheFormTheFileAndTheWorkerMakeTheReport)
{
    const std::string model = GetParam();
    const std::string dir = yrk::test::MakeTempDir("reportaction");
    const std::string pdf = dir + "/" + model + ".pdf";
    ToolGui gui(model);
    Viewer viewer;
    // Texts the PDF must carry as they are typed: brackets, a backslash, umlauts.
    std::vector<wxString> entries = Entries();
    entries[0] = wxString::FromUTF8("J\xC3\xB6rg (M\xC3\xBC"
                                    "ller) \\ Co.");
    FormAnswers forms({entries, std::nullopt});
    gui.answers = {wxString::FromUTF8(pdf)};

    ASSERT_EQ(gui.Actions().RunAction(ConfigTool::ActionReport), ConfigToolActions::Started);
    EXPECT_EQ(gui.Tool().GetCurrentAction(), ConfigTool::ActionReport);
    ASSERT_TRUE(gui.WaitIdle(120));

    // The file dialog came first, then the box, then the form (empty the first time, and modal).
    auto& boxes = guitest::RecordedBoxes();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Freeze VXM values");
    EXPECT_EQ(boxes.shown[0].text, kFreezeText);
    EXPECT_EQ(boxes.shown[0].style, wxOK | wxICON_EXCLAMATION);
    ASSERT_EQ(forms.titles.size(), 1u);
    EXPECT_EQ(forms.titles[0], "Problem report");
    EXPECT_TRUE(forms.modal[0]);
    EXPECT_EQ(forms.offered[0], std::vector<wxString>(11, wxString()));
    ASSERT_EQ(gui.dialogs.size(), 1u);
    EXPECT_EQ(gui.dialogs[0].message, "Choose a file to save");
    EXPECT_EQ(gui.dialogs[0].wildcard, "PDF Files (*.pdf)|*.pdf");
    EXPECT_EQ(gui.dialogs[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    const std::string offeredName = gui.dialogs[0].defaultFile.utf8_string();
    EXPECT_TRUE(std::regex_match(offeredName, std::regex(model + "_SN_4711_[^:/]*\\d[^:/]*\\.pdf")))
        << offeredName;

    std::vector<std::pair<int, wxString>> expected = {
        {2, "Generating report..."}, {100, "Report completed."}, {100, "Report saved."}};
    EXPECT_EQ(gui.Window().messages, expected);
    EXPECT_THAT(gui.Window().exits, ElementsAre(Pair(0, "Report completed.")));
    ASSERT_FALSE(gui.Window().progress.empty());
    for (int p : gui.Window().progress)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;
    EXPECT_THAT(viewer.opened, ElementsAre(pdf));
    EXPECT_TRUE(gui.Tool().GetReportPath().empty());
    EXPECT_EQ(gui.Tool().GetReport(), nullptr);

    std::string check;
    EXPECT_TRUE(yrk::test::QpdfCheck(pdf, check)) << check;
    const auto info = yrk::test::PdfInfo(pdf);
    EXPECT_EQ(info.at("Title"), "Problem report for VXM");
    EXPECT_EQ(info.at("Author"), "YRK VXMConfig");
    EXPECT_NE(info.at("Page size").find("(A4)"), std::string::npos);
    EXPECT_EQ(info.at("Encrypted"), "no");
    for (const auto& font : yrk::test::PdfFontNames(pdf))
        EXPECT_EQ(font.rfind("Times-", 0), 0u) << font;
    const std::string text = yrk::test::PdfText(pdf);
    ExpectInOrder(text,
                  {"Function fault at a " + model, "Time from VXM:",
                   "Name: J\xC3\xB6rg (M\xC3\xBC"
                   "ller) \\ Co.",
                   "Company: Acme Test Lab", "E-mail: jane@example.org",
                   "Readings drift after an hour", "at 50 Hz",
                   "Date of last calibration: 2024-01-02", "Date of last adjustment: 2024-03-04",
                   "Serial number:", "4711", "Measuring", "Channel 01", "Service notes"});
    EXPECT_EQ(text.find("read error"), std::string::npos) << text;

    // Given back for the set-up, frozen, asked in the short language, given back at the end.
    ASSERT_TRUE(GivenBack(gui.Sim(), 2));
    const std::vector<std::string> lines = ActionLines(gui.Sim());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "GTL");
    EXPECT_EQ(lines[1], "inim");
    ExpectInOrder(yrk::test::JoinedLines(lines), {":SYST:LANG YRK\n", "MODE?\n"});
    EXPECT_EQ(lines.back(), "GTL");

    // The next form offers the entries just given; cancelled, it changes nothing.
    guitest::RecordedBoxes() = {};
    gui.Window().messages.clear();
    gui.answers = {wxString::FromUTF8(pdf)};
    EXPECT_EQ(gui.Actions().RunAction(ConfigTool::ActionReport), ConfigToolActions::NotStarted);
    ASSERT_EQ(forms.offered.size(), 2u);
    EXPECT_EQ(forms.offered[1], entries);
    const wxArrayString& kept = gui.Tool().GetReportFormData();
    EXPECT_EQ(std::vector<wxString>(kept.begin(), kept.end()), entries);
    guitest::Pump();
    EXPECT_TRUE(gui.Window().messages.empty());
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Models, ReportActionModels,
                         ::testing::Values("VXM12", "VXM240", "VXM360"));

// A file dialog cancelled, or a target the report would be lost on (a FIFO, a folder), ends the
// action before anything is asked of the instrument or of the user: refused in the file rule's
// words, no box, no form. Every end after the freeze gives the instrument back.
TEST(ReportAction, EveryEarlyEndGivesTheInstrumentBack)
{
    enum Target
    {
        NoFile,
        File,
        Fifo,
        Folder
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> simArgs;
        Target target;
        bool formOk;
        bool cancelWhileRunning;
        int result;
        std::vector<std::pair<int, wxString>> messages; // %s: the file's path
        std::vector<wxString> boxes;                    // their captions
        bool frozen;                                    // the instrument taken (and given back)
        std::vector<std::string> sent; // the whole action's lines, when they are known
    };
    const wxString notAFile = "Cannot open '%s': it is not a regular file.";
    const Case cases[] = {
        {"file dialog cancelled", {}, NoFile, true, false, 6, {}, {"Error"}, false, {}},
        {"a FIFO as the file", {}, Fifo, true, false, 6, {{-1, notAFile}}, {}, false, {}},
        {"a folder as the file", {}, Folder, true, false, 6, {{-1, notAFile}}, {}, false, {}},
        {"form cancelled",
         {},
         File,
         false,
         false,
         6,
         {},
         {"Freeze VXM values"},
         true,
         {"GTL", "inim", "GTL"}},
        // Every answer takes two seconds: the worker is still asking when the user cancels.
        {"Cancel while running",
         {"--fault", "slow"},
         File,
         true,
         true,
         5,
         {{2, "Generating report..."}, {0, "Action aborted."}},
         {"Freeze VXM values"},
         true,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string dir = yrk::test::MakeTempDir("reportends");
        const std::string pdf = dir + "/r.pdf";
        std::unique_ptr<yrk::test::GuardedFifo> fifo;
        if (c.target == Fifo)
            fifo = std::make_unique<yrk::test::GuardedFifo>(pdf);
        if (c.target == Folder)
            std::filesystem::create_directory(pdf);
        ToolGui gui("VXM240", c.simArgs);
        // The connection's own lines are in the log before the action begins.
        ASSERT_TRUE(gui.Sim().WaitForLogged("*CLS;FRMT 0") && gui.Sim().WaitForLastLogged("*CLS"));
        const size_t before = gui.Sim().LoggedLines().size();
        Viewer viewer;
        FormAnswers forms({c.formOk ? std::optional(Entries()) : std::nullopt});
        if (c.target != NoFile)
            gui.answers = {wxString::FromUTF8(pdf)};
        EXPECT_EQ(gui.Actions().RunAction(ConfigTool::ActionReport), c.result);
        EXPECT_EQ(gui.dialogs.size(), 1u) << "the file is asked for first";
        EXPECT_EQ(forms.titles.size(), c.frozen ? 1u : 0u);
        if (c.cancelWhileRunning)
        {
            // Blocks until the worker's next stop check.
            EXPECT_EQ(gui.Actions().Cancel(), 0);
            EXPECT_TRUE(gui.WaitIdle());
            EXPECT_THAT(gui.Window().exits, ElementsAre(Pair(-1, "")));
        }
        guitest::Pump();
        std::vector<std::pair<int, wxString>> messages = c.messages;
        for (auto& m : messages)
            m.second.Replace("%s", wxString::FromUTF8(pdf));
        EXPECT_EQ(gui.Window().messages, messages);
        std::vector<wxString> captions;
        for (const auto& box : guitest::RecordedBoxes().shown)
            captions.push_back(box.caption);
        EXPECT_EQ(captions, c.boxes);
        if (c.target == NoFile)
        {
            EXPECT_EQ(guitest::RecordedBoxes().shown.back().text,
                      "No file selected!\nSaving aborted.");
        }
        EXPECT_FALSE(std::filesystem::is_regular_file(pdf));
        EXPECT_TRUE(viewer.opened.empty());
        EXPECT_TRUE(gui.Tool().IsIdle());
        EXPECT_EQ(gui.Tool().GetReport(), nullptr);
        EXPECT_TRUE(gui.Tool().GetReportPath().empty());
        if (fifo)
        {
            EXPECT_FALSE(fifo->Released()) << "the FIFO was waited on";
        }

        if (!c.frozen)
        {
            EXPECT_EQ(gui.Sim().LoggedLines().size(), before)
                << "nothing asked of the instrument\n"
                << yrk::test::JoinedLines(gui.Sim().LoggedLines());
        }
        else
        {
            ASSERT_TRUE(GivenBack(gui.Sim(), 2));
            const std::vector<std::string> lines = ActionLines(gui.Sim());
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[0], "GTL");
            EXPECT_EQ(lines[1], "inim");
            EXPECT_EQ(lines.back(), "GTL");
            if (!c.sent.empty())
            {
                EXPECT_EQ(lines, c.sent);
            }
        }
        fifo.reset();
        std::filesystem::remove_all(dir);
    }
}

TEST(ReportAction, AFileThatCannotBeWrittenGivesOnlyTheWriteError)
{
    const std::string dir = yrk::test::MakeTempDir("reportunwritable");
    std::ofstream(dir + "/plain") << "a file where a folder should be";
    std::vector<std::pair<std::string, std::string>> targets = {
        {dir + "/missing/report.pdf", "No such file or directory"},
        {dir + "/plain/report.pdf", "Not a directory"}};
    // A folder without write permission stops everyone but the superuser.
    if (geteuid() != 0)
    {
        std::filesystem::create_directories(dir + "/locked");
        std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
        targets.push_back({dir + "/locked/report.pdf", "Permission denied"});
    }
    ToolGui gui("VXM12");
    Viewer viewer;
    long ends = 0;
    for (const auto& [pdf, reason] : targets)
    {
        SCOPED_TRACE(pdf);
        FormAnswers forms({Entries()});
        gui.Window().messages.clear();
        gui.answers = {wxString::FromUTF8(pdf)};
        ASSERT_EQ(gui.Actions().RunAction(ConfigTool::ActionReport), ConfigToolActions::Started);
        ASSERT_TRUE(gui.WaitIdle(120));
        // The reason alone: no word of a completed report before it.
        std::vector<std::pair<int, wxString>> expected = {
            {2, "Generating report..."},
            {-1, wxString::FromUTF8("The report could not be written to " + pdf + ".\n" + reason)}};
        EXPECT_EQ(gui.Window().messages, expected);
        EXPECT_FALSE(std::filesystem::exists(pdf));
        EXPECT_TRUE(viewer.opened.empty());
        ends += 2;
        EXPECT_TRUE(GivenBack(gui.Sim(), ends));
    }
    if (std::filesystem::exists(dir + "/locked"))
        std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    std::filesystem::remove_all(dir);
}

TEST(ReportAction, WithoutTheModelsTemplateTheActionIsAborted)
{
    const std::string dir = yrk::test::MakeTempDir("reportnotemplate");
    // No archive at all, and an archive that holds another model's template only.
    const std::string none = dir + "/none";
    const std::string other = dir + "/other";
    std::filesystem::create_directories(none);
    std::filesystem::create_directories(other + "/dist");
    {
        wxFFileOutputStream file(wxString::FromUTF8(other + "/dist/vxmconfig.rsc"));
        wxZipOutputStream zip(file);
        zip.PutNextEntry("vxm12.cfg");
        const std::string tpl = "[A]\nMode=MODE?\n";
        zip.Write(tpl.data(), tpl.size());
        zip.Close();
    }
    const std::filesystem::path home = std::filesystem::current_path();
    ToolGui gui("VXM240");
    Viewer viewer;
    long ends = 0;
    for (const std::string& where : {none, other})
    {
        SCOPED_TRACE(where);
        // The archive is found relative to the working directory, as the program finds it.
        std::filesystem::current_path(where);
        FormAnswers forms({Entries()});
        gui.Window().messages.clear();
        gui.Window().exits.clear();
        const std::string pdf = dir + "/r.pdf";
        gui.answers = {wxString::FromUTF8(pdf)};
        ASSERT_EQ(gui.Actions().RunAction(ConfigTool::ActionReport), ConfigToolActions::Started);
        const bool idle = gui.WaitIdle(120);
        std::filesystem::current_path(home);
        ASSERT_TRUE(idle);
        const wxString error = "Error opening configuration file 'dist/vxmconfig.rsc'!";
        EXPECT_THAT(gui.Window().exits, ElementsAre(Pair(-1, error)));
        std::vector<std::pair<int, wxString>> expected = {
            {2, "Generating report..."}, {-1, error}, {0, "Action aborted."}};
        EXPECT_EQ(gui.Window().messages, expected);
        EXPECT_FALSE(std::filesystem::exists(pdf));
        EXPECT_TRUE(viewer.opened.empty());
        EXPECT_EQ(gui.Tool().GetReport(), nullptr);
        ends += 2;
        EXPECT_TRUE(GivenBack(gui.Sim(), ends));
    }
    std::filesystem::remove_all(dir);
}

// The report is made with "read error" for every value the instrument did not give, and kept;
// but it is not complete: it was said to be ("Report completed.") and opened as a finished one.
TEST(ReportAction, AnInstrumentThatFallsSilentStillGetsItsReportNotClaimedComplete)
{
    const std::string dir = yrk::test::MakeTempDir("reportsilent");
    const std::string pdf = dir + "/silent.pdf";
    // Twenty answers: the silence begins among the template's settings.
    ToolGui gui("VXM240", {"--fault", "silent-after=20"});
    Viewer viewer;
    FormAnswers forms({Entries()});
    gui.answers = {wxString::FromUTF8(pdf)};
    ASSERT_EQ(gui.Actions().RunAction(ConfigTool::ActionReport), ConfigToolActions::Started);
    // One query and its error query wait for their time-outs; nothing after them does (at
    // their time-out for every entry the report would take many minutes).
    ASSERT_TRUE(gui.WaitIdle(90));
    std::vector<std::pair<int, wxString>> expected = {
        {2, "Generating report..."},
        {0, "The VXM device does not answer. Values not read are marked as read errors."},
        {0, "Report incomplete."},
        {100, "Report saved."}};
    EXPECT_EQ(gui.Window().messages, expected);
    EXPECT_THAT(gui.Window().exits, ElementsAre(Pair(1, "Report incomplete.")));
    EXPECT_TRUE(viewer.opened.empty());
    std::string check;
    EXPECT_TRUE(yrk::test::QpdfCheck(pdf, check)) << check;
    const std::string text = yrk::test::PdfText(pdf);
    EXPECT_NE(text.find("Mode: normal"), std::string::npos) << text;
    EXPECT_NE(text.find("read error"), std::string::npos) << text;
    EXPECT_NE(text.find("Service notes"), std::string::npos) << text;
    // After the unanswered query and its error query: only the closing "GTL".
    ASSERT_TRUE(GivenBack(gui.Sim(), 2));
    const std::vector<std::string> lines = ActionLines(gui.Sim());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"ERRALL?", "GTL"}));
    std::filesystem::remove_all(dir);
}

// The tool's own connection did not open (its port gone between the controller's close and the
// tool's connect): the report is still made, every value a read error, but it asked nothing, said
// why not, and did not end as a completed report opened in the viewer.
TEST(ReportAction, AToolDeviceThatIsNotConnectedGivesAReportOfReadErrorsNotClaimedComplete)
{
    const std::string dir = yrk::test::MakeTempDir("reportunconnected");
    const std::string pdf = dir + "/unconnected.pdf";
    ToolGui gui("VXM240");
    gui.Tool().GetDevice().Close();
    Viewer viewer;
    FormAnswers forms({Entries()});
    gui.answers = {wxString::FromUTF8(pdf)};
    ASSERT_EQ(gui.Actions().RunAction(ConfigTool::ActionReport), ConfigToolActions::Started);
    ASSERT_TRUE(gui.WaitIdle(60));
    std::vector<std::pair<int, wxString>> expected = {
        {2, "Generating report..."},
        {0, "The VXM device is not connected. Values not read are marked as read errors."},
        {0, "Report incomplete."},
        {100, "Report saved."}};
    EXPECT_EQ(gui.Window().messages, expected);
    EXPECT_TRUE(viewer.opened.empty());
    const std::string text = yrk::test::PdfText(pdf);
    EXPECT_NE(text.find("read error"), std::string::npos) << text;
    for (const std::string& line : gui.Sim().LoggedLines())
        EXPECT_EQ(line.find('?'), std::string::npos) << line << ": asked over no connection";
    std::filesystem::remove_all(dir);
}

TEST(ReportFormDialog, ItsControlsTheirNamesAndTheirSizes)
{
    auto* form = new ErrorReportDialog(nullptr, wxID_ANY, "Problem report", wxDefaultPosition,
                                       wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->IsShownOnScreen(); }, 10));
    const int pt = form->GetFont().GetPointSize();
    auto* panel = dynamic_cast<wxPanel*>(wxWindow::FindWindowByName("panel", form));
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(panel->GetSize().x, 400);
    EXPECT_GE(panel->GetSize().y, 500);
    // The dialog's size follows the panel's.
    EXPECT_EQ(form->GetClientSize(), panel->GetSize());
    for (int i = 0; i < kReportFormFields; ++i)
    {
        wxTextCtrl* field = Field(*form, i);
        ASSERT_NE(field, nullptr) << i;
        EXPECT_EQ(field->GetParent(), panel);
        EXPECT_EQ(field->IsMultiLine(), i == kReportFormDescription) << i;
        EXPECT_GE(field->GetSize().x, 25 * pt) << i;
    }
    EXPECT_GE(Field(*form, kReportFormDescription)->GetSize().y, 10 * pt);

    // Labels of the fields and the form's texts, each a control of its own.
    std::vector<wxString> texts;
    for (wxWindow* child : panel->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            texts.push_back(label->GetLabel());
    for (const char* want :
         {"Information", "Name:  ", "Date of last adjustment:  ", "Problem description",
          "Problem description:  ", "(Information about your application, sofware in use, etc.)"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    auto* ok = dynamic_cast<wxButton*>(wxWindow::FindWindowById(wxID_OK, form));
    auto* cancel = dynamic_cast<wxButton*>(wxWindow::FindWindowById(wxID_CANCEL, form));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->GetToolTipText(), "Create problem report");
    EXPECT_EQ(cancel->GetToolTipText(), "Cancel the creation of problem report");

    // Exactly eleven texts fill it; anything else changes nothing. Texts come back unchanged.
    std::vector<wxString> entries = Entries();
    entries[0] = wxString::FromUTF8("J\xC3\xB6rg (M\xC3\xBC"
                                    "ller) \\ Co.");
    const wxArrayString eleven(entries.size(), entries.data());
    EXPECT_EQ(form->SetValues(eleven), 0);
    EXPECT_EQ(form->GetValues(), eleven);
    wxArrayString ten = eleven;
    ten.RemoveAt(10);
    ten[0] = "changed";
    EXPECT_EQ(form->SetValues(ten), -1);
    EXPECT_EQ(form->SetValues(wxArrayString()), -1);
    EXPECT_EQ(form->GetValues(), eleven);

    guitest::Screenshot(form, "reportform");
    form->Destroy();
    guitest::Pump();
}

// With the German catalogue the form, the freeze box and the file types speak German.
TEST(ReportFormDialog, SpeaksGermanWithTheGermanCatalogue)
{
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    std::vector<wxString> texts;
    wxString okTip;
    {
        ErrorReportDialog form(nullptr, wxID_ANY, _("Problem report"));
        for (wxWindow* child : wxWindow::FindWindowByName("panel", &form)->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                texts.push_back(label->GetLabel());
        okTip = wxWindow::FindWindowById(wxID_OK, &form)->GetToolTipText();
    }
    // The file is chosen first, then the instrument is frozen and the form shown: its cancel
    // ends the action there.
    ToolGui gui("VXM240");
    const std::string dir = yrk::test::MakeTempDir("reportgerman");
    gui.answers = {wxString::FromUTF8(dir + "/r.pdf")};
    FormAnswers forms({std::nullopt});
    EXPECT_EQ(gui.Actions().RunAction(ConfigTool::ActionReport), ConfigToolActions::NotStarted);
    wxTranslations::Set(nullptr);
    std::filesystem::remove_all(dir);

    for (const char* want : {"Angaben", "Firma:  ",
                             "Stra\xC3\x9F"
                             "e:  ",
                             "Problembeschreibung:  "})
        EXPECT_NE(std::find(texts.begin(), texts.end(), wxString::FromUTF8(want)), texts.end())
            << want;
    EXPECT_EQ(okTip, "Problembericht erstellen");
    ASSERT_EQ(forms.titles.size(), 1u);
    EXPECT_EQ(forms.titles[0], "Problembericht");
    ASSERT_FALSE(guitest::RecordedBoxes().shown.empty());
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].caption,
              wxString::FromUTF8("VXM-Werte einfrieren"));
    ASSERT_EQ(gui.dialogs.size(), 1u);
    EXPECT_EQ(gui.dialogs[0].wildcard, "PDF-Dateien (*.pdf)|*.pdf");
}
