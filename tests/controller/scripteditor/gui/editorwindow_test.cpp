// The editor window without an instrument's answers: colouring, command help, refused
// insertions, files with their questions, the title, closing, the settings, the print
// preview's life and the help book.
#include "tests/controller/scripteditor/gui/editorsupport.h"

#include "controller/scripteditor/core/scripttoken.h"
#include "controller/scripteditor/gui/stcprintout.h"
#include "controller/scripteditor/gui/vxmsedpreferencedialog.h"
#include "tests/support/guardedfifo.h"
#include "tests/support/stderrcapture.h"

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/printdlg.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/resource.h>

using namespace yrk;
using namespace edtest;

namespace
{

// Reads in binary so that CR, LF and single bytes such as 0xB0 are compared exactly as they lie on
// disk. A file that cannot be opened gives an empty string, the same as an empty file.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An editor without an instrument but with the names of a model: the connection's identity
// names the model's table.
ScriptEditorFrame* OpenOffline(Answers* answers = nullptr,
                               const wxString& database = "dist/vxmcommands.db")
{
    // No transport is passed, so the window has no connection although its device data names a
    // VXM240. That identity is what picks the table of command names that colouring and command
    // help work with.
    auto* frame = new ScriptEditorFrame(DeviceData("YRK,VXM240,123456,1.180"), database,
                                        ScriptEditorHelpBook(0), "dist/scripteditor.rsc", nullptr,
                                        "Script editor");
    // The dialog functions keep a pointer to `answers`, so it has to outlive the frame. Without it
    // the frame keeps its own boxes, which would wait for a user; pass one wherever a command may
    // ask something.
    if (answers)
        frame->SetDialogs(answers->Dialogs());
    frame->Show();
    Pump();
    return frame;
}

// ProcessWindowEvent handles the event before it returns, so a test can check the outcome on the
// next line. A command that opens a modal dialog therefore blocks here until the dialog ends.
void Command(ScriptEditorFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
}

// Types one character as the control inserts it, then lets it ask for its styles.
void Type(wxStyledTextCtrl* editor, const wxString& text)
{
    // One character at a time, because command help depends on the word as it stands after each
    // key: "Utrm" shows nothing, the "s" after it does. Text added in one go would skip those
    // states in between.
    for (wxUniChar c : text)
    {
        editor->AddText(wxString(c));
        // The control has a container lexer, so it holds no styles until it asks the program for
        // them. Colouring from the end of the styled part makes it ask now instead of at the next
        // paint.
        editor->Colourise(editor->GetEndStyled(), -1);
    }
}

// A folder for one test, removed by the destructor, so it also goes when an ASSERT leaves the test
// early. Paths are built as UTF-8, the form in which the tests turn them back into file names.
class TempFolder
{
public:
    TempFolder() : m_dir(test::MakeTempDir("sedwin")) {}
    ~TempFolder() { std::filesystem::remove_all(m_dir); }
    wxString Path(const char* name) const { return wxString::FromUTF8(m_dir + "/" + name); }

private:
    std::string m_dir;
};

} // namespace

TEST(EditorWindow, EveryStyleAndTheUnderlinedCommand)
{
    ScriptEditorFrame* frame = OpenOffline();
    MyStyledTextCtrl* editor = frame->GetEditor();
    EXPECT_EQ(editor->GetLexer(), wxSTC_LEX_CONTAINER);
    EXPECT_EQ(editor->GetEOLMode(), wxSTC_EOL_CRLF);
    EXPECT_EQ(editor->GetTabWidth(), 1);
    EXPECT_EQ(editor->GetMarginWidth(1), 20);
    EXPECT_EQ(editor->GetMarginType(1), wxSTC_MARGIN_NUMBER);
    EXPECT_FALSE(editor->GetUseHorizontalScrollBar());
    EXPECT_EQ(editor->GetName(), "stcwindow");
    EXPECT_TRUE(editor->StyleGetUnderline(SCRIPT_STYLE_COMMAND));
    EXPECT_FALSE(editor->StyleGetUnderline(SCRIPT_STYLE_IDENTIFIER));
    EXPECT_EQ(editor->StyleGetForeground(SCRIPT_STYLE_COMMAND), wxColour(0xd4, 0x00, 0x40));
    EXPECT_TRUE(editor->StyleGetBold(SCRIPT_STYLE_NUMBER));
    EXPECT_EQ(editor->StyleGetSize(SCRIPT_STYLE_COMMENT), 12);

    const wxString text = "# comment\r\n$loc=max(P:1,2.5);\r\nif\tEFF>3\tor\tx<1\r\nfi\r\n";
    editor->SetText(text);
    // GetStyleAt returns only what is already stored. Without this call the styles would depend on
    // whether the window happened to be painted before the checks.
    editor->Colourise(0, -1);
    const std::string bytes = text.utf8_string();
    const struct
    {
        const char* token;
        int style;
    } cases[] = {{"# comment", 1}, {"3", 2}, {"$loc", 4}, {"max", 5}, {"(", 6}, {"if", 7},
                 {"EFF", 8},       {"P", 9}, {",", 0},    {"or", 7},  {"fi", 7}};
    for (const auto& c : cases)
    {
        // Takes the first place where the token occurs, so the sample text must not contain it
        // earlier in another role: the only "3" is the one after "EFF>". Positions in the control
        // count UTF-8 bytes, hence the search in `bytes` and not in `text`.
        const size_t at = bytes.find(c.token);
        ASSERT_NE(at, std::string::npos) << c.token;
        // Each byte of the token is checked, so a style that starts late or stops early is found
        // too.
        for (size_t i = 0; i < std::strlen(c.token); ++i)
            EXPECT_EQ(editor->GetStyleAt(int(at + i)), c.style) << c.token;
    }
    frame->SetSize(760, 600);
    EXPECT_TRUE(Screenshot(frame, "every_style"));
    frame->Destroy();
    Pump();
}

