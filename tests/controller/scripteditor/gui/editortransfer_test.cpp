// The editor over a real connection to the simulator of each model: the instrument's script
// received, errors selected at the right character, a fixed script accepted, the exact
// commands in the simulator's log, the line ends a sent script is saved with, and every way a
// transfer can fail.
#include "tests/controller/scripteditor/gui/editorsupport.h"

#include "controller/scripteditor/core/scriptfile.h"
#include "tests/controller/menus/scriptedio.h"

#include <fstream>

using namespace yrk;
using namespace edtest;

namespace
{

const char* const kFactoryText = "#\tefficiency\tand\tlosses\tof\tchannel\t1\n"
                                 "EFF.%=P:1/S:1*100;\n"
                                 "PLOSS.W=S:1-P:1;\n";

class EditorTransfer : public ::testing::TestWithParam<const char*>
{
};

std::vector<std::string> LinesAfter(const std::vector<std::string>& log, size_t from)
{
    return std::vector<std::string>(log.begin() + std::min(from, log.size()), log.end());
}

} // namespace

TEST_P(EditorTransfer, ReceiveSendAndTheErrorsCharacter)
{
    test::SimOptions options;
    options.model = GetParam();
    test::SimProcess sim(options);
    auto device = ConnectTo(sim);
    const size_t before = sim.LoggedLines().size();
    Answers answers;
    ScriptEditorFrame* frame = OpenEditor(device.get(), &answers);
    MyStyledTextCtrl* editor = frame->GetEditor();

    // Connected: the identity in the status line, both transfer tools enabled.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(),
              device->GetDeviceData().ToString() + " connected");
    EXPECT_TRUE(frame->GetTools()->GetToolEnabled(ScriptEditorFrame::ID_RECEIVE));
    EXPECT_TRUE(frame->GetTools()->GetToolEnabled(ScriptEditorFrame::ID_SEND));

    // The instrument's script, blanks shown as tabs; not changed, no file.
    frame->ReceiveScript();
    EXPECT_EQ(editor->GetText(), kFactoryText);
    EXPECT_FALSE(editor->GetModify());
    EXPECT_EQ(frame->GetTitle(), "unnamed  - Vxmsed");
    if (std::string(GetParam()) == "VXM240")
    {
        frame->SetSize(760, 600);
        EXPECT_TRUE(Screenshot(frame, "received_connected"));
    }

    // A script from a file (a degree sign, LF lines), then typed lines (CR LF), the third line
    // wrong: the instrument's position selects its "9" in the editor.
    const std::string dir = test::MakeTempDir("sedxfer");
    const std::string file = dir + "/temp.scp";
    std::ofstream(file, std::ios::binary) << "# 20\xB0"
                                             "C\nx=1;\n";
    ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(file)));
    editor->DocumentEnd();
    editor->AddText("z=Q:99;");
    editor->NewLine();
    editor->AddText("y=x*2;");
    editor->NewLine();
    EXPECT_NE(editor->GetText().find("\r\n"), wxString::npos);
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8(file) + " [changed] - Vxmsed");
    frame->SendScript();
    EXPECT_EQ(editor->GetSelectedText(), "9");
    const std::string utf8 = editor->GetText().utf8_string();
    EXPECT_EQ(editor->GetSelectionStart(), int(utf8.find("99")));
    EXPECT_EQ(editor->GetCurrentPos(), editor->GetSelectionStart()) << "the caret is there";
    EXPECT_EQ(StateText(frame), "!\"Channel out of range\"\n");
    EXPECT_EQ(StateLineStyle(frame, 0), 10) << "an error line is red";

    // Mended: accepted, green.
    editor->SetTargetStart(int(utf8.find("99")));
    editor->SetTargetEnd(int(utf8.find("99")) + 2);
    editor->ReplaceTarget("1");
    frame->SendScript();
    EXPECT_EQ(StateText(frame), "!\"Channel out of range\"\nscript transfer successful\n");
    EXPECT_EQ(StateLineStyle(frame, 1), 1) << "a result line is green";
    if (std::string(GetParam()) == "VXM240")
    {
        EXPECT_TRUE(Screenshot(frame, "state_lines"));
    }

    // The commands, exactly: the editor's set-up, the script asked for, the two sends.
    const auto log = LinesAfter(sim.LoggedLines(), before);
    const std::vector<std::string> expected = {
        "FRMT 0",
        ":SYST:LANG YRK",
        "*CLS",
        "FRMT 0",
        "FORM?",
        "FORM \"# 20\xB0"
        "C\\nx=1;\\nz=Q:99;\\ny=x*2;\\n\"",
        "*TST? 5;*TST? 4",
        "FORM \"# 20\xB0"
        "C\\nx=1;\\nz=Q:1;\\ny=x*2;\\n\"",
        "*TST? 5;*TST? 4",
    };
    EXPECT_EQ(log, expected);

    // The instrument kept the script and defines its variables.
    CloseEditor(frame, device.get());
    wxString variables;
    ASSERT_EQ(device->Query("*TST? 10", variables), 0);
    EXPECT_EQ(variables, "\"x\",\"z\",\"y\"");
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, EditorTransfer,
                         ::testing::Values("VXM12", "VXM240", "VXM360"));

