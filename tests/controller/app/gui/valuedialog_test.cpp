// The value selection dialog adding and removing a plug-in's values, a real window under the
// test's X server.
#include <gtest/gtest.h>

#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "valuedialogfixture.h"

using namespace yrk;
using namespace valuetest;

// Drives the value selection dialog with hand-made button and list events or direct calls, then
// compares up to three views of the outcome: the dialog's status line and rows, the plug-in's own
// record, and the calls the fake host noted. The host notes a call before it answers, so refused
// requests count in its lists too. A test steers the outcome through the host's queued results,
// removal failure and call hook, which must be set before the action because they are read during
// the call. The environment is registered during static initialisation, before the tests run, and
// GoogleTest owns and deletes it.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

TEST_F(ValueDialog, AddingTheSameValueTwiceIsIgnoredTheSecondTime)
{
    Add("ISTART");
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' added");
    Choose("ISTART");
    PressAdd();
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' ignored, the plugin already receives this value");
    // Two calls for one value: the dialog does not filter duplicates itself but asks the host each
    // time, and the real request list recognises the repeat.
    EXPECT_EQ(m_host.added.size(), 2u);
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ISTART"}));
    EXPECT_TRUE(guitest::RecordedBoxes().shown.empty());
}

TEST_F(ValueDialog, APluginTakingOneValueGetsTheNewOneInPlaceOfTheOld)
{
    m_plugin.SetMaxRequests(1);
    Add("ISTART");
    Add("ITIME");
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' replaced by 'ITIME'");
    // With room for one value only, the old request is taken out through the host before the new
    // one is asked for, so the removal shows up in the host's notes although the user removed
    // nothing.
    EXPECT_EQ(Captions(m_host.removed), (std::vector<wxString>{"ISTART"}));
    EXPECT_EQ(Captions(m_plugin.GetRequests()), (std::vector<wxString>{"ITIME"}));
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ITIME"}));
    EXPECT_TRUE(guitest::RecordedBoxes().shown.empty());
}

TEST_F(ValueDialog, AReplacementThatIsRefusedLeavesThePluginItsValue)
{
    m_plugin.SetMaxRequests(1);
    Add("ISTART");
    // One queued answer, used up by the request for ITIME. ISTART has been taken out by then; the
    // request that puts it back finds the queue empty and reaches the real list, which is why the
    // plug-in holds ISTART again at the end.
    m_host.addResults = {JVRqListManager::TooLarge};
    Add("ITIME");
    EXPECT_EQ(m_dialog->GetStatus(), "'ITIME' cannot be added, because the request queue is full.");
    EXPECT_EQ(Captions(m_plugin.GetRequests()), (std::vector<wxString>{"ISTART"}));
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ISTART"}));
}

TEST_F(ValueDialog, AFullPluginIsToldItsMaximumAndNothingIsAdded)
{
    m_plugin.SetMaxRequests(3);
    for (const char* name : {"ISTART", "ITIME", "MCNT"})
    {
        Add(name);
    }
    // Precondition for the refusal below: the three values occupy three separate ranges, which is
    // exactly the maximum. With fewer, the fourth value would still fit.
    ASSERT_EQ(m_plugin.GetRanges().size(), 3u);
    // Counting the calls before the fourth value shows that the dialog refuses it on its own,
    // without asking the host. Contrast the full request queue, which is known only from the
    // host's answer.
    const size_t asked = m_host.added.size();
    Add("STAT");
    EXPECT_EQ(m_host.added.size(), asked);
    EXPECT_TRUE(m_host.removed.empty());
    ASSERT_EQ(guitest::RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].caption, "Message");
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].text,
              "This plugin can receive at most 3 measuring values. You must remove some other "
              "measuring values before adding this one.");
    EXPECT_EQ(m_dialog->GetStatus(), "'STAT' cannot be added, because the plugin already receives "
                                     "its maximum number of measuring values.");
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()),
              (std::vector<wxString>{"ISTART", "ITIME", "MCNT"}));
}

