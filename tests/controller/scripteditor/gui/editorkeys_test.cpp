// The editor as a user meets it on a display of its own: keys typed with xdotool, the call tip
// of a command name, and printing through the real print dialog to a PDF file.
#include "tests/controller/scripteditor/gui/editorsupport.h"

#include "controller/scripteditor/gui/stcprintout.h"
#include "tests/support/pdftools.h"
#include "tests/support/waitscale.h"
#include "tests/support/xwindows/xwindows.h"

#include <wx/cmndata.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/print.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>

#include <sys/wait.h>

using namespace yrk;
using namespace edtest;

namespace
{

// On the test run's shared display the test starts itself again on a private one.
#define ON_PRIVATE_DISPLAY()                                                                       \
    do                                                                                             \
    {                                                                                              \
        if (!test::OnPrivateDisplay())                                                             \
        {                                                                                          \
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();            \
            const auto run = test::RunOnPrivateDisplay(std::string(info->test_suite_name()) +      \
                                                       "." + info->name());                        \
            EXPECT_EQ(run.exitCode, 0) << run.All();                                               \
            return;                                                                                \
        }                                                                                          \
    } while (0)

std::string Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    const auto run = Run(all);
    EXPECT_EQ(run.exitCode, 0) << run.All();
    return run.out.substr(0, run.out.find('\n'));
}

// The X window of a top-level window, found by its title.
std::string WindowId(wxTopLevelWindow* window)
{
    const std::string title = window->GetTitle().utf8_string();
    const std::string id = test::WaitForXWindow("^" + title + "$", 30000);
    EXPECT_FALSE(id.empty()) << title;
    return id;
}

void Focus(wxTopLevelWindow* window, wxWindow* child)
{
    Xdotool({"windowfocus", "--sync", WindowId(window)});
    child->SetFocus();
    RunLoopFor(200);
}

// Keys typed into the focused window while the loop runs, as a user types: each key is
// handled (and the text painted) before the next comes.
void Keys(const std::vector<std::string>& args);

// A shell script that runs beside the test while a modal dialog holds the test's thread.
class Beside
{
public:
    explicit Beside(const std::string& script)
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // Its exit code, once it ended (killed after the deadline).
    int Wait(int seconds = 60)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                return -1;
            }
            RunLoopFor(50);
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Beside()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

// The real print dialog: "Print to File" picked with the keyboard, printed into the working
// folder (where the dialog first puts "output.pdf", and then keeps it: one folder for all the
// prints of a test); the PDF's pages and text.
struct PrintedPdf
{
    int pages = 0;
    std::vector<std::string> pageTexts;
};

PrintedPdf PrintThroughTheDialog(ScriptEditorFrame* frame, const std::string& dir)
{
    PrintedPdf result;
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    // The dialog's window once it is shown: a window not yet mapped refuses the focus with
    // BadMatch, and then nobody would answer the dialog. The focus is asked for again, bounded,
    // until the window takes it.
    Beside dialog("W=$(" + std::string(test::FindWindowProgram()) +
                  " '^Print$') && "
                  "for i in $(seq 50); do xdotool windowfocus --sync $W 2>/dev/null && break; "
                  "sleep 0.1; done && sleep 0.5 && xdotool key Down && "
                  "sleep 0.5 && xdotool key alt+p");
    EXPECT_TRUE(frame->PrintScript());
    EXPECT_EQ(dialog.Wait(), 0);
    EXPECT_EQ(chdir(here), 0);
    const std::string pdf = dir + "/output.pdf";
    if (PumpUntil([&] { return std::filesystem::exists(pdf); }, 20))
    {
        result.pages = std::stoi(test::PdfInfo(pdf)["Pages"]);
        for (int page = 1; page <= result.pages; ++page)
        {
            const auto run = Run({"/usr/bin/pdftotext", "-f", std::to_string(page), "-l",
                                  std::to_string(page), pdf, "-"});
            result.pageTexts.push_back(run.out);
        }
    }
    std::filesystem::remove(pdf);
    return result;
}

// The numbers of the lines "lineNNN" that a page's text holds, in order.
std::vector<int> LineNumbers(const std::string& text)
{
    std::vector<int> numbers;
    for (size_t at = text.find("line"); at != std::string::npos; at = text.find("line", at + 1))
        numbers.push_back(std::atoi(text.c_str() + at + 4));
    return numbers;
}

ScriptEditorFrame* OpenOnItsOwn()
{
    auto* frame = new ScriptEditorFrame(DeviceData("YRK,VXM240,123456,1.180"),
                                        "dist/vxmcommands.db", ScriptEditorHelpBook(0),
                                        "dist/scripteditor.rsc", nullptr, "Script editor");
    frame->Show();
    RunLoopFor(300);
    return frame;
}