TEST(EditorWindow, CommandHelpWhenANameIsComplete)
{
    ScriptEditorFrame* frame = OpenOffline();
    MyStyledTextCtrl* editor = frame->GetEditor();
    EXPECT_TRUE(ScriptNameList::Get().Contains("Utrms")) << "the model's names were loaded";

    Type(editor, "x=Utrm");
    EXPECT_FALSE(editor->CallTipActive());
    Type(editor, "s");
    EXPECT_TRUE(editor->CallTipActive()) << "the last letter of a known name";
    EXPECT_EQ(editor->GetStyleAt(editor->GetLength() - 1), SCRIPT_STYLE_COMMAND);
    // Closed by hand so that the next check sees only what the following key does, not the tip
    // left from "Utrms".
    editor->CallTipCancel();
    // The word is now "Utrmsx". The whole word has to be judged again: its last letter is an
    // identifier, although the same word was a command one key earlier.
    Type(editor, "x");
    EXPECT_FALSE(editor->CallTipActive()) << "a longer word is no command";
    EXPECT_EQ(editor->GetStyleAt(editor->GetLength() - 1), SCRIPT_STYLE_IDENTIFIER);

    // Tips switched off: none.
    EditorSettings::Get().m_showValueTips = false;
    Type(editor, ";y=P");
    EXPECT_FALSE(editor->CallTipActive());
    // The settings are one object shared by the windows of this program, so the value is put back
    // before another window or test relies on it.
    EditorSettings::Get().m_showValueTips = true;
    frame->Destroy();
    Pump();

    // Without the database: "No information!".
    ScriptEditorFrame* without = OpenOffline(nullptr, "dist/nothing.db");
    // Asked for directly instead of by typing, so the check does not depend on the word first
    // being recognised as a name.
    without->ShowCommandHelp(0, "P");
    EXPECT_TRUE(without->GetEditor()->CallTipActive());
    without->Destroy();
    Pump();
}

TEST(EditorWindow, CharactersBeyondLatin1AreRefused)
{
    ScriptEditorFrame* frame = OpenOffline();
    MyStyledTextCtrl* editor = frame->GetEditor();
    editor->SetText("x=1;");
    editor->DocumentEnd();
    // Pasted text holding a euro sign is refused whole and reported; nothing becomes '?'.
    if (wxTheClipboard->Open())
    {
        // The clipboard takes ownership of the data object, so it is not deleted here. The text
        // mixes allowed characters with one beyond 0xFF to show that "y=2;" is not inserted on its
        // own.
        wxTheClipboard->SetData(new wxTextDataObject(wxString("y=2;") + wxUniChar(0x20AC)));
        wxTheClipboard->Close();
    }
    editor->Paste();
    Pump();
    EXPECT_EQ(editor->GetText(), "x=1;");
    EXPECT_NE(StateText(frame).find(wxUniChar(0x20AC)), wxString::npos) << StateText(frame);
    EXPECT_EQ(StateLineStyle(frame, 0), 10);
    // The same rule through InsertText: the refusal belongs to insertion itself, not to the paste
    // command. 0x3A9 lies above 0xFF, the last code of ISO-8859-1.
    editor->InsertText(0, wxString(wxUniChar(0x3A9)));
    Pump();
    EXPECT_EQ(editor->GetText(), "x=1;");
    // ISO-8859-1 passes.
    editor->InsertText(0, "#" + wxString(wxUniChar(0xB0)) + wxString(wxUniChar(0xE9)) + "\n");
    EXPECT_EQ(editor->GetText(),
              "#" + wxString(wxUniChar(0xB0)) + wxString(wxUniChar(0xE9)) + "\nx=1;");
    frame->Destroy();
    Pump();
}