TEST_F(ValueDialog, AFullQueueIsReportedInABoxAndTheStatusLine)
{
    // The refusal comes from the host without touching the real list, so the queue need not really
    // be filled. The answer serves one call; the next addition needs its own.
    m_host.addResults = {JVRqListManager::TooLarge};
    Add("ISTART");
    ASSERT_EQ(guitest::RecordedBoxes().shown.size(), 1u);
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].caption, "Message");
    EXPECT_EQ(guitest::RecordedBoxes().shown[0].text,
              "No more values can be requested. You must remove some other measuring values "
              "before adding this one.");
    EXPECT_EQ(m_dialog->GetStatus(),
              "'ISTART' cannot be added, because the request queue is full.");
    EXPECT_TRUE(m_dialog->GetSelectedRequests().empty());

    // A refusal the dialog does not explain leaves the status line alone.
    m_host.addResults = {JVRqListManager::NotOffered};
    Add("ITIME");
    EXPECT_EQ(m_dialog->GetStatus(),
              "'ISTART' cannot be added, because the request queue is full.");
}

TEST_F(ValueDialog, AddingAChannelMovesToTheNextChannelAndAfterTheLastToTheNextValue)
{
    Choose("P");
    // The row is noted before anything is added, because the addition of the last channel moves
    // the selection away from it.
    const long item = SelectedItem(m_dialog->GetCurrentSearchBox()->GetList());
    for (int channel = 1; channel <= 4; ++channel)
    {
        ASSERT_EQ(m_dialog->GetParamCtrl()->GetChannel(), channel);
        PressAdd();
        EXPECT_EQ(m_dialog->GetStatus(), wxString::Format("'P%d' added", channel));
        // After channel 4 the dialog has already gone on to the next value, whose channel depends
        // on that value, so the channel is compared only for 1 to 3.
        if (channel < 4)
        {
            EXPECT_EQ(m_dialog->GetParamCtrl()->GetChannel(), channel + 1);
        }
    }
    guitest::Pump();
    wxListCtrl* list = m_dialog->GetCurrentSearchBox()->GetList();
    ASSERT_LT(item + 1, list->GetItemCount());
    EXPECT_EQ(SelectedItem(list), item + 1);
    // The search starts behind the newly selected row. Together with the check above, which finds
    // the first selected row, it proves that exactly one row is selected and the old one was
    // released.
    EXPECT_EQ(list->GetNextItem(item + 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetValue().GetShortName(), list->GetItemText(item + 1));
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()),
              (std::vector<wxString>{"P1", "P2", "P3", "P4"}));
}

TEST_F(ValueDialog, AddingListElementsMovesTheListRowsBehindThem)
{
    // The standard's harmonics (orders 0 to 40) are measured in mode 1.
    m_dialog->Destroy();
    BuildVXM240(m_host.catalogue, 1);
    Open();
    Choose("UCEH");
    JVRequestParamCtrl* params = m_dialog->GetParamCtrl();
    ASSERT_EQ(params->GetListMin(), 0);
    ASSERT_EQ(params->GetListMax(), 40);

    // Setting a wxChoice from code sends no event, so the dialog must read the rows when the
    // button is pressed. The entries start at order 0, so index and order agree: index 0 gives
    // (0:0), and index 9 below gives (1:9).
    Row(m_dialog, "listmaxctrl")->SetSelection(0);
    PressAdd();
    EXPECT_EQ(m_dialog->GetStatus(), "'UCEH1 (0:0)' added");
    EXPECT_EQ(params->GetListMin(), 1);
    EXPECT_EQ(params->GetListMax(), 1);
    EXPECT_EQ(params->GetChannel(), 1);

    Row(m_dialog, "listmaxctrl")->SetSelection(9);
    PressAdd();
    EXPECT_EQ(m_dialog->GetStatus(), "'UCEH1 (1:9)' added");
    EXPECT_EQ(params->GetListMin(), 10);
    EXPECT_EQ(params->GetListMax(), 40);

    // A list chosen backwards is turned round; at the list's end the channel moves on and the
    // list rows stay as they are.
    Row(m_dialog, "listminctrl")->SetSelection(40);
    Row(m_dialog, "listmaxctrl")->SetSelection(10);
    PressAdd();
    EXPECT_EQ(m_dialog->GetStatus(), "'UCEH1 (10:40)' added");
    EXPECT_EQ(params->GetChannel(), 2);
    EXPECT_EQ(params->GetListMin(), 40);
    EXPECT_EQ(params->GetListMax(), 10);
    EXPECT_EQ(Captions(m_plugin.GetRequests()),
              (std::vector<wxString>{"UCEH1 (0:0)", "UCEH1 (1:9)", "UCEH1 (10:40)"}));
}