void Keys(const std::vector<std::string>& args)
{
    std::string command = "xdotool";
    for (const auto& a : args)
    {
        std::string quoted = "'";
        for (char c : a)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " " + quoted + "'";
    }
    Beside typing(command);
    EXPECT_EQ(typing.Wait(), 0) << command;
    RunLoopFor(300);
}

} // namespace

TEST(EditorKeys, TypedKeysAndTheCallTip)
{
    ON_PRIVATE_DISPLAY();
    ScriptEditorFrame* frame = OpenOnItsOwn();
    frame->SetSize(760, 600);
    MyStyledTextCtrl* editor = frame->GetEditor();
    Focus(frame, editor);
    // The blank and the double quote are refused, the rest typed; Tab inserts a tab.
    Keys({"type", "--delay", "40", "x= 1\";"});
    EXPECT_EQ(editor->GetText(), "x=1;");
    Keys({"key", "Return", "Tab", "Tab"});
    Keys({"type", "--delay", "40", "y=x!%'?@\\{|}~&*2;"});
    EXPECT_EQ(editor->GetText(), "x=1;\r\n\t\ty=x*2;");
    Keys({"key", "BackSpace", "Left", "Delete"});
    EXPECT_EQ(editor->GetText(), "x=1;\r\n\t\ty=x*");
    Keys({"key", "ctrl+z"});
    EXPECT_EQ(editor->GetText(), "x=1;\r\n\t\ty=x*2;") << "both deletions undone at once";
    Keys({"key", "End", "Return"});
    // The last letter of a known command name shows its help.
    Keys({"type", "--delay", "60", "z=Utrms"});
    EXPECT_TRUE(editor->CallTipActive());
    EXPECT_TRUE(Screenshot(frame, "command_call_tip"));
    Keys({"type", "--delay", "60", ":1;"});
    EXPECT_EQ(editor->GetText(), "x=1;\r\n\t\ty=x*2;\r\nz=Utrms:1;");
    EXPECT_EQ(frame->GetTitle(), "unnamed [changed] - Vxmsed");

    // F1: the help book's contents page.
    Keys({"key", "F1"});
    auto* help = dynamic_cast<wxHtmlHelpFrame*>(frame->GetHelp()->GetFrame());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return help->IsShown(); }, 10));
    EXPECT_EQ(help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPageTitle(), "Script editor help");
    EXPECT_TRUE(Screenshot(help, "help_en"));
    frame->Destroy();
    Pump();
}

namespace
{

// 120 lines "lineNNN=N;"; the lines named are long (152 characters): printing wraps them.
wxString NumberedLines(const std::function<bool(int line)>& isLong)
{
    wxString text;
    for (int i = 1; i <= 120; ++i)
    {
        wxString line = wxString::Format("line%03d=%d", i, i);
        if (isLong(i))
            while (line.length() < 151)
                line += "+x";
        text += line.Left(151) + ";\r\n";
    }
    text.RemoveLast(2);
    return text;
}

// The preview that "Page view" shows, laid out (it lays its pages out when it draws its first),
// each page drawn, and closed again: how many pages it had and where they began.
struct PreviewPages
{
    int maxPage = 0;
    std::vector<int> starts;
};

PreviewPages PreviewThroughTheMenu(ScriptEditorFrame* frame)
{
    PreviewPages result;
    wxCommandEvent preview(wxEVT_MENU, ScriptEditorFrame::ID_PREVIEW);
    frame->ProcessWindowEvent(preview);
    wxPreviewFrame* shown = frame->GetPreviewFrame();
    EXPECT_NE(shown, nullptr);
    if (!shown)
        return result;
    wxPrintPreviewBase* pages = shown->GetControlBar()->GetPrintPreview();
    EXPECT_TRUE(pages->RenderPage(1));
    result.maxPage = pages->GetMaxPage();
    auto* printout = dynamic_cast<wxStyledTextCtrlPrintout*>(pages->GetPrintout());
    EXPECT_NE(printout, nullptr);
    if (printout)
        result.starts = printout->GetPageStarts();
    for (int page = 2; page <= result.maxPage; ++page)
        EXPECT_TRUE(pages->RenderPage(page)) << page;
    shown->Close(true);
    Pump();
    return result;
}

// The numbers of the lines that begin on each page of the preview, from where its pages begin.
std::vector<std::vector<int>> PreviewLines(wxStyledTextCtrl* editor, const std::vector<int>& starts)
{
    std::vector<std::vector<int>> pages(starts.size());
    for (int line = 0; line < editor->GetLineCount(); ++line)
    {
        const int at = editor->PositionFromLine(line);
        const size_t page =
            size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
        if (page < pages.size())
            pages[page].push_back(line + 1);
    }
    return pages;
}

} // namespace