// "Save as" with a name typed without extension writes the script under that name with ".scp",
// which "Open" (filter *.scp) lists; so does a name whose own extension is no script file's, and
// one that ends in ".scp" in any letter case stays as typed.
TEST(EditorWindow, SaveAsCompletesANameWithoutExtension)
{
    TempFolder dir;
    Answers answers;
    ScriptEditorFrame* frame = OpenOffline(&answers);
    frame->GetEditor()->SetText("x=1;");
    answers.path = dir.Path("bench");
    Command(frame, ScriptEditorFrame::ID_SAVE_AS);
    EXPECT_EQ(frame->GetFileName(), dir.Path("bench.scp"));
    EXPECT_EQ(Bytes(dir.Path("bench.scp").utf8_string()), "x=1;");
    EXPECT_FALSE(wxFileName::Exists(dir.Path("bench")));
    // The extension is added, not exchanged: "bench.txt" becomes "bench.txt.scp", so the name the
    // user typed stays readable in the result.
    answers.path = dir.Path("bench.txt");
    Command(frame, ScriptEditorFrame::ID_SAVE_AS);
    EXPECT_EQ(frame->GetFileName(), dir.Path("bench.txt.scp"));
    // Where file names are case-sensitive this is another file than "bench.scp", so no question
    // about replacing comes up. The default answer to that question is No, which would leave the
    // name at "bench.txt.scp".
    answers.path = dir.Path("BENCH.SCP");
    Command(frame, ScriptEditorFrame::ID_SAVE_AS);
    EXPECT_EQ(frame->GetFileName(), dir.Path("BENCH.SCP"));
    frame->Destroy();
}