TEST(EditorTransferEdges, BlanksAndTabsAndAnEmptyScript)
{
    test::SimProcess sim;
    auto device = ConnectTo(sim);
    ASSERT_GE(device->Write("FORM \"a=1; b=a;\""), 0);
    ScriptEditorFrame* frame = OpenEditor(device.get());
    MyStyledTextCtrl* editor = frame->GetEditor();
    frame->ReceiveScript();
    EXPECT_EQ(editor->GetText(), "a=1;\tb=a;");
    // Sent again: blanks for the tabs, the instrument's line end "\n" sent; a text of one line
    // gets the line end a typed line gets (and is now changed).
    frame->SendScript();
    EXPECT_TRUE(sim.WaitForLogged("FORM \"a=1; b=a;\\n\""));
    EXPECT_EQ(editor->GetText(), "a=1;\tb=a;\r\n");
    EXPECT_TRUE(editor->GetModify());

    // An empty text goes as a line end.
    editor->ClearAll();
    frame->SendScript();
    EXPECT_TRUE(sim.WaitForLogged("FORM \"\\n\""));
    EXPECT_EQ(editor->GetText(), "\r\n");

    // A text that ends in a lone CR (a file of old Mac line ends): the "\n" added makes the CR
    // and it one line end, which goes as "\n"; a CR LF added would have sent the CR.
    editor->SetText("x=1;\r");
    frame->SendScript();
    EXPECT_TRUE(sim.WaitForLogged("FORM \"x=1;\\n\"")) << test::JoinedLines(sim.LoggedLines());
    EXPECT_EQ(editor->GetText(), "x=1;\r\n");
    EXPECT_EQ(StateText(frame), "script transfer successful\nscript transfer successful\n"
                                "script transfer successful\n");

    // Clearing the pane: the next result starts on its first line.
    wxCommandEvent clear(wxEVT_MENU, ScriptEditorFrame::ID_CLEAR_STATE);
    frame->ProcessWindowEvent(clear);
    EXPECT_EQ(StateText(frame), "");
    frame->SendScript();
    EXPECT_EQ(StateText(frame), "script transfer successful\n");
    EXPECT_TRUE(frame->GetStatePane()->GetReadOnly());
    CloseEditor(frame, device.get());
}