TEST(EditorKeys, PrintingThroughTheRealDialog)
{
    ON_PRIVATE_DISPLAY();
    ScriptEditorFrame* frame = OpenOnItsOwn();
    MyStyledTextCtrl* editor = frame->GetEditor();
    const std::string dir = test::MakeTempDir("sedprint");

    // Every line once, in order, in the print and in the preview, whether lines wrap or not;
    // the preview has the printed pages, each beginning with the same line.
    const struct
    {
        const char* name;
        std::function<bool(int)> isLong;
    } texts[] = {
        {"short lines", [](int) { return false; }},
        {"line 80 long", [](int line) { return line == 80; }},
        {"lines 41 to 120 long", [](int line) { return line >= 41; }},
    };
    for (const auto& t : texts)
    {
        SCOPED_TRACE(t.name);
        editor->SetText(NumberedLines(t.isLong));
        PrintedPdf printed = PrintThroughTheDialog(frame, dir);
        ASSERT_GT(printed.pages, 0);
        std::vector<int> all;
        std::vector<std::vector<int>> printedPages;
        for (int page = 0; page < printed.pages; ++page)
        {
            const auto numbers = LineNumbers(printed.pageTexts[size_t(page)]);
            EXPECT_FALSE(numbers.empty()) << "no blank page";
            all.insert(all.end(), numbers.begin(), numbers.end());
            printedPages.push_back(numbers);
        }
        std::vector<int> wanted(120);
        for (int i = 0; i < 120; ++i)
            wanted[size_t(i)] = i + 1;
        EXPECT_EQ(all, wanted) << all.size() << " of 120 lines printed";

        const PreviewPages preview = PreviewThroughTheMenu(frame);
        EXPECT_EQ(preview.maxPage, printed.pages);
        EXPECT_EQ(PreviewLines(editor, preview.starts), printedPages);
    }

    // Short lines fill every page but the last as the first.
    editor->SetText(NumberedLines([](int) { return false; }));
    PrintedPdf printed = PrintThroughTheDialog(frame, dir);
    ASSERT_GT(printed.pages, 0);
    const size_t perPage = LineNumbers(printed.pageTexts[0]).size();
    for (int page = 0; page + 1 < printed.pages; ++page)
        EXPECT_EQ(LineNumbers(printed.pageTexts[size_t(page)]).size(), perPage) << page + 1;
    EXPECT_EQ(printed.pages, int((120 + perPage - 1) / perPage));

    // An empty text prints one empty page.
    editor->ClearAll();
    printed = PrintThroughTheDialog(frame, dir);
    EXPECT_EQ(printed.pages, 1);
    ASSERT_EQ(printed.pageTexts.size(), 1u);
    EXPECT_TRUE(LineNumbers(printed.pageTexts[0]).empty());

    // An editor lower than one line still prints, and ends.
    editor->SetText(NumberedLines([](int) { return false; }));
    frame->SetSize(400, 100);
    RunLoopFor(200);
    EXPECT_LT(editor->GetClientSize().y, editor->TextHeight(0));
    printed = PrintThroughTheDialog(frame, dir);
    std::vector<int> again;
    for (const auto& pageText : printed.pageTexts)
    {
        const auto numbers = LineNumbers(pageText);
        again.insert(again.end(), numbers.begin(), numbers.end());
    }
    EXPECT_EQ(again.size(), 120u);
    std::filesystem::remove_all(dir);
    frame->Destroy();
    Pump();
}

namespace
{

// The text without its line ends, and a printed page's text without the blanks, line ends and
// page breaks that the PDF's text puts between what it draws; without digits too (the line
// numbers in the margin) when asked.
std::string WithoutBlanks(const std::string& text, bool digits)
{
    std::string kept;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) &&
            !(digits && std::isdigit(static_cast<unsigned char>(c))))
            kept += c;
    return kept;
}

} // namespace