// One window goes through all the steps, and each builds on the text, file name and changed mark
// the last one left. A step inserted or moved changes the bytes expected further down.
TEST(EditorWindow, OpenAndSaveWithTheirQuestions)
{
    TempFolder dir;
    Answers answers;
    ScriptEditorFrame* frame = OpenOffline(&answers);
    MyStyledTextCtrl* editor = frame->GetEditor();
    // The degree sign is written as the single byte 0xB0, ISO-8859-1 and not UTF-8. The saved
    // files are compared with the same single byte, so a save in UTF-8 would show up as an extra
    // byte.
    std::ofstream(dir.Path("in.scp").utf8_string(), std::ios::binary) << "# \xB0\r\nx=1;\r\n";

    answers.path = dir.Path("in.scp");
    Command(frame, ScriptEditorFrame::ID_OPEN);
    EXPECT_EQ(editor->GetText(), "# " + wxString(wxUniChar(0xB0)) + "\nx=1;\n")
        << "DOS line ends read as LF, the degree sign kept";
    EXPECT_EQ(frame->GetTitle(), dir.Path("in.scp") + "  - Vxmsed");
    EXPECT_FALSE(editor->GetModify());

    // Save writes under the file's name; with DOS line ends the text as it stands (the lines
    // read from the file end in LF, the typed one in CR LF).
    editor->DocumentEnd();
    editor->AddText("y=2;");
    editor->NewLine();
    EXPECT_EQ(frame->GetTitle(), dir.Path("in.scp") + " [changed] - Vxmsed");
    Command(frame, ScriptEditorFrame::ID_SAVE);
    // The one dialog counted is that of the open command above; the save must not add another.
    EXPECT_EQ(answers.chosen, 1) << "no dialog for a file that has a name";
    EXPECT_EQ(Bytes(dir.Path("in.scp").utf8_string()), "# \xB0\nx=1;\ny=2;\r\n");
    EXPECT_EQ(frame->GetTitle(), dir.Path("in.scp") + "  - Vxmsed");
    EditorSettings::Get().m_eolMode = SCRIPT_EOL_UNIX;
    answers.path = dir.Path("unix.scp");
    Command(frame, ScriptEditorFrame::ID_SAVE_AS);
    // Only the file gets the Unix line ends, the text in the editor keeps its CR LF after "y=2;".
    // The later save to in.scp shows this: there the "\r\n" is back.
    EditorSettings::Get().m_eolMode = SCRIPT_EOL_DOS;
    EXPECT_EQ(Bytes(dir.Path("unix.scp").utf8_string()), "# \xB0\nx=1;\ny=2;\n");
    EXPECT_EQ(frame->GetFileName(), dir.Path("unix.scp"));

    // Replacing a file asks; No leaves it.
    editor->AddText("z=3;");
    answers.path = dir.Path("in.scp");
    // The window's file is now unix.scp, so in.scp is someone else's file to it and replacing it
    // needs the question. Saving under the window's own name, as above, asks nothing.
    answers.answer = wxID_NO;
    Command(frame, ScriptEditorFrame::ID_SAVE_AS);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_NE(answers.boxes[0].text.find("already exists"), wxString::npos);
    EXPECT_TRUE(answers.boxes[0].style & wxNO_DEFAULT);
    EXPECT_EQ(Bytes(dir.Path("in.scp").utf8_string()), "# \xB0\nx=1;\ny=2;\r\n");
    EXPECT_TRUE(editor->GetModify());
    answers.answer = wxID_YES;
    Command(frame, ScriptEditorFrame::ID_SAVE_AS);
    EXPECT_EQ(Bytes(dir.Path("in.scp").utf8_string()), "# \xB0\nx=1;\ny=2;\r\nz=3;");
    EXPECT_FALSE(editor->GetModify());

    // A save that fails (a file size limit stops root too): reported, still changed, the old
    // file as it was.
    editor->AddText(wxString('w', 300));
    answers.boxes.clear();
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, the
    // write fails with an error instead, and that error is what the editor has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The text is 19 bytes plus 300 times "w", 319 in all, so 64 is certain to stop it. Only the
    // soft limit is lowered; the hard one stays, or the old value could not be set again.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Command(frame, ScriptEditorFrame::ID_SAVE);
    // Put back before any check, because the limit holds for the whole process and would also stop
    // test output that goes to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_NE(answers.boxes[0].text.find("in.scp"), wxString::npos);
    EXPECT_TRUE(editor->GetModify());
    EXPECT_EQ(frame->GetTitle(), dir.Path("in.scp") + " [changed] - Vxmsed");
    // The old contents must survive a failed write, so a save may not empty the target before the
    // new text is completely written.
    EXPECT_EQ(Bytes(dir.Path("in.scp").utf8_string()), "# \xB0\nx=1;\ny=2;\r\nz=3;");

    // A file that cannot be read leaves the text and its name.
    answers.boxes.clear();
    answers.path = dir.Path("missing.scp");
    const wxString before = editor->GetText();
    // The answer is still Yes from the replacing step, so the unsaved-changes question lets the
    // open go on to the missing file. With No the error box would never be reached.
    Command(frame, ScriptEditorFrame::ID_OPEN);
    EXPECT_EQ(answers.boxes.size(), 2u) << "the unsaved-changes question, then the error";
    EXPECT_EQ(editor->GetText(), before);
    EXPECT_EQ(frame->GetFileName(), dir.Path("in.scp"));

    // New on a changed text asks; No keeps it all.
    answers.boxes.clear();
    answers.answer = wxID_NO;
    Command(frame, ScriptEditorFrame::ID_NEW);
    EXPECT_EQ(editor->GetText(), before);
    answers.answer = wxID_YES;
    Command(frame, ScriptEditorFrame::ID_NEW);
    EXPECT_EQ(editor->GetText(), "");
    EXPECT_EQ(frame->GetTitle(), "unnamed  - Vxmsed");
    // A new script has no name: Save asks for one; cancelled, nothing is written.
    answers.path.clear();
    answers.chosen = 0;
    Command(frame, ScriptEditorFrame::ID_SAVE);
    EXPECT_EQ(answers.chosen, 1);
    frame->Destroy();
    Pump();

    // A second window shows the file's name too.
    Answers second;
    second.path = dir.Path("unix.scp");
    ScriptEditorFrame* again = OpenOffline(&second);
    Command(again, ScriptEditorFrame::ID_OPEN);
    EXPECT_EQ(again->GetTitle(), dir.Path("unix.scp") + "  - Vxmsed");
    again->Destroy();
    Pump();
}

