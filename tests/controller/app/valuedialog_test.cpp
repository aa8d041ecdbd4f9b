// The value selection dialog, a real window under the test's X server, over a catalogue built
// from the shipped command database for a VXM240 and a real request list. The host stands in for
// the main window: it passes requests to the list, or answers with a chosen result, and notes
// every call.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <ostream>
#include <set>

#include "controller/app/gui/jvrequestparamctrl.h"
#include "controller/app/gui/jvrqlistctrl.h"
#include "controller/app/gui/jvvxmcommanddialog.h"
#include "controller/app/gui/jvvxmcommandsearchbox.h"
#include "controller/device/jvpluginrecord.h"
#include "controller/device/jvrqlist.h"
#include "controller/device/valuecatalogue.h"
#include "controller/device/vxmcommanddatabase.h"
#include "guisupport.h"

using namespace yrk;

// The tests drive the dialog with synthetic events and compare three views of the outcome: the
// calls the host noted, the texts and rows the dialog shows, and the requests held by the plug-in
// record. A fixture builds the catalogue first, then opens the dialog on the host and hands it the
// plug-in. Message boxes end up in a record shared by the whole program, so the fixture clears it
// before each test. The environment is registered during static initialisation, ahead of the test
// run, and googletest owns the object.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

// A failed window-library check fails the test instead of waiting for someone to close its box.
static void FailOnAssert(const wxString& file, int line, const wxString&, const wxString& cond,
                         const wxString& msg)
{
    // The failure is booked under the library's file and line rather than this handler's, and it
    // is not fatal, so the test carries on after it.
    ADD_FAILURE_AT(file.utf8_str(), line) << cond << ": " << msg;
}
// A namespace-scope initialiser installs the handler before a test creates its first window; the
// variable merely receives the previous handler.
static const auto g_assertHandler = wxSetAssertHandler(FailOnAssert);

// googletest finds this overload by argument-dependent lookup. wxString lives in the global
// namespace, so the function must stay there too; inside the unnamed namespace below it would not
// be found and failures would print differently.
void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_str() << '"';
}

namespace
{

// Both request calls keep one order: note the request, run the hook, then answer. A hook can
// therefore count the call it runs in, and can make the dialog lose its plug-in before the answer
// arrives.
class FakeHost : public JVValueSelectionHost
{
public:
    // A prepared answer is returned without touching the list or the plug-in, so a prepared
    // refusal really leaves the request out. With no prepared answer the real list decides.
    int AddRequestFor(const JVRq& request, JVPluginRecord& plugin) override
    {
        added.push_back(request);
        if (onCall)
        {
            onCall();
        }
        if (!addResults.empty())
        {
            // The answer is copied before pop_front destroys the element it came from. Each answer
            // serves one call, and later calls fall through to the list again.
            const int result = addResults.front();
            addResults.pop_front();
            return result;
        }
        JVRq accepted;
        return list.AddRequest(request, plugin, accepted, catalogue.GetAllValues());
    }
    // Answers 0 when the list reports at least one changed request and 9 when it reports none. The
    // dialog test for a failed removal relies on a nonzero answer.
    int RemoveRequestFor(const JVRq& request, JVPluginRecord& plugin) override
    {
        removed.push_back(request);
        if (onCall)
        {
            onCall();
        }
        if (failRemoval)
        {
            // Leaves before the list is asked, so the plug-in keeps its request and the dialog
            // must go on showing it.
            return 9;
        }
        std::vector<JVRqRaw> changed;
        list.RemoveRequest(request, plugin, changed);
        return changed.empty() ? 9 : 0;
    }
    const ValueCatalogue& GetCatalogue() override { return catalogue; }
    const JVRqListManager& GetRequestList() override { return list; }
    bool IsInteractive() override { return interactive; }