TEST_F(ValueDialog, RemovingTakesEverySelectedRowAndReportsEach)
{
    for (const char* name : {"ISTART", "ITIME", "MCNT"})
    {
        Add(name);
    }
    // The rows are deliberately not neighbours: once ISTART is gone, MCNT moves from row 2 to row
    // 1, so removing by the old row numbers one after another would miss it.
    SelectRows({0, 2});
    m_dialog->RemoveSelected();
    EXPECT_EQ(Captions(m_host.removed), (std::vector<wxString>{"ISTART", "MCNT"}));
    // The status line holds one text, so after several removals the report of the last one
    // remains.
    EXPECT_EQ(m_dialog->GetStatus(), "'MCNT' removed");
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ITIME"}));
    EXPECT_EQ(m_dialog->GetSelectedList()->GetItemCount(), 1);

    // The host now answers every removal with a non-zero result and leaves the list alone, so
    // ITIME must stay both in the list and on screen.
    m_host.failRemoval = true;
    SelectRows({0});
    wxCommandEvent click(wxEVT_BUTTON, wxID_REMOVE);
    m_dialog->FindWindow(wxID_REMOVE)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(m_dialog->GetStatus(), "error removing 'ITIME'");
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ITIME"}));
    EXPECT_TRUE(guitest::RecordedBoxes().shown.empty());
}

TEST_F(ValueDialog, TheQueueTextFollowsTheRequestList)
{
    Add("ISTART");
    Choose("UTRMS");
    PressAdd();
    const size_t length = m_host.list.BuildQuery().length();
    EXPECT_EQ(m_dialog->GetQueueGaugeValue(), static_cast<int>(length));
    // The gauge counts the characters of the query, and 512 of them make 100 %. A query of 5
    // characters would read 5 * 100 / 512 = 0.98 %. The bits are 32 for each of the two values.
    EXPECT_EQ(
        m_dialog->GetQueueText(),
        wxString(FormatC("Size of queue: %.2f%% (2 values / 64 bits)", length * 100.0 / 512)));
}

TEST_F(ValueDialog, ActivatingASearchItemAddsItAndASelectedRowRemovesIt)
{
    wxListCtrl* list = m_dialog->GetSearchBox(0)->GetList();
    const long item = list->FindItem(-1, "ISTART");
    ASSERT_GE(item, 0);
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activate.SetEventObject(list);
    // The handler learns the row from this index, not from the selection; an event built by hand
    // has to carry it.
    activate.m_itemIndex = item;
    list->GetEventHandler()->ProcessEvent(activate);
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' added");

    JVRqListCtrl* selected = m_dialog->GetSelectedList();
    SelectRows({0});
    wxListEvent again(wxEVT_LIST_ITEM_ACTIVATED, selected->GetId());
    again.SetEventObject(selected);
    again.m_itemIndex = 0;
    selected->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' removed");
    EXPECT_TRUE(m_dialog->GetSelectedRequests().empty());
}