TEST(EditorWindow, OpeningAFifoGivesItsErrorAtOnce)
{
    // A FIFO chosen in the open dialog: the editor says so and keeps its text and file name,
    // it does not wait for a writer. Chosen to save into (and Yes to replacing it), it is
    // refused in the file rule's words, and stays a FIFO.
    TempFolder dir;
    std::ofstream(dir.Path("in.scp").utf8_string(), std::ios::binary) << "x=1;\n";
    Answers answers;
    answers.path = dir.Path("in.scp");
    ScriptEditorFrame* frame = OpenOffline(&answers);
    Command(frame, ScriptEditorFrame::ID_OPEN);
    ASSERT_EQ(frame->GetEditor()->GetText(), "x=1;\n");

    // Opening a FIFO for reading normally blocks until somebody writes. The guard writes after a
    // while, so an editor that waits makes the Released() checks fail instead of hanging the test
    // run.
    test::GuardedFifo fifo(dir.Path("fifo.scp").utf8_string());
    answers.path = wxString::FromUTF8(fifo.Path());
    Command(frame, ScriptEditorFrame::ID_OPEN);
    EXPECT_FALSE(fifo.Released()) << "the open waited on the FIFO until the guard wrote to it";
    // Just the error: the text was opened and not changed, so no unsaved-changes question comes
    // before it.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_NE(answers.boxes[0].text.find(answers.path), wxString::npos) << answers.boxes[0].text;
    EXPECT_NE(answers.boxes[0].text.find("not a regular file"), wxString::npos);
    EXPECT_TRUE(answers.boxes[0].style & wxICON_ERROR);
    EXPECT_EQ(frame->GetEditor()->GetText(), "x=1;\n");
    EXPECT_EQ(frame->GetFileName(), dir.Path("in.scp"));

    answers.boxes.clear();
    answers.answer = wxID_YES;
    Command(frame, ScriptEditorFrame::ID_SAVE_AS);
    ASSERT_EQ(answers.boxes.size(), 2u) << "the question before replacing it, then the refusal";
    EXPECT_EQ(answers.boxes[1].text,
              "Cannot write the file '" + answers.path + "': It is not a regular file.");
    EXPECT_TRUE(answers.boxes[1].style & wxICON_ERROR);
    EXPECT_FALSE(fifo.Released()) << "the save waited on the FIFO";
    // A save that writes a new file and renames it over the target would succeed on a FIFO and
    // turn it into a regular file. This check rules that out.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo.Path()));
    EXPECT_EQ(frame->GetFileName(), dir.Path("in.scp"));
    frame->Destroy();
    Pump();
}

TEST(EditorWindow, AScriptOpenedAndSavedAgainKeepsItsLineEnds)
{
    // Opened, a line typed or not, saved with Ctrl-S's command: with DOS the text is written as
    // it stands, so a file of LF lines stays byte for byte; with Unix every CR LF becomes LF.
    const struct
    {
        const char* file;
        int eol;
        const char* typed; // appended as the user types it (Enter gives CR LF), or none
        // A CR LF file comes out with LF under both settings, because opening has already turned
        // its line ends into LF. Only Enter brings a CR LF in: DOS keeps it ("z=3;\r\n"), Unix
        // writes "z=3;\n". A lone CR is no CR LF and survives both opening and saving.
        const char* saved;
    } cases[] = {
        {"x=1;\ny=2;\n# \xB0\n", SCRIPT_EOL_DOS, nullptr, "x=1;\ny=2;\n# \xB0\n"},
        {"x=1;\ny=2;\n# \xB0\n", SCRIPT_EOL_UNIX, nullptr, "x=1;\ny=2;\n# \xB0\n"},
        {"x=1;\r\ny=2;\r\n", SCRIPT_EOL_DOS, nullptr, "x=1;\ny=2;\n"},
        {"x=1;\r\ny=2;\r\n", SCRIPT_EOL_UNIX, nullptr, "x=1;\ny=2;\n"},
        {"x=1;\n", SCRIPT_EOL_DOS, "z=3;", "x=1;\nz=3;\r\n"},
        {"x=1;\n", SCRIPT_EOL_UNIX, "z=3;", "x=1;\nz=3;\n"},
        {"x=1;\r", SCRIPT_EOL_DOS, nullptr, "x=1;\r"},
    };
    TempFolder dir;
    int n = 0;
    for (const auto& c : cases)
    {
        // Taken before `n` is counted up in the next statement, so the number in a failure message
        // is also the number in the file's name.
        SCOPED_TRACE(n);
        const wxString path = dir.Path(("s" + std::to_string(n++) + ".scp").c_str());
        std::ofstream(path.utf8_string(), std::ios::binary) << c.file;
        Answers answers;
        answers.path = path;
        ScriptEditorFrame* frame = OpenOffline(&answers);
        Command(frame, ScriptEditorFrame::ID_OPEN);
        if (c.typed)
        {
            frame->GetEditor()->DocumentEnd();
            frame->GetEditor()->AddText(c.typed);
            frame->GetEditor()->NewLine();
        }
        // Set only after the file is open, so a difference in the result comes from saving and not
        // from reading.
        EditorSettings::Get().m_eolMode = c.eol;
        Command(frame, ScriptEditorFrame::ID_SAVE);
        EditorSettings::Get().m_eolMode = SCRIPT_EOL_DOS;
        EXPECT_EQ(Bytes(path.utf8_string()), c.saved);
        EXPECT_FALSE(frame->GetEditor()->GetModify());
        frame->Destroy();
        // The frame's dialogs point to this round's `answers`, so the frame has to be gone before
        // the round ends and `answers` with it.
        Pump();
    }
}