    ValueCatalogue catalogue;
    JVRqListManager list;
    // The recording test sets this to false and then calls SetPlugin again, so that the dialog
    // picks up the change.
    bool interactive = true;
    // Answers for the next additions instead of the list's.
    std::deque<int> addResults;
    bool failRemoval = false;
    // Runs inside every request call, as the main window's own handling would.
    std::function<void()> onCall;
    std::vector<JVRq> added;
    std::vector<JVRq> removed;
};

// The catalogue of a VXM240 that reports every value of its model.
void BuildVXM240(ValueCatalogue& catalogue, int mode)
{
    const DeviceData device("YRK,VXM240,1234,1.230");
    VXMCommandDatabase database(ValueCatalogue::DatabasePath);
    // ASSERT macros need a void function, which is why the catalogue is filled through a
    // reference. A fatal failure here leaves this helper alone; SetUp continues, but googletest
    // then skips the test body.
    ASSERT_EQ(database.SetContext(device, wxArrayString(), "en", MeasuringModeList(31)),
              VXMCommandDatabase::Ready);
    // The database's own value names play the part of the device's report. An empty list would
    // leave nothing to offer, hence the check before the catalogue is built.
    wxArrayString names;
    for (const auto& value : database.GetMeasuringValues())
    {
        names.Add(value->GetShortName());
    }
    ASSERT_FALSE(names.empty());
    catalogue.SetSupportedCommands(names);
    catalogue.Build(device, MeasuringMode(mode));
}

// Reads one column from top to bottom, so comparisons check the order of the rows as well as their
// texts.
std::vector<wxString> Shown(const wxListCtrl* list, int column = 0)
{
    std::vector<wxString> names;
    for (long i = 0; i < list->GetItemCount(); ++i)
    {
        names.push_back(list->GetItemText(i, column));
    }
    return names;
}

// Turns requests into the texts the dialog uses, with channel and list range included: channel 1
// of UCEH with elements 1 to 9 becomes "UCEH1 (1:9)".
std::vector<wxString> Captions(const std::vector<JVRq>& requests)
{
    std::vector<wxString> captions;
    for (const JVRq& request : requests)
    {
        captions.push_back(JVRequestCaption(request));
    }
    return captions;
}

// Starting at -1 makes the search begin with row 0. The result is the first selected row, or -1
// when none is selected.
long SelectedItem(const wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

wxChoice* Row(wxWindow* dialog, const char* name)
{
    // The search is limited to the dialog's children, and the cast yields null for a control of
    // another kind. ASSERT cannot be used in a function that returns a value, so null is reported
    // and still returned.
    auto* choice = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName(name, dialog));
    EXPECT_NE(choice, nullptr) << name;
    return choice;
}

// Each test starts with a mode 0 catalogue and a dialog serving m_plugin. A test that needs
// another start destroys the dialog and stores a new one in m_dialog, because TearDown destroys
// whatever that pointer holds.
class ValueDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guitest::RecordedBoxes().shown.clear();
        BuildVXM240(m_host.catalogue, 0);
        Open();
    }
    void TearDown() override
    {
        // Destroy defers the deletion of a top-level window, so events are pumped here while the
        // host and the plug-in record the dialog refers to still exist.
        m_dialog->Destroy();
        guitest::Pump();
        m_host.list.RemovePlugin(m_plugin);
    }

    // Overwrites m_dialog, so a dialog opened earlier must have been destroyed before this is
    // called again.
    void Open()
    {
        m_dialog = new JVVXMCommandDialog(nullptr, m_host);
        m_dialog->SetPlugin(m_plugin);
    }

    // Selects the value in the current search box as a click would; the parameter rows follow.
    void Choose(const wxString& name)
    {
        wxListCtrl* list = m_dialog->GetCurrentSearchBox()->GetList();
        // FindItem compares whole names unless told otherwise, so "P" does not stop at "PF". It
        // gives -1 for a missing name, which the next check catches before the row is used.
        const long item = list->FindItem(-1, name);
        ASSERT_GE(item, 0) << name;
        list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        guitest::Pump();
        // Proves that the selection event reached the parameter rows; without this a later "Add
        // value" could add a different value.
        ASSERT_EQ(m_dialog->GetParamCtrl()->GetValue().GetShortName(), name);
    }

    // Chooses the value and presses "Add value".
    void Add(const wxString& name)
    {
        Choose(name);
        PressAdd();
    }

    void PressAdd()
    {
        wxWindow* button = m_dialog->FindWindow(wxID_ADD);
        ASSERT_NE(button, nullptr);
        // ProcessEvent runs the handlers before it returns, and a command event travels up from
        // the button to the dialog. Status and lists can therefore be checked straight after this
        // call.
        wxCommandEvent click(wxEVT_BUTTON, wxID_ADD);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    void SelectRows(std::initializer_list<long> rows)
    {
        JVRqListCtrl* list = m_dialog->GetSelectedList();
        // The last argument names the state bits to change and the 0 clears them. Old selections
        // are removed first, so exactly the given rows are selected afterwards.
        for (long row = 0; row < list->GetItemCount(); ++row)
        {
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        }
        for (long row : rows)
        {
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }

    // Members are destroyed in reverse order, so the plug-in record goes before the host and its
    // list. TearDown takes the plug-in out of the list ahead of that.
    FakeHost m_host;
    JVPluginRecord m_plugin{1001};
    JVVXMCommandDialog* m_dialog = nullptr;
};

TEST_F(ValueDialog, ServesThePluginWithTheOfferedValuesInBothSearchBoxes)
{
    m_plugin.SetName("Plot");
    // Handed over again because SetUp did so before the plug-in had this name.
    m_dialog->SetPlugin(m_plugin);
    EXPECT_EQ(m_dialog->GetTitle(), "Select values for plugin " + m_plugin.GetName());
    EXPECT_EQ(m_dialog->GetPlugin(), &m_plugin);
    EXPECT_EQ(m_dialog->GetSize(), wxSize(800, 500));
    EXPECT_EQ(m_dialog->GetTabs()->GetPageText(0), "select values");
    EXPECT_EQ(m_dialog->GetTabs()->GetPageText(1), "search");

    const CatalogueValueList& offered = m_host.catalogue.GetOfferedValues();
    // The page number doubles as the kind of search: 0 matches the beginning of the name, 1
    // matches any of the four texts.
    for (int page = 0; page < 2; ++page)
    {
        JVVXMCommandSearchBox* box = m_dialog->GetSearchBox(page);
        EXPECT_EQ(box->GetSearchKind(), page);
        ASSERT_EQ(box->GetList()->GetItemCount(), static_cast<int>(offered.size()));
        wxListItem heading;
        // The mask tells GetColumn which fields to fill; without it the heading texts would not be
        // fetched.
        heading.SetMask(wxLIST_MASK_TEXT);
        std::vector<wxString> headings;
        for (int column = 0; column < box->GetList()->GetColumnCount(); ++column)
        {
            box->GetList()->GetColumn(column, heading);
            headings.push_back(heading.GetText());
        }
        EXPECT_EQ(headings, (std::vector<wxString>{"Short", "Script", "Description", "SCPI"}));
        // Row data is the value's place in the offered list.
        for (long item = 0; item < box->GetList()->GetItemCount(); ++item)
        {
            const CatalogueValue* value = box->GetValueOfItem(item);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->GetShortName(), box->GetList()->GetItemText(item, 0));
            EXPECT_EQ(value->GetShortName(),
                      offered[box->GetList()->GetItemData(item)].GetShortName());
        }
    }
    const CatalogueValue* utrms = m_dialog->GetSearchBox(0)->GetValueOfItem(
        m_dialog->GetSearchBox(0)->GetList()->FindItem(-1, "UTRMS"));
    ASSERT_NE(utrms, nullptr);
    EXPECT_EQ(utrms->GetScpiName(), ":MEAS:VOLT:TRMS");
    EXPECT_FALSE(m_dialog->GetModelValues().IsEmpty());
    EXPECT_EQ(m_dialog->GetStatus(), "");
    // An empty query is "ACTN" and the line end.
    EXPECT_EQ(m_dialog->GetQueueText(), "Size of queue: 0.98% (0 values / 0 bits)");
}