// A line longer than a page, without a blank to wrap at, printed through the real dialog: every
// character of every line once and in order. The preview lays out the same pages (on the
// screen's fonts, whose wrapped lines may hold a character more or less than the printer's).
TEST(EditorKeys, ALineLongerThanAPagePrintsWhole)
{
    ON_PRIVATE_DISPLAY();
    ScriptEditorFrame* frame = OpenOnItsOwn();
    MyStyledTextCtrl* editor = frame->GetEditor();
    const std::string dir = test::MakeTempDir("sedlong");
    // Gone however the test ends.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
        &dir, [](const std::string* d) { std::filesystem::remove_all(*d); });
    // 2,000 pieces of six letters, each naming its number: a piece lost or printed twice shows.
    // Letters only, so that the digits of the printed page are the line numbers in its margin.
    std::string line;
    for (int piece = 0; piece < 2000; ++piece)
        line += std::string{
            'p', char('a' + piece / 676), char('a' + piece / 26 % 26), char('a' + piece % 26), 'q',
            'z'};
    ASSERT_EQ(line.size(), 12000u);
    editor->SetText("head\r\n" + line + "\r\ntail");

    PrintedPdf printed = PrintThroughTheDialog(frame, dir);
    ASSERT_GT(printed.pages, 1);
    std::vector<std::string> pageTexts;
    std::string all;
    for (const std::string& page : printed.pageTexts)
    {
        pageTexts.push_back(WithoutBlanks(page, true));
        all += pageTexts.back();
    }
    const std::string wanted = "head" + line + "tail";
    EXPECT_EQ(all.size(), wanted.size()) << printed.pages << " pages";
    const size_t differ = size_t(
        std::mismatch(all.begin(), all.end(), wanted.begin(), wanted.end()).first - all.begin());
    EXPECT_EQ(differ, wanted.size()) << "printed from there on: " << all.substr(differ, 60);

    const PreviewPages preview = PreviewThroughTheMenu(frame);
    EXPECT_EQ(preview.maxPage, printed.pages);
    std::vector<int> starts = preview.starts;
    ASSERT_EQ(starts.size(), size_t(printed.pages));
    starts.push_back(editor->GetLength());
    // Each full page of the preview holds about what the printed page holds; a page counted
    // from its line's start again took two pages' text.
    for (size_t page = 0; page + 2 < starts.size(); ++page)
    {
        const size_t held =
            WithoutBlanks(editor->GetTextRange(starts[page], starts[page + 1]).utf8_string(), false)
                .size();
        const size_t want = pageTexts[page].size();
        EXPECT_NEAR(double(held), double(want), want / 10.0) << "page " << page + 1;
    }
    frame->Destroy();
    Pump();
}

// The shortcuts of the "Sync" menu pressed with the focus in the script and in the state pane do
// what their menu items do; the text control's own key map has other commands for some of them
// (Ctrl+L cut the caret's line).
TEST(EditorKeys, TheSyncMenusShortcutsFromEitherTextControl)
{
    ON_PRIVATE_DISPLAY();
    test::SimProcess sim;
    auto device = ConnectTo(sim);
    ScriptEditorFrame* frame = OpenEditor(device.get());
    frame->ReceiveScript();
    // Mapped once the loop has run.
    RunLoopFor(300);
    MyStyledTextCtrl* editor = frame->GetEditor();
    const wxString script = editor->GetText();
    ASSERT_GT(editor->GetLineCount(), 2);
    auto logged = [&](const std::string& line)
    {
        const auto lines = sim.LoggedLines();
        return std::count(lines.begin(), lines.end(), line);
    };

    const struct
    {
        const char* key;
        // The line the simulator is sent (none: the state pane is emptied instead).
        const char* sent;
    } keys[] = {
        {"ctrl+l", "FORM?"},
        {"ctrl+g", "*TST? 5;*TST? 4"},
        {"ctrl+shift+c", nullptr},
    };
    for (wxWindow* focus :
         {static_cast<wxWindow*>(editor), static_cast<wxWindow*>(frame->GetStatePane())})
        for (const auto& k : keys)
        {
            SCOPED_TRACE(std::string(k.key) +
                         (focus == editor ? " in the script" : " in the pane"));
            // The caret in the second line, as a user who edits there.
            editor->GotoLine(1);
            Focus(frame, focus);
            frame->AppendState("before\n");
            const long before = k.sent ? logged(k.sent) : 0;
            Keys({"key", k.key});
            if (k.sent)
                EXPECT_TRUE(PumpUntil([&] { return logged(k.sent) == before + 1; }, 10))
                    << test::JoinedLines(sim.LoggedLines());
            else
                EXPECT_TRUE(PumpUntil([&] { return StateText(frame).empty(); }, 10))
                    << StateText(frame);
            EXPECT_EQ(editor->GetText(), script);
            EXPECT_FALSE(editor->GetModify());
            EXPECT_EQ(frame->GetTitle(), "unnamed  - Vxmsed");
            // A key that did otherwise leaves the next one the text it found.
            if (editor->GetModify())
            {
                editor->SetText(script);
                editor->SetSavePoint();
                frame->UpdateTitle();
                RunLoopFor(200);
            }
        }
    CloseEditor(frame, device.get());
}