TEST(EditorWindow, ClosingAsksAndKeepsTheConnection)
{
    test::SimProcess sim;
    auto device = ConnectTo(sim);
    Answers answers;
    ScriptEditorFrame* frame = OpenEditor(device.get(), &answers);
    frame->GetEditor()->SetText("changed=1;");
    answers.answer = wxID_NO;
    // Close() returns false when the window refuses to close. The connection must then still be in
    // use, not already taken down while the question was open.
    EXPECT_FALSE(frame->Close());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(frame->GetDevice().IsConnected());
    answers.answer = wxID_YES;
    EXPECT_TRUE(frame->Close());
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(frame->GetDevice().IsConnected()) << "its connection ended with the window";
    // The frame object is still needed after Close(): its transport is taken out here and given
    // back to the device, and only then is the frame destroyed. No turn of the event loop may come
    // in between.
    CloseEditor(frame, device.get());
    EXPECT_TRUE(device->IsConnected()) << "the lent connection came back";
    wxString idn;
    // A real query, because an attached connection could still be closed or out of step with the
    // instrument.
    EXPECT_EQ(device->Query("*IDN?", idn), 0);
}

TEST(EditorWindow, Settings)
{
    EditorSettings& settings = EditorSettings::Get();
    // Assigns through the reference into the shared object, so the test starts from the defaults
    // whatever ran before it.
    settings = EditorSettings();
    ScriptEditorFrame* frame = OpenOffline();
    MyStyledTextCtrl* editor = frame->GetEditor();
    bool checked = false;
    // The settings command blocks in its modal dialog, so the user's part has to be queued before
    // the command is sent; it then runs inside the dialog's own loop. `ok` and `change` are copied
    // because the queued function runs after this one has returned.
    auto answer = [&](bool ok, auto change)
    {
        frame->CallAfter(
            [&, ok, change]
            {
                auto* dialog = dynamic_cast<VxmsedPreferenceDialog*>(
                    wxWindow::FindWindowByName("vxmsedpreferencedialog"));
                ASSERT_NE(dialog, nullptr);
                change(dialog);
                dialog->EndModal(ok ? wxID_OK : wxID_CANCEL);
            });
    };
    // First shown: DOS/Windows, line numbers, tab width 1, tips on; then changed and OK.
    answer(true,
           [&](VxmsedPreferenceDialog* d)
           {
               auto* eol = dynamic_cast<wxRadioBox*>(d->FindWindow(VxmsedPreferenceDialog::ID_EOL));
               auto* numbers = dynamic_cast<wxCheckBox*>(
                   d->FindWindow(VxmsedPreferenceDialog::ID_LINE_NUMBERS));
               auto* tab =
                   dynamic_cast<wxSpinCtrl*>(d->FindWindow(VxmsedPreferenceDialog::ID_TAB_WIDTH));
               auto* tips =
                   dynamic_cast<wxCheckBox*>(d->FindWindow(VxmsedPreferenceDialog::ID_VALUE_TIPS));
               // A failing ASSERT leaves only this lambda. EndModal still follows, so the test
               // does not hang, and `checked` stays false, which reports the skipped part.
               ASSERT_TRUE(eol && numbers && tab && tips);
               EXPECT_EQ(eol->GetSelection(), 0);
               EXPECT_TRUE(numbers->GetValue());
               EXPECT_EQ(tab->GetValue(), 1);
               EXPECT_TRUE(tips->GetValue());
               EXPECT_EQ(d->GetTitle(), "Editor settings");
               EXPECT_TRUE(Screenshot(d, "settings"));
               eol->SetSelection(1);
               numbers->SetValue(false);
               tab->SetValue(4);
               tips->SetValue(false);
               checked = true;
           });
    Command(frame, ScriptEditorFrame::ID_SETTINGS);
    EXPECT_TRUE(checked);
    EXPECT_EQ(settings.m_eolMode, SCRIPT_EOL_UNIX);
    EXPECT_FALSE(settings.m_showLineNumbers);
    EXPECT_EQ(settings.m_tabWidth, 4);
    EXPECT_FALSE(settings.m_showValueTips);
    EXPECT_EQ(editor->GetTabWidth(), 4);
    // Line numbers are switched off by a margin of width 0, in the script and in the state pane
    // alike.
    EXPECT_EQ(editor->GetMarginWidth(1), 0);
    EXPECT_EQ(frame->GetStatePane()->GetMarginWidth(1), 0);

    // Cancel after changes: nothing changes.
    answer(false,
           [](VxmsedPreferenceDialog* d)
           {
               dynamic_cast<wxCheckBox*>(d->FindWindow(VxmsedPreferenceDialog::ID_LINE_NUMBERS))
                   ->SetValue(true);
           });
    Command(frame, ScriptEditorFrame::ID_SETTINGS);
    EXPECT_FALSE(settings.m_showLineNumbers);
    EXPECT_EQ(editor->GetMarginWidth(1), 0);
    frame->Destroy();
    Pump();

    // A second window starts with tab width 1 and numbers shown, and its dialog shows the
    // values confirmed before; numbers on again bring both margins back.
    ScriptEditorFrame* second = OpenOffline();
    // The shared settings still say tab width 4 and no numbers, yet a new window starts with 1 and
    // 20: the values reach a window only when its dialog is confirmed.
    EXPECT_EQ(second->GetEditor()->GetTabWidth(), 1);
    EXPECT_EQ(second->GetEditor()->GetMarginWidth(1), 20);
    checked = false;
    // `answer` holds `frame` by reference and queues its work on it. The first window is
    // destroyed, so the variable must point to the second one before `answer` is used again.
    frame = second;
    answer(true,
           [&](VxmsedPreferenceDialog* d)
           {
               EXPECT_EQ(dynamic_cast<wxRadioBox*>(d->FindWindow(VxmsedPreferenceDialog::ID_EOL))
                             ->GetSelection(),
                         1);
               auto* numbers = dynamic_cast<wxCheckBox*>(
                   d->FindWindow(VxmsedPreferenceDialog::ID_LINE_NUMBERS));
               EXPECT_FALSE(numbers->GetValue());
               numbers->SetValue(true);
               checked = true;
           });
    Command(second, ScriptEditorFrame::ID_SETTINGS);
    EXPECT_TRUE(checked);
    EXPECT_EQ(second->GetEditor()->GetMarginWidth(1), 20);
    EXPECT_EQ(second->GetStatePane()->GetMarginWidth(1), 20);
    // The tab width was not touched in this dialog. OK applies all the values, so the 4 confirmed
    // in the first window arrives here as well.
    EXPECT_EQ(second->GetEditor()->GetTabWidth(), 4);
    second->Destroy();
    Pump();
    settings = EditorSettings();
}