TEST_F(ValueDialog, TypingFiltersByNameBeginningOrByAnyOfTheFourTexts)
{
    for (int page = 0; page < 2; ++page)
    {
        m_dialog->GetSearchBox(page)->GetSearchField()->SetValue("u");
        guitest::Pump();
    }
    const std::vector<wxString> names = Shown(m_dialog->GetSearchBox(0)->GetList());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(names.empty());
    for (const wxString& name : names)
    {
        // The search text was a small u while the names are in capitals, so the match must ignore
        // case; the name is lowered for the same reason.
        EXPECT_TRUE(name.Lower().StartsWith("u")) << name;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "UTRMS"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "UDC"), names.end());

    const std::vector<wxString> anywhere = Shown(m_dialog->GetSearchBox(1)->GetList());
    const std::set<wxString> found(anywhere.begin(), anywhere.end());
    // "True RMS current", "Frequency of ...", "current date": a u in the description.
    for (const char* name : {"UTRMS", "ITRMS", "FREQ", "DATE_MS"})
    {
        EXPECT_EQ(found.count(name), 1u) << name;
    }
    // "P": "Active power", ":MEAS:POW:ACT"; "PF": "Power factor".
    for (const char* name : {"P", "PF"})
    {
        EXPECT_EQ(found.count(name), 0u) << name;
    }
    EXPECT_GT(anywhere.size(), names.size());
    // The first row is selected and the parameter rows show its value.
    EXPECT_EQ(SelectedItem(m_dialog->GetSearchBox(1)->GetList()), 0);

    m_dialog->GetSearchBox(0)->GetSearchField()->SetValue("UT");
    guitest::Pump();
    EXPECT_EQ(Shown(m_dialog->GetSearchBox(0)->GetList()), (std::vector<wxString>{"UTRMS"}));
    // Clearing the field must bring back the full offer, not just widen the previous result.
    m_dialog->GetSearchBox(0)->GetSearchField()->SetValue("");
    guitest::Pump();
    EXPECT_EQ(m_dialog->GetSearchBox(0)->GetList()->GetItemCount(),
              static_cast<int>(m_host.catalogue.GetOfferedValues().size()));
}