TEST(EditorTransferEdges, ASentScriptIsSavedWithTheDocumentsOwnLineEnds)
{
    test::SimProcess sim;
    auto device = ConnectTo(sim);
    Answers answers;
    ScriptEditorFrame* frame = OpenEditor(device.get(), &answers);
    MyStyledTextCtrl* editor = frame->GetEditor();
    const std::string dir = test::MakeTempDir("sedeol");
    const struct
    {
        const char* name;
        const char* file;  // opened first; nullptr: a new text
        const char* typed; // typed at the end, its last line not ended
        const char* sent;  // the form as the simulator logs it
        const char* saved; // the bytes saved after the send
    } cases[] = {
        {"typed lines (CR LF)", nullptr, "x=1;\ny=x*2;", "FORM \"x=1;\\ny=x*2;\\n\"",
         "x=1;\r\ny=x*2;\r\n"},
        {"a file of LF lines", "a=1;\nb=2;\n", "c=3;", "FORM \"a=1;\\nb=2;\\nc=3;\\n\"",
         "a=1;\nb=2;\nc=3;\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.file)
        {
            const std::string path = dir + "/opened.scp";
            std::ofstream(path, std::ios::binary) << c.file;
            ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(path)));
        }
        else
            editor->ClearAll();
        editor->DocumentEnd();
        // Each line as the user types it: Enter gives the editor's own line end.
        const wxArrayString lines = wxSplit(c.typed, '\n', 0);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (i > 0)
                editor->NewLine();
            editor->AddText(lines[i]);
        }
        wxCommandEvent send(wxEVT_MENU, ScriptEditorFrame::ID_SEND);
        frame->ProcessWindowEvent(send);
        EXPECT_TRUE(sim.WaitForLogged(c.sent)) << test::JoinedLines(sim.LoggedLines());
        const std::string saved = dir + "/saved.scp";
        answers.path = wxString::FromUTF8(saved);
        answers.answer = wxID_YES; // replacing the file of the case before
        wxCommandEvent save(wxEVT_MENU, ScriptEditorFrame::ID_SAVE_AS);
        frame->ProcessWindowEvent(save);
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, c.saved);
    }
    CloseEditor(frame, device.get());
    std::filesystem::remove_all(dir);
}

TEST(EditorTransferEdges, ADoubleQuoteIsNotSent)
{
    test::SimProcess sim;
    auto device = ConnectTo(sim);
    ScriptEditorFrame* frame = OpenEditor(device.get());
    MyStyledTextCtrl* editor = frame->GetEditor();
    // Pasted or opened text is not filtered: a quote would end the form and run the rest.
    const wxString text = wxString("x=1;\r\n# ") + wxUniChar(0xB0) + "\ty=2;\"*RST;\r\n";
    editor->SetText(text);
    const size_t before = sim.LoggedLines().size();
    frame->SendScript();
    EXPECT_EQ(editor->GetSelectedText(), "\"");
    EXPECT_EQ(editor->GetSelectionStart(), int(text.utf8_string().find('"')));
    EXPECT_EQ(StateLineStyle(frame, 0), 10);
    EXPECT_NE(StateText(frame).find("double quote"), wxString::npos);
    EXPECT_EQ(editor->GetText(), text) << "nothing added to a refused script";
    Pump();
    EXPECT_EQ(sim.LoggedLines().size(), before) << "nothing sent";
    CloseEditor(frame, device.get());
}

TEST(EditorTransferEdges, AnErrorAtALineEndSelectsTheWholeLineEnd)
{
    // An instrument that finds the error at the line end after "y=2" (its ninth character in
    // the sent form, where every line ends in LF); the editor's lines end in CR LF.
    auto io = std::make_unique<menustest::ScriptedIO>();
    io->onWrite = [](menustest::ScriptedIO& line)
    {
        if (line.written.find("*TST? 5;*TST? 4\n") != std::string::npos)
        {
            line.written.clear();
            line.input += "8;\"Missing ;\"\n";
        }
    };
    auto* frame =
        new ScriptEditorFrame(DeviceData("YRK,VXM240,123456,1.180"), "dist/vxmcommands.db",
                              ScriptEditorHelpBook(0), "dist/scripteditor.rsc", nullptr,
                              "Script editor", wxDefaultPosition, wxDefaultSize, std::move(io));
    frame->Show();
    Pump();
    MyStyledTextCtrl* editor = frame->GetEditor();
    const wxString text = "x=1;\r\ny=2\r\nz=3;\r\n";
    editor->SetText(text);
    wxCommandEvent send(wxEVT_MENU, ScriptEditorFrame::ID_SEND);
    frame->ProcessWindowEvent(send);
    EXPECT_EQ(StateText(frame), "!\"Missing ;\"\n");
    // The line end, CR and LF together, with the caret on the CR: never between the two,
    // where a typed character would split the line end.
    const int cr = int(text.find("2\r\n")) + 1;
    EXPECT_EQ(editor->GetSelectionStart(), cr);
    EXPECT_EQ(editor->GetSelectionEnd(), cr + 2);
    EXPECT_EQ(editor->GetCurrentPos(), cr);
    EXPECT_EQ(editor->GetSelectedText(), "\r\n");
    frame->Destroy();
    Pump();
}

