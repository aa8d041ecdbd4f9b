// The value selection dialog's search boxes, parameter rows and request list, real windows
// under the test's X server.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <set>

#include "valuedialogfixture.h"

using namespace yrk;
using namespace valuetest;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

TEST_F(ValueDialog, ServesThePluginWithTheOfferedValuesInBothSearchBoxes)
{
    m_plugin.SetName("Plot");
    m_dialog->SetPlugin(m_plugin);
    EXPECT_EQ(m_dialog->GetTitle(), "Select values for plugin " + m_plugin.GetName());
    EXPECT_EQ(m_dialog->GetPlugin(), &m_plugin);
    EXPECT_EQ(m_dialog->GetSize(), wxSize(800, 500));
    EXPECT_EQ(m_dialog->GetTabs()->GetPageText(0), "select values");
    EXPECT_EQ(m_dialog->GetTabs()->GetPageText(1), "search");

    const CatalogueValueList& offered = m_host.catalogue.GetOfferedValues();
    for (int page = 0; page < 2; ++page)
    {
        JVVXMCommandSearchBox* box = m_dialog->GetSearchBox(page);
        EXPECT_EQ(box->GetSearchKind(), page);
        ASSERT_EQ(box->GetList()->GetItemCount(), static_cast<int>(offered.size()));
        wxListItem heading;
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
    ASSERT_FALSE(names.empty());
    for (const wxString& name : names)
    {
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
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetListMin(), -1);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetListMax(), -1);

    Choose("ISTART");
    EXPECT_FALSE(channel->IsEnabled());
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetChannel(), -1);
    for (const char* label : {"suffixtext", "listmintext", "listmaxtext"})
    {
        EXPECT_NE(wxWindow::FindWindowByName(label, m_dialog), nullptr) << label;
    }
}

TEST_F(ValueDialog, EnterInTheSearchFieldTakesTheSelectedName)
{
    JVVXMCommandSearchBox* box = m_dialog->GetSearchBox(1);
    box->GetSearchField()->SetValue("energy");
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
    box->GetSearchField()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(box->GetSearchField()->GetValue(), "no such value");
}

TEST_F(ValueDialog, ARecordingOffersItsValuesWithTheirRecordedChannelAndList)
{
    JVRq voltage;
    voltage.InitByName(m_host.catalogue.GetOfferedValues(), "UTRMS");
    voltage.SetModes(MeasuringModeList(31));
    voltage.SetChannel(2);
    JVRq harmonics = voltage;
    harmonics.SetName("UCEH");
    harmonics.SetRequestString("UCEH");
    harmonics.SetList(3, 7);
    m_host.catalogue.SetFromRequests({voltage, harmonics});
    m_host.interactive = false;
    m_dialog->SetPlugin(m_plugin);

    wxListCtrl* list = m_dialog->GetSearchBox(0)->GetList();
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText(), "YRK");
    EXPECT_EQ(Shown(list, 0), (std::vector<wxString>{"UTRMS", "UCEH"}));
    EXPECT_EQ(Shown(list, 1), (std::vector<wxString>{"2", "2"}));
    EXPECT_EQ(Shown(list, 2), (std::vector<wxString>{"", "3"}));
    EXPECT_EQ(Shown(list, 3), (std::vector<wxString>{"", "7"}));

    Choose("UTRMS");
    wxChoice* channel = Row(m_dialog, "suffixctrl");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetCount(), 1u);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetChannel(), 2);
    Choose("UCEH");
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetListMin(), 3);
    EXPECT_EQ(m_dialog->GetParamCtrl()->GetListMax(), 7);
}

TEST(RequestListCtrl, CellsShowChannelAndListOnlyWhenGiven)
{
    wxSetAssertHandler(FailOnAssert);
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
    list->SetRequests(nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    frame->Destroy();
    guitest::Pump();
}

} // namespace

namespace
{

// The windows the dialog's sizers place, at any depth.
void SizedWindows(wxSizer* sizer, std::vector<wxWindow*>& out)
{
    for (wxSizerItem* item : sizer->GetChildren())
    {
        if (item->GetWindow())
            out.push_back(item->GetWindow());
        else if (item->GetSizer())
            SizedWindows(item->GetSizer(), out);
    }
}

// The width the list's header needs for the heading: the renderer draws the text 5 pixels in
// from either edge, in the header's own font, and cuts what does not fit.
int HeadingNeeds(wxListCtrl* list, const wxString& heading)
{
    wxWindow* header = list;
    for (wxWindow* child : list->GetChildren())
        if (wxString(child->GetClassInfo()->GetClassName()) == "wxListHeaderWindow")
            header = child;
    return header->GetTextExtent(heading).GetWidth() + 2 * 5;
}

void ExpectWholeHeadings(wxListCtrl* list)
{
    for (int column = 0; column < list->GetColumnCount(); ++column)
    {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list->GetColumn(column, heading));
        EXPECT_GE(list->GetColumnWidth(column), HeadingNeeds(list, heading.GetText()))
            << heading.GetText();
    }
}