TEST_F(ValueDialog, SelectingAValueSetsTheParameterRows)
{
    Choose("UTRMS");
    wxChoice* channel = Row(m_dialog, "suffixctrl");
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->IsEnabled());
    EXPECT_EQ(channel->GetCount(), 4u);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetChannel(), 1);
    EXPECT_FALSE(Row(m_dialog, "listminctrl")->IsEnabled());
    // -1 stands for "no list" in the parameter rows, and for "no channel" further down with
    // ISTART.
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetListMin(), -1);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetListMax(), -1);

    Choose("ISTART");
    // The control found for UTRMS is checked again after the change of value, so the dialog has to
    // keep the same channel row and disable it.
    EXPECT_FALSE(channel->IsEnabled());
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetChannel(), -1);
    for (const char* label : {"suffixtext", "listmintext", "listmaxtext"})
    {
        EXPECT_NE(wxWindow::FindWindowByName(label, m_dialog), nullptr) << label;
    }
}

TEST_F(ValueDialog, AddingTheSameValueTwiceIsIgnoredTheSecondTime)
{
    Add("ISTART");
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' added");
    Choose("ISTART");
    PressAdd();
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' ignored, the plugin already receives this value");
    // Both additions reached the host: the dialog leaves the recognition of duplicates to the list
    // and turns its answer into the status text.
    EXPECT_EQ(m_host.added.size(), 2u);
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ISTART"}));
    EXPECT_TRUE(guitest::RecordedBoxes().shown.empty());
}

TEST_F(ValueDialog, APluginTakingOneValueGetsTheNewOneInPlaceOfTheOld)
{
    // A limit of one means replacement instead of refusal: the old request is removed before the
    // new one is asked for, and no box is shown.
    m_plugin.SetMaxRequests(1);
    Add("ISTART");
    Add("ITIME");
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' replaced by 'ITIME'");
    EXPECT_EQ(Captions(m_host.removed), (std::vector<wxString>{"ISTART"}));
    EXPECT_EQ(Captions(m_plugin.GetRequests()), (std::vector<wxString>{"ITIME"}));
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ITIME"}));
    EXPECT_TRUE(guitest::RecordedBoxes().shown.empty());
}