TEST_F(ValueDialog, WithoutAPluginTheRequestListIsShownAndNothingChanges)
{
    m_dialog->Destroy();
    JVRq own;
    // This request is entered without a plug-in record, so the dialog can show it only by reading
    // the host's request list.
    own.InitByName(m_host.catalogue.GetOfferedValues(), "ISTART");
    own.SetModes(MeasuringModeList(31));
    ASSERT_EQ(m_host.list.AddInternalRequest(own, m_host.catalogue.GetAllValues()),
              JVRqListManager::AlreadyReceived);
    // Built directly instead of through Open(), which would set the fixture's plug-in.
    m_dialog = new JVVXMCommandDialog(nullptr, m_host);
    EXPECT_EQ(m_dialog->GetPlugin(), nullptr);
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ISTART"}));
    m_dialog->AddValue(m_host.catalogue.GetOfferedValues().front());
    SelectRows({0});
    m_dialog->RemoveSelected();
    // The host notes even calls it refuses, so empty notes prove that both actions stopped inside
    // the dialog.
    EXPECT_TRUE(m_host.added.empty());
    EXPECT_TRUE(m_host.removed.empty());
}

TEST_F(ValueDialog, CancelForgetsThePluginAndARunningDialogEnds)
{
    // Leaves a search text and the second page behind, so that the checks inside the running
    // dialog can tell a real reset from the initial state.
    m_dialog->GetSearchBox(1)->GetSearchField()->SetValue("u");
    m_dialog->GetTabs()->SetSelection(1);
    // Present() blocks in the modal loop, so the checks are queued beforehand and run from within
    // it. They use EXPECT rather than ASSERT: an early return would skip Cancel() and the loop
    // would never end.
    wxTheApp->CallAfter(
        [this]
        {
            EXPECT_TRUE(m_dialog->IsModal());
            // Shown afresh: no search text and the first page.
            EXPECT_EQ(m_dialog->GetSearchBox(1)->GetSearchField()->GetValue(), "");
            EXPECT_EQ(m_dialog->GetSearchBox(1)->GetList()->GetItemCount(),
                      static_cast<int>(m_host.catalogue.GetOfferedValues().size()));
            EXPECT_EQ(m_dialog->GetTabs()->GetSelection(), 0);
            // A second request while it is shown is refused.
            EXPECT_EQ(m_dialog->Present(), -1);
            m_dialog->Cancel();
        });
    EXPECT_EQ(m_dialog->Present(), wxID_CANCEL);
    EXPECT_EQ(m_dialog->GetPlugin(), nullptr);
    EXPECT_FALSE(m_dialog->IsShown());
    // Not shown: nothing to end.
    m_dialog->Cancel();
}

TEST_F(ValueDialog, APluginThatGoesDuringARequestCallIsNotTouchedAgain)
{
    // The refused replacement would be put back, but the plug-in went during the call.
    m_plugin.SetMaxRequests(1);
    Add("ISTART");
    m_host.addResults = {JVRqListManager::TooLarge};
    m_host.onCall = [this]
    {
        // The hook runs after a call is noted and before it is answered. Adding ISTART gives 0
        // removed and 1 added, taking it out gives 1 and 1, and asking for ITIME gives 1 and 2:
        // only there does the plug-in go.
        if (m_host.removed.size() == 1 && m_host.added.size() == 2)
        {
            m_dialog->Cancel();
        }
    };
    Add("ITIME");
    // A third entry, ISTART again, would mean that the dialog went on to restore the old value for
    // a plug-in it no longer serves.
    EXPECT_EQ(Captions(m_host.added), (std::vector<wxString>{"ISTART", "ITIME"}));
    EXPECT_EQ(m_dialog->GetPlugin(), nullptr);

    // Removing two rows: the plug-in goes during the first removal.
    m_host.onCall = {};
    m_dialog->SetPlugin(m_plugin);
    // The limit of 1 would make MCNT replace ITIME and leave one row; two are needed to interrupt
    // the removal halfway.
    m_plugin.SetMaxRequests(0);
    Add("ITIME");
    Add("MCNT");
    // Drops the removal noted during the replacement above, so that the count below covers this
    // removal alone: one call for two selected rows.
    m_host.removed.clear();
    m_host.onCall = [this] { m_dialog->Cancel(); };
    SelectRows({0, 1});
    m_dialog->RemoveSelected();
    EXPECT_EQ(m_host.removed.size(), 1u);
    EXPECT_EQ(m_dialog->GetPlugin(), nullptr);
}

} // namespace