// The desktop's controls are taller than the dialog's 500 pixels were planned for: a list
// whose room went to the others would show nothing of what the user chose.
TEST_F(ValueDialog, AtItsOpeningSizeEveryControlIsShownWholeAndNoneCoversAnother)
{
    m_dialog->Show();
    guitest::Pump();
    const wxRect client(m_dialog->GetClientSize());
    std::vector<wxWindow*> controls;
    SizedWindows(m_dialog->GetSizer(), controls);
    EXPECT_EQ(controls.size(), 10u);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const wxRect r = controls[i]->GetRect();
        SCOPED_TRACE(controls[i]->GetName() + " " + controls[i]->GetLabel());
        EXPECT_GE(r.height, std::max(controls[i]->GetMinSize().GetHeight(), 1));
        EXPECT_TRUE(client.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(r.Intersects(controls[j]->GetRect())) << controls[j]->GetName();
    }
    EXPECT_GE(m_dialog->GetSelectedList()->GetSize().GetHeight(), 60);
    m_dialog->Hide();
}

// At 800 by 500 pixels the search list shows eight values at least and every column its whole
// heading, in interactive mode (four texts of each value) and for a recording (its columns),
// and so does the list of chosen values, empty as it opens.
TEST_F(ValueDialog, AtItsOpeningSizeTheSearchListShowsEightRowsAndEveryHeadingWhole)
{
    for (const bool interactive : {true, false})
    {
        SCOPED_TRACE(interactive ? "interactive" : "recording");
        m_host.interactive = interactive;
        m_dialog->SetPlugin(m_plugin);
        m_dialog->Show();
        guitest::Pump();
        EXPECT_EQ(m_dialog->GetSize(), wxSize(800, 500));
        for (int page = 0; page < 2; ++page)
        {
            m_dialog->GetTabs()->SetSelection(size_t(page));
            guitest::Pump();
            wxListCtrl* list = m_dialog->GetSearchBox(page)->GetList();
            ASSERT_GE(list->GetItemCount(), 8);
            EXPECT_GE(list->GetCountPerPage(), 8) << "page " << page;
            ExpectWholeHeadings(list);
        }
        m_dialog->GetTabs()->SetSelection(0);
        ASSERT_EQ(m_dialog->GetSelectedList()->GetItemCount(), 0);
        ExpectWholeHeadings(m_dialog->GetSelectedList());
        guitest::Screenshot(m_dialog, std::string("valueselection_") +
                                          (interactive ? "interactive" : "recording"));
        m_dialog->Hide();
    }
}

// The list of chosen values is a virtual list: the toolkit's sizing by contents saw no rows and
// gave "Value" only its heading's width, so "UTRMS1" read "UTR...". At the dialog's opening size
// every chosen value's name and channel are shown whole, the longest name the instrument has
// among them, each cell as wide as its text and the renderer's margins (4 pixels either side).
TEST_F(ValueDialog, AtItsOpeningSizeTheChosenValuesShowEveryNameAndChannelWhole)
{
    m_dialog->Show();
    guitest::Pump();
    ASSERT_EQ(m_dialog->GetSize(), wxSize(800, 500));
    JVRqListCtrl* list = m_dialog->GetSelectedList();
    wxString longest;
    for (const auto& value : m_host.catalogue.GetOfferedValues())
        if (list->GetTextExtent(value.GetShortName()).GetWidth() >
            list->GetTextExtent(longest).GetWidth())
            longest = value.GetShortName();
    ASSERT_FALSE(longest.empty());
    for (const wxString& name : {wxString("UTRMS"), longest})
    {
        SCOPED_TRACE(name);
        Add(name);
        guitest::Pump();
        const long row = list->GetItemCount() - 1;
        ASSERT_GE(row, 0);
        EXPECT_EQ(m_dialog->GetSelectedRequests().back().GetName(), name);
        for (int column : {JVRqListCtrl::ValueColumn, JVRqListCtrl::ChannelColumn,
                           JVRqListCtrl::ListColumn, JVRqListCtrl::UnitColumn})
        {
            const wxString text = list->GetItemText(row, column);
            EXPECT_GE(list->GetColumnWidth(column), list->GetTextExtent(text).GetWidth() + 2 * 4)
                << "column " << column << " '" << text << "'";
        }
        EXPECT_LE(list->GetColumnWidth(JVRqListCtrl::ValueColumn) +
                      list->GetColumnWidth(JVRqListCtrl::ChannelColumn),
                  list->GetClientSize().GetWidth());
    }
    EXPECT_EQ(list->GetItemText(0, JVRqListCtrl::ValueColumn), "UTRMS");
    EXPECT_EQ(list->GetItemText(0, JVRqListCtrl::ChannelColumn), "1");
    ExpectWholeHeadings(list);
    guitest::Screenshot(m_dialog, "valueselection_chosen");
    m_dialog->Hide();
}

} // namespace