TEST_F(ValueDialog, AReplacementThatIsRefusedLeavesThePluginItsValue)
{
    m_plugin.SetMaxRequests(1);
    Add("ISTART");
    // One answer is prepared, so the addition of ITIME is refused while the call that puts ISTART
    // back goes to the real list and succeeds.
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
    ASSERT_EQ(m_plugin.GetRanges().size(), 3u);
    // Taken before the fourth value so that the next check can show the host was not asked at all:
    // the dialog compares the plug-in's maximum first.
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
    const long item = SelectedItem(m_dialog->GetCurrentSearchBox()->GetList());
    for (int channel = 1; channel <= 4; ++channel)
    {
        ASSERT_EQ(m_dialog->GetParamCtrl()->GetChannel(), channel);
        // Pressed without choosing again, so the channel used in each round is the one the dialog
        // moved to by itself.
        PressAdd();
        EXPECT_EQ(m_dialog->GetStatus(), wxString::Format("'P%d' added", channel));
        if (channel < 4)
        {
            EXPECT_EQ(m_dialog->GetParamCtrl()->GetChannel(), channel + 1);
        }
    }
    guitest::Pump();
    wxListCtrl* list = m_dialog->GetCurrentSearchBox()->GetList();
    // The step to the next value can be seen only if P is not the last row.
    ASSERT_LT(item + 1, list->GetItemCount());
    EXPECT_EQ(SelectedItem(list), item + 1);
    // Nothing is selected after the new row, and SelectedItem has already shown that nothing is
    // selected before it, so the old selection was dropped.
    EXPECT_EQ(list->GetNextItem(item + 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetValue().GetShortName(), list->GetItemText(item + 1));
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()),
              (std::vector<wxString>{"P1", "P2", "P3", "P4"}));
}

TEST_F(ValueDialog, AddingListElementsMovesTheListRowsBehindThem)
{
    // The standard's harmonics (orders 0 to 40) are measured in mode 1.
    m_dialog->Destroy();
    // The catalogue is rebuilt for the other mode before the new dialog reads it; TearDown then
    // destroys that new dialog.
    BuildVXM240(m_host.catalogue, 1);
    Open();
    Choose("UCEH");
    JVRequestParamCtrl* params = m_dialog->GetParamCtrl();
    ASSERT_EQ(params->GetListMin(), 0);
    ASSERT_EQ(params->GetListMax(), 40);

    // SetSelection on a choice sends no event, so the dialog has to read the rows when the button
    // is pressed. Row positions equal orders because the list begins at 0.
    Row(m_dialog, "listmaxctrl")->SetSelection(0);
    PressAdd();
    EXPECT_EQ(m_dialog->GetStatus(), "'UCEH1 (0:0)' added");
    EXPECT_EQ(params->GetListMin(), 1);
    EXPECT_EQ(params->GetListMax(), 1);
    EXPECT_EQ(params->GetChannel(), 1);

    // The range 1 to 9 is followed by the rest of the list, 10 to 40, whereas the single element 0
    // was followed by the single element 1.
    Row(m_dialog, "listmaxctrl")->SetSelection(9);
    PressAdd();
    EXPECT_EQ(m_dialog->GetStatus(), "'UCEH1 (1:9)' added");
    EXPECT_EQ(params->GetListMin(), 10);
    EXPECT_EQ(params->GetListMax(), 40);

    // A list chosen backwards is turned round; at the list's end the channel moves on and the
    // list rows stay as they are.
    Row(m_dialog, "listminctrl")->SetSelection(40);
    // The rows now read 40 to 10, yet the request must become 10:40.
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
    // Two rows with a gap between them: once row 0 is gone, the former row 2 is row 1. Taking rows
    // by number during the removal would miss MCNT, so the requests must be settled beforehand.
    SelectRows({0, 2});
    m_dialog->RemoveSelected();
    EXPECT_EQ(Captions(m_host.removed), (std::vector<wxString>{"ISTART", "MCNT"}));
    // Each removal writes the status line, so the last one remains visible.
    EXPECT_EQ(m_dialog->GetStatus(), "'MCNT' removed");
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ITIME"}));
    EXPECT_EQ(m_dialog->GetSelectedList()->GetItemCount(), 1);

    m_host.failRemoval = true;
    // ITIME is the one row left, and it must survive the failed removal in the shown list.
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
    // The expected numbers come from the query the list really builds. The gauge counts its
    // characters, and the percentage is measured against 512, independent of the bit total.
    const size_t length = m_host.list.BuildQuery().length();
    EXPECT_EQ(m_dialog->GetQueueGaugeValue(), static_cast<int>(length));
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
    // The test does not select ISTART first; the index in the event is what names the row to add.
    activate.m_itemIndex = item;
    list->GetEventHandler()->ProcessEvent(activate);
    EXPECT_EQ(m_dialog->GetStatus(), "'ISTART' added");

    JVRqListCtrl* selected = m_dialog->GetSelectedList();
    // Here the row is selected as well, since removal works on the selected rows.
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
    own.InitByName(m_host.catalogue.GetOfferedValues(), "ISTART");
    own.SetModes(MeasuringModeList(31));
    ASSERT_EQ(m_host.list.AddInternalRequest(own, m_host.catalogue.GetAllValues()),
              JVRqListManager::AlreadyReceived);
    // SetPlugin is deliberately left out, so the dialog has no plug-in and falls back to the
    // host's request list.
    m_dialog = new JVVXMCommandDialog(nullptr, m_host);
    EXPECT_EQ(m_dialog->GetPlugin(), nullptr);
    EXPECT_EQ(Captions(m_dialog->GetSelectedRequests()), (std::vector<wxString>{"ISTART"}));
    // Adding and removing are both tried, and neither may reach the host while no plug-in is set.
    m_dialog->AddValue(m_host.catalogue.GetOfferedValues().front());
    SelectRows({0});
    m_dialog->RemoveSelected();
    EXPECT_TRUE(m_host.added.empty());
    EXPECT_TRUE(m_host.removed.empty());
}

