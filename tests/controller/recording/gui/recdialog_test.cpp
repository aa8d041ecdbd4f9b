// The start-recording dialog under the test run's X server: the values it lists, the file
// selector's cancel, and the comment's limit.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <vector>

#include "controller/recording/gui/jvrecdlg.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/support/waitscale.h"
#include "tests/support/wxtestapp.h"

using namespace yrk;
using yrk::test::ColumnRq;

namespace
{

// The initializer runs during static initialization, so the wx environment is registered before
// the first test creates a window. Nobody reads the pointer afterwards, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

std::vector<JVRq> Requests()
{
    // "UH" is the row with a real list: its bounds 1 and 40 must show up as 40 values.
    return {ColumnRq("UTRMS", 1, 0), ColumnRq("UH", 2, 0, 1, 40), ColumnRq("P", -1, 0)};
}

// Sends the click through the button's own handlers and returns when they are done, so a caller
// can look at the dialog straight after. The ASSERT leaves only this function, not the calling
// test.
void Press(wxDialog& dialog, int id)
{
    auto* button = wxDynamicCast(dialog.FindWindow(id), wxButton);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

wxTextCtrl& Comment(wxDialog& dialog)
{
    auto* field = wxDynamicCast(dialog.FindWindow("text"), wxTextCtrl);
    // The ASSERT macros need a function returning void, so this one can only use EXPECT.
    EXPECT_NE(field, nullptr);
    return *field;
}

} // namespace

TEST(StartRecordingDialog, ListsEveryRequestWithItsNumberOfValues)
{
    const std::vector<JVRq> requests = Requests();
    JVRecDlg dialog(nullptr, requests);
    EXPECT_EQ(dialog.GetTitle(), "Start recording mode");
    EXPECT_EQ(dialog.GetName(), "dialog");
    auto* list = wxDynamicCast(dialog.FindWindow("listCtrl"), wxListCtrl);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetId(), 1001);
    ASSERT_EQ(list->GetColumnCount(), 2);
    wxListItem header;
    // GetColumn fills only the parts the mask asks for; without the text flag the headers would
    // not be read.
    header.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(list->GetColumn(0, header));
    EXPECT_EQ(header.GetText(), "Value name");
    ASSERT_TRUE(list->GetColumn(1, header));
    EXPECT_EQ(header.GetText(), "Number of values");
    ASSERT_EQ(list->GetItemCount(), 3);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(list->GetItemText(row, 0), requests[row].GetDisplayName()) << row;
        EXPECT_EQ(list->GetItemText(row, 1), wxString::Format("%d", requests[row].GetValueCount()))
            << row;
    }
    EXPECT_EQ(list->GetItemText(1, 1), "40") << "a list of 40 harmonics is 40 values";
    EXPECT_TRUE(Comment(dialog).IsMultiLine());
    EXPECT_TRUE(Comment(dialog).IsEmpty());
    EXPECT_EQ(wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton)->GetLabel(), "Ok");
    EXPECT_EQ(wxDynamicCast(dialog.FindWindow(wxID_CANCEL), wxButton)->GetLabel(), "Cancel");
}

TEST(StartRecordingDialog, ACancelledSelectorKeepsItOpenAndOkOffersTheSelectorAgain)
{
    JVRecDlg dialog(nullptr, Requests());
    std::vector<wxString> answers = {wxString(), "/tmp/chosen.jvr"};
    size_t asked = 0;
    dialog.SetFileSelector(
        [&](wxWindow* parent)
        {
            EXPECT_EQ(parent, &dialog);
            // The first "Ok" gets the empty string, which stands for a cancelled selector, and the
            // second gets the path. Later calls get an empty string instead of reading past the
            // vector.
            return asked < answers.size() ? answers[asked++] : wxString();
        });
    // Inside the real modal loop: "Ok" with the selector cancelled, then the comment, then
    // "Ok" again. A dialog that fails to end is ended by the guard after ten seconds.
    bool openAfterCancel = false;
    wxTimer guard;
    // wxID_ABORT is not the expected result, so a stuck dialog fails the ShowModal check instead
    // of hanging the run.
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
    guard.StartOnce(yrk::test::ScaledMs(10000));
    // Queued before ShowModal, which blocks until the dialog ends; the queued steps then run
    // inside its loop.
    wxTheApp->CallAfter(
        [&]
        {
            Press(dialog, wxID_OK);
            openAfterCancel = dialog.IsModal();
            Comment(dialog).SetValue("bench 3, after the fan change");
            Press(dialog, wxID_OK);
        });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    guard.Stop();
    EXPECT_TRUE(openAfterCancel) << "a cancelled selector leaves the dialog open";
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(dialog.GetFileName(), "/tmp/chosen.jvr");
    EXPECT_EQ(dialog.GetComment(), "bench 3, after the fan change");
}

TEST(StartRecordingDialog, CancelEndsWithoutAFile)
{
    JVRecDlg dialog(nullptr, Requests());
    bool asked = false;
    dialog.SetFileSelector(
        [&](wxWindow*)
        {
            // The selector would deliver a usable path, so an empty file name at the end shows
            // that Cancel never consulted it.
            asked = true;
            return wxString("/tmp/x.jvr");
        });
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
    guard.StartOnce(yrk::test::ScaledMs(10000));
    wxTheApp->CallAfter([&] { Press(dialog, wxID_CANCEL); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(dialog.GetFileName().empty());
}

TEST(StartRecordingDialog, TheCommentTakesNoMoreThanAThousandCharacters)
{
    JVRecDlg dialog(nullptr, Requests());
    wxTextCtrl& field = Comment(dialog);
    // Two different halves make a shift or a cut at either end visible, which a text of one
    // repeated letter would hide.
    const wxString full(wxString(wxT('a'), 500) + wxString(wxT('b'), 500));
    field.WriteText(full);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(field.GetValue(), full) << "exactly the limit is kept";
    struct Case
    {
        // The three places are the end, the start and the seam between the halves. Each insertion
        // would exceed the limit, for example 1000 + 1 or 1000 + 50.
        long at;
        wxString typed;
    } cases[] = {{1000, "c"}, {0, "xyz"}, {500, wxString(wxT('q'), 50)}};
    for (const Case& c : cases)
    {
        field.SetInsertionPoint(c.at);
        field.WriteText(c.typed);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(field.GetValue(), full) << "typing at " << c.at << " changes nothing";
    }
    // Room made by deleting takes new text again.
    field.Remove(0, 3);
    field.SetInsertionPoint(0);
    // 997 characters are left, so of the four typed ones "xyz" fits and "w" is dropped.
    field.WriteText("xyzw");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(field.GetValue(), "xyz" + full.Mid(3));
    EXPECT_EQ(dialog.GetComment().length(), JVRecDlg::MaxCommentLength);
}