TEST(EditorWindow, PageCountsOfANewPrintout)
{
    ScriptEditorFrame* frame = OpenOffline();
    MyStyledTextCtrl* editor = frame->GetEditor();
    wxString text;
    for (int i = 1; i <= 120; ++i)
        text += wxString::Format("v%d=%d;\r\n", i % 10, i);
    text.RemoveLast(2);
    editor->SetText(text);
    ASSERT_EQ(editor->GetLineCount(), 120);
    wxStyledTextCtrlPrintout printout(editor);
    int first, last, from, to;
    // Asked of a printout that has not been prepared or given a device context: the page counts
    // must be right from the start, not only once printing has begun.
    printout.GetPageInfo(&first, &last, &from, &to);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    EXPECT_TRUE(printout.HasPage(3));
    EXPECT_FALSE(printout.HasPage(4));
    editor->ClearAll();
    wxStyledTextCtrlPrintout empty(editor);
    empty.GetPageInfo(&first, &last, &from, &to);
    EXPECT_EQ(last, 1) << "an empty text has page 1 only";
    EXPECT_TRUE(empty.HasPage(1));
    EXPECT_FALSE(empty.HasPage(2));
    frame->Destroy();
    // Destroy() only queues the window for deletion; this turn of the loop carries it out. The
    // text was empty by then, and an empty text has a page 1, so the false below can only come
    // from the missing editor.
    Pump();
    // A printout that outlived its editor has no pages.
    EXPECT_FALSE(printout.HasPage(1));
    EXPECT_FALSE(printout.OnPrintPage(1));
}

TEST(EditorWindow, ThePreviewGoesWithTheEditor)
{
    ScriptEditorFrame* frame = OpenOffline();
    wxString text;
    for (int i = 1; i <= 80; ++i)
        text += wxString::Format("x=%d;\r\n", i);
    frame->GetEditor()->SetText(text);
    frame->GetEditor()->Colourise(0, -1);
    // Its tool bar squeezed into too narrow a frame made GTK warn about a button smaller than
    // its own padding.
    test::StderrCapture errors;
    ASSERT_TRUE(frame->PreviewScript());
    // A weak reference turns null when the window is deleted. A plain pointer would dangle after
    // the editor is destroyed, and the wait at the end could not be written with it.
    wxWeakRef<wxPreviewFrame> preview = frame->GetPreviewFrame();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->IsShown());
    EXPECT_EQ(preview->GetTitle(), "Print Preview");
    EXPECT_TRUE(frame->IsEnabled()) << "the editor stays usable";
    Pump();
    // Read only after the loop has run, since GTK reports size trouble when it lays the window
    // out, not when it is created.
    const std::string written = errors.Text();
    EXPECT_EQ(written.find("Gtk-"), std::string::npos) << written;
    EXPECT_TRUE(Screenshot(preview, "preview"));
    frame->Destroy();
    EXPECT_TRUE(PumpUntil([&] { return !preview; }, 10)) << "the preview closed with the editor";
}