TEST_F(ValueDialog, CancelForgetsThePluginAndARunningDialogEnds)
{
    // Leaves a search text and the second page behind, so that the checks inside the running
    // dialog can show both were reset.
    m_dialog->GetSearchBox(1)->GetSearchField()->SetValue("u");
    m_dialog->GetTabs()->SetSelection(1);
    // Present blocks in its own event loop until the dialog ends, so the checks are queued
    // beforehand and run inside that loop. Without the Cancel at their end, Present would not
    // return.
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
        // Adding ISTART makes one addition. For ITIME the host first sees the removal of ISTART,
        // with the counts at 1 and 1, and then the addition, with 1 and 2. The condition therefore
        // holds during the refused addition and not during the removal before it.
        if (m_host.removed.size() == 1 && m_host.added.size() == 2)
        {
            m_dialog->Cancel();
        }
    };
    Add("ITIME");
    // A third entry would be ISTART being put back for a plug-in that has gone.
    EXPECT_EQ(Captions(m_host.added), (std::vector<wxString>{"ISTART", "ITIME"}));
    EXPECT_EQ(m_dialog->GetPlugin(), nullptr);

    // Removing two rows: the plug-in goes during the first removal.
    m_host.onCall = {};
    // Cancel made the dialog forget the plug-in, so it is set again before the second part, with
    // the hook switched off while values are added.
    m_dialog->SetPlugin(m_plugin);
    // With 0 in place of the limit of one, both values below can be held side by side.
    m_plugin.SetMaxRequests(0);
    Add("ITIME");
    Add("MCNT");
    // Forgets the removal from the first part, so the count at the end covers RemoveSelected
    // alone.
    m_host.removed.clear();
    m_host.onCall = [this] { m_dialog->Cancel(); };
    SelectRows({0, 1});
    m_dialog->RemoveSelected();
    // Two rows were selected, but the hook cancels during the first removal, and the loop must
    // stop there.
    EXPECT_EQ(m_host.removed.size(), 1u);
    EXPECT_EQ(m_dialog->GetPlugin(), nullptr);
}

TEST_F(ValueDialog, EnterInTheSearchFieldTakesTheSelectedName)
{
    JVVXMCommandSearchBox* box = m_dialog->GetSearchBox(1);
    box->GetSearchField()->SetValue("energy");
    // More than one match is needed for the later check that Enter leaves the list as it was.
    // SetValue sends the text event itself, so the filter has already run.
    ASSERT_GT(box->GetList()->GetItemCount(), 1);
    const wxString first = box->GetList()->GetItemText(0);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetSearchField()->GetId());
    enter.SetEventObject(box->GetSearchField());
    box->GetSearchField()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(box->GetSearchField()->GetValue(), first);
    // The list stays as the search left it.
    EXPECT_GT(box->GetList()->GetItemCount(), 1);

    box->GetSearchField()->SetValue("no such value");
    ASSERT_EQ(box->GetList()->GetItemCount(), 0);
    // With no rows there is no name to take, so the typed text must stay.
    box->GetSearchField()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(box->GetSearchField()->GetValue(), "no such value");
}