TEST(EditorTransferEdges, AnUnansweredQueryIsAFailure)
{
    // A firmware without the test queries: the error queue's "-113" must not read as success.
    test::SimOptions options;
    options.args = {"--hide", "*TST"};
    test::SimProcess sim(options);
    auto device = ConnectTo(sim);
    ScriptEditorFrame* frame = OpenEditor(device.get());
    frame->GetEditor()->SetText("x=1;\r\n");
    frame->SendScript();
    EXPECT_TRUE(sim.WaitForLogged("ERRALL?"));
    EXPECT_EQ(StateText(frame), "!transfer error or invalid connection\n");
    EXPECT_EQ(StateLineStyle(frame, 0), 10);
    CloseEditor(frame, device.get());
}

TEST(EditorTransferEdges, ASilentInstrumentIsAFailure)
{
    test::SimOptions options;
    options.args = {"--fault", "silent"};
    test::SimProcess sim(options);
    auto device = std::make_unique<VXMDevice>(DeviceData(
        "YRK,VXM240,123456,1.180", wxString::FromUTF8(sim.Link()), 115200, INTERFACE_SERIAL));
    ASSERT_EQ(device->Connect(), 0);
    ScriptEditorFrame* frame = OpenEditor(device.get());
    frame->GetEditor()->SetText("kept=1;\r\n");
    frame->GetEditor()->SetSavePoint();
    frame->ReceiveScript();
    EXPECT_EQ(StateText(frame), "!transfer error or invalid connection\n");
    EXPECT_EQ(frame->GetEditor()->GetText(), "kept=1;\r\n") << "the text is untouched";
    frame->SendScript();
    EXPECT_EQ(StateText(frame),
              "!transfer error or invalid connection\n!transfer error or invalid connection\n");
    CloseEditor(frame, device.get());
}

TEST(EditorTransferEdges, WithoutAConnection)
{
    ScriptEditorFrame* frame = OpenEditor(nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), DeviceData().ToString() + " disconnected");
    EXPECT_FALSE(frame->GetTools()->GetToolEnabled(ScriptEditorFrame::ID_RECEIVE));
    EXPECT_FALSE(frame->GetTools()->GetToolEnabled(ScriptEditorFrame::ID_SEND));
    frame->GetEditor()->SetText("x=1;");
    frame->SendScript();
    frame->ReceiveScript();
    EXPECT_EQ(StateText(frame), "!\"No connection!\"\n!\"No connection!\"\n");
    EXPECT_EQ(frame->GetEditor()->GetText(), "x=1;");
    CloseEditor(frame, nullptr);
}

TEST(EditorTransferEdges, ReceivingAChangedTextAsksFirst)
{
    test::SimProcess sim;
    auto device = ConnectTo(sim);
    Answers answers;
    ScriptEditorFrame* frame = OpenEditor(device.get(), &answers);
    MyStyledTextCtrl* editor = frame->GetEditor();
    editor->SetText("mine=1;");
    answers.answer = wxID_NO;
    frame->ReceiveScript();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].caption, "Unsaved changes!");
    EXPECT_TRUE(answers.boxes[0].style & wxNO_DEFAULT);
    EXPECT_EQ(editor->GetText(), "mine=1;");
    answers.answer = wxID_YES;
    frame->ReceiveScript();
    EXPECT_EQ(editor->GetText(), kFactoryText);
    EXPECT_TRUE(frame->GetFileName().empty());
    CloseEditor(frame, device.get());
}