TEST(EditorWindow, HelpShowsTheBooksContentsPage)
{
    for (const auto& [language, title] :
         {std::pair<int, const char*>{56, "Script editor help"}, {87, "Hilfe zum Skripteditor"}})
    {
        // Built by hand because OpenOffline always takes the help book of language 0.
        auto* frame = new ScriptEditorFrame(DeviceData(), "dist/vxmcommands.db",
                                            ScriptEditorHelpBook(language), "dist/scripteditor.rsc",
                                            nullptr, "Script editor");
        frame->Show();
        Pump();
        Command(frame, ScriptEditorFrame::ID_HELP);
        wxHtmlHelpFrame* help = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                // Fetched anew on each turn, as the help frame may not exist yet right after the
                // command. The wait ends only when it exists and is shown, so `help` is valid from
                // there on.
                help = dynamic_cast<wxHtmlHelpFrame*>(frame->GetHelp()->GetFrame());
                return help && help->IsShown();
            },
            10));
        wxHtmlWindow* page = help->GetHelpWindow()->GetHtmlWindow();
        ASSERT_TRUE(PumpUntil([&] { return page->GetOpenedPageTitle() == title; }, 10))
            << page->GetOpenedPageTitle();
        EXPECT_TRUE(page->GetOpenedPage().EndsWith("index.html")) << page->GetOpenedPage();
        if (language == 87)
        {
            EXPECT_TRUE(Screenshot(help, "help_de"));
        }
        frame->Destroy();
        Pump();
    }
}

TEST(EditorWindow, RunModallyOverTheControllersConnection)
{
    test::SimProcess sim;
    auto device = ConnectTo(sim);
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    main->Show();
    Answers answers;
    answers.answer = wxID_YES;
    bool variablesRead = false;
    bool wasModal = false;
    ScriptEditorRun run;
    run.parent = main;
    run.device = device.get();
    run.dialogs = answers.Dialogs();
    run.readScriptVariables = [&]
    {
        variablesRead = true;
        EXPECT_TRUE(device->IsConnected());
    };
    wxWindow* editor = nullptr;
    // Called while RunScriptEditor is under way, with the script already received. What the user
    // would do is queued with CallAfter and runs in the editor's loop; Close() at its end is what
    // lets RunScriptEditor return.
    run.shown = [&](ScriptEditorFrame& frame)
    {
        editor = &frame;
        wasModal = !main->IsEnabled();
        EXPECT_FALSE(device->IsConnected()) << "lent to the editor";
        EXPECT_EQ(frame.GetEditor()->GetText().Left(1), "#") << "the script was read";
        EXPECT_EQ(frame.GetTitle(), "unnamed  - Vxmsed");
        frame.CallAfter(
            [&frame]
            {
                frame.GetEditor()->DocumentEnd();
                // The added line changes the text, and sending does not count as saving, so
                // Close() asks its question and `answers` says Yes.
                frame.GetEditor()->AddText("Fresh.V=Utrms:1*2;\r\n");
                frame.SendScript();
                frame.Close();
            });
    };
    // Counted here to leave out the commands of ConnectTo, so that `after` starts with the first
    // command of the editor's run.
    const size_t before = sim.LoggedLines().size();
    RunScriptEditor(run);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(main->IsEnabled());
    // The question on closing the changed text is the editor's box, not the main window's.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].caption, "Unsaved changes!");
    // Compares addresses only; the editor may be deleted by now and must not be used through this
    // pointer.
    EXPECT_EQ(answers.boxes[0].parent, editor);
    EXPECT_TRUE(variablesRead);
    EXPECT_TRUE(device->IsConnected());
    // The simulator logs what it received in its own time.
    ASSERT_TRUE(sim.WaitForLogged("FRMT 1"));
    const auto log = sim.LoggedLines();
    const std::vector<std::string> after(log.begin() + before, log.end());
    // An ASSERT, because after[4] below would otherwise read past the end of a short log. Before
    // "FORM?" come four set-up commands: "FRMT 0", ":SYST:LANG YRK", "*CLS" and "FRMT 0" again.
    ASSERT_GE(after.size(), 7u);
    EXPECT_EQ(after.front(), "FRMT 0");
    EXPECT_EQ(after[4], "FORM?");
    EXPECT_EQ(after.back(), "FRMT 1");
    wxString variables;
    ASSERT_EQ(device->Query("*TST? 10", variables), 0);
    EXPECT_NE(variables.find("\"Fresh.V\""), wxString::npos) << variables;
    main->Destroy();
    Pump();
}
