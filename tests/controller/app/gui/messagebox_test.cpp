// The one door for modal boxes and choice lists: shown for real under the test's X server, handed
// to an in-process recorder, or written to the file the program records into under tests.
#include <gtest/gtest.h>
#include <wx/choicdlg.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;

// Takes JVSingleChoice through its three ways to an answer: the real dialog, a recorder function
// in the process, and the recorder that writes to a file named in the environment. All three give
// the index of the chosen entry, or -1 for a cancel. For the real dialog the answer is queued
// before the call, because the call blocks until its modal loop ends. Recorders and environment
// variables belong to the whole process, so the fixture's TearDown clears them after each test.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

wxArrayString Choices(std::initializer_list<const char*> items)
{
    wxArrayString choices;
    for (const char* item : items)
    {
        choices.Add(item);
    }
    return choices;
}

// Closes the choice dialog with `button` once its modal loop runs, after selecting `index`.
void AnswerDialogLater(int button, int index, wxSize* seenSize)
{
    // The queued function runs inside the dialog's own modal loop, the only place that can end it
    // while the caller is blocked.
    wxTheApp->CallAfter(
        [=]
        {
            for (wxWindow* w : wxTopLevelWindows)
            {
                auto* dialog = dynamic_cast<wxSingleChoiceDialog*>(w);
                // EndModal needs a running modal loop, so a dialog that exists but is not modal
                // yet is passed over.
                if (dialog && dialog->IsModal())
                {
                    *seenSize = dialog->GetSize();
                    dialog->SetSelection(index);
                    dialog->EndModal(button);
                    return;
                }
            }
            // No modal dialog yet: queue the same answer again. The size is written through the
            // pointer later, so its target must live until the dialog has closed.
            AnswerDialogLater(button, index, seenSize);
        });
}

class MessageBoxChoice : public ::testing::Test
{
protected:
    void TearDown() override
    {
        JVSetChoiceRecorder({});
        unsetenv("JUVANO_TEST_MESSAGES");
        unsetenv("JUVANO_TEST_CHOICE");
    }
};

TEST_F(MessageBoxChoice, TheDialogIsShownWithTheGivenSizeAndGivesTheChosenIndex)
{
    struct Case
    {
        // The last case selects entry 1 and still expects -1, as a cancel outweighs the selection.
        int button, index, expected;
    } cases[] = {{wxID_OK, 1, 1}, {wxID_OK, 0, 0}, {wxID_CANCEL, 1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button == wxID_OK ? "OK" : "cancel");
        wxSize seen;
        AnswerDialogLater(c.button, c.index, &seen);
        EXPECT_EQ(
            JVSingleChoice("Pick one", "Caption", Choices({"1001", "1002"}), wxSize(420, 330)),
            c.expected);
        EXPECT_EQ(seen, wxSize(420, 330));
    }
    // No answer is queued here, so the call has to return by itself; an open dialog would wait for
    // good.
    EXPECT_EQ(JVSingleChoice("Pick one", "Caption", wxArrayString(), wxSize(420, 330)), -1)
        << "nothing to choose from is no choice";
}

TEST_F(MessageBoxChoice, AnInProcessRecorderAnswersInsteadOfTheDialog)
{
    wxString seen;
    // The recorder captures this by reference, so the later change to 2 reaches it without setting
    // it again. With two entries only 0 and 1 are valid.
    int answer = 1;
    JVSetChoiceRecorder(
        [&](const wxString& text, const wxString& caption, const wxArrayString& choices)
        {
            seen = caption + "|" + text + "|" + wxJoin(choices, ',');
            return answer;
        });
    EXPECT_EQ(JVSingleChoice("Which?", "Cap", Choices({"a", "b"}), wxSize(200, 150)), 1);
    EXPECT_EQ(seen, "Cap|Which?|a,b");
    answer = 2;
    EXPECT_EQ(JVSingleChoice("Which?", "Cap", Choices({"a", "b"}), wxSize(200, 150)), -1)
        << "an answer outside the list is a cancel";
}

TEST_F(MessageBoxChoice, TheTestFileGetsTheChoiceAndTheFirstEntryOrACancel)
{
    const std::string folder = yrk::test::MakeTempDir("choice");
    const std::string file = folder + "/messages.txt";
    // Has to be set before the recorder is installed from the environment.
    setenv("JUVANO_TEST_MESSAGES", file.c_str(), 1);
    JVInstallTestRecorderFromEnvironment();

    EXPECT_EQ(JVSingleChoice("The following plugins do not respond.\nDetach?",
                             "Plugin does not respond", Choices({"1001", "1002"}),
                             wxSize(200, 150)),
              0);
    // Set after the recorder was installed and still obeyed, so it is looked up at each choice.
    // Without it the first entry, index 0, was the answer.
    setenv("JUVANO_TEST_CHOICE", "cancel", 1);
    EXPECT_EQ(JVSingleChoice("Again", "Cap", Choices({"1003"}), wxSize(200, 150)), -1);
    EXPECT_EQ(JVMessageBox("Done", "Info", wxOK), wxID_OK);

    // Read while the recorder is still in place, so each record must be in the file when its call
    // returns. A newline in a text is written as a backslash and an n, which keeps one record to
    // one line.
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "choice Plugin does not respond: The following plugins do not "
                         "respond.\\nDetach? [1001|1002]",
                         "choice Cap: Again [1003]", "box Info: Done"}));
    JVSetMessageBoxRecorder({});
    std::remove(file.c_str());
    // rmdir removes only an empty folder, so the file goes first.
    rmdir(folder.c_str());
}

} // namespace