TEST_F(ValueDialog, ARecordingOffersItsValuesWithTheirRecordedChannelAndList)
{
    JVRq voltage;
    voltage.InitByName(m_host.catalogue.GetOfferedValues(), "UTRMS");
    voltage.SetModes(MeasuringModeList(31));
    voltage.SetChannel(2);
    // The copy carries over channel 2 and the modes, so just the name, request string and list
    // range differ.
    JVRq harmonics = voltage;
    harmonics.SetName("UCEH");
    harmonics.SetRequestString("UCEH");
    harmonics.SetList(3, 7);
    m_host.catalogue.SetFromRequests({voltage, harmonics});
    m_host.interactive = false;
    // Set again so that the dialog shows the replaced catalogue with the columns of a recording.
    m_dialog->SetPlugin(m_plugin);

    wxListCtrl* list = m_dialog->GetSearchBox(0)->GetList();
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText(), "YRK");
    EXPECT_EQ(Shown(list, 0), (std::vector<wxString>{"UTRMS", "UCEH"}));
    EXPECT_EQ(Shown(list, 1), (std::vector<wxString>{"2", "2"}));
    // UTRMS was recorded without a list, so its two list cells stay empty; UCEH shows the recorded
    // bounds 3 and 7.
    EXPECT_EQ(Shown(list, 2), (std::vector<wxString>{"", "3"}));
    EXPECT_EQ(Shown(list, 3), (std::vector<wxString>{"", "7"}));

    Choose("UTRMS");
    wxChoice* channel = Row(m_dialog, "suffixctrl");
    ASSERT_NE(channel, nullptr);
    // The recorded channel is the sole choice, and the row must report 2, not the position in the
    // row or the usual first channel.
    EXPECT_EQ(channel->GetCount(), 1u);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetChannel(), 2);
    Choose("UCEH");
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetListMin(), 3);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetListMax(), 7);
}

TEST(RequestListCtrl, CellsShowChannelAndListOnlyWhenGiven)
{
    JVRq plain;
    plain.SetName("ISTART");
    plain.SetUnit("s");
    JVRq harmonics;
    harmonics.SetName("UHARM");
    harmonics.SetUnit("V");
    harmonics.SetChannel(2);
    harmonics.SetList(1, 40);
    const std::vector<JVRq> requests{plain, harmonics};

    auto* frame = new wxFrame(nullptr, wxID_ANY, "list");
    // The control is given a pointer to the vector, which is why requests is declared before it
    // and outlives its use here.
    auto* list = new JVRqListCtrl(frame, wxID_ANY, &requests);
    EXPECT_EQ(list->GetName(), "listCtrl");
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetColumnCount(), 4);
    const std::vector<std::vector<wxString>> expected{{"ISTART", "", "", "s"},
                                                      {"UHARM", "2", "1:40", "V"}};
    for (long row = 0; row < 2; ++row)
    {
        for (long column = 0; column < 4; ++column)
        {
            EXPECT_EQ(list->OnGetItemText(row, column), expected[row][column])
                << row << "," << column;
        }
    }
    // Columns run from 0 to 3, so 4 is the first one out of range and gets a text rather than an
    // invalid access.
    EXPECT_EQ(list->OnGetItemText(0, 4), "Error!");

    // The first index shifts every row; rows beyond the requests are empty.
    list->SetFirstIndex(1);
    EXPECT_EQ(list->OnGetItemText(0, 0), "UHARM");
    EXPECT_EQ(list->OnGetItemText(1, 0), "");

    const std::vector<JVRq> fewer{harmonics};
    list->SetFirstIndex(0);
    list->SetRequests(&fewer);
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->OnGetItemText(0, 2), "1:40");
    // Null is a valid argument and means no requests, so the row count drops to 0.
    list->SetRequests(nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    // Destroying the frame takes its child list along; the events pumped next let the deferred
    // deletion happen.
    frame->Destroy();
    guitest::Pump();
}

} // namespace
