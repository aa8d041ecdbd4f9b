// The value selection dialog's test bench: a catalogue built from the shipped command database
// for a VXM240, a real request list, and a host that stands in for the main window (it passes
// requests to the list or answers with a chosen result, and notes every call).
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include "controller/app/gui/values/jvrequestparamctrl.h"
#include "controller/app/gui/values/jvrqlistctrl.h"
#include "controller/app/gui/values/jvvalueselection.h"
#include "controller/app/gui/values/jvvxmcommanddialog.h"
#include "controller/app/gui/values/jvvxmcommandsearchbox.h"
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/commands/vxmcommanddatabase.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/device/rqlist/jvrqlist.h"
#include "tests/controller/app/guisupport.h"

inline void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_str() << '"';
}

namespace valuetest
{

using namespace yrk;

// A failed window-library check fails the test instead of waiting for someone to close its box.
inline void FailOnAssert(const wxString& file, int line, const wxString&, const wxString& cond,
                         const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << cond << ": " << msg;
}

class FakeHost : public JVValueSelectionHost
{
public:
    int AddRequestFor(const JVRq& request, JVPluginRecord& plugin) override
    {
        added.push_back(request);
        if (onCall)
        {
            onCall();
        }
        if (!addResults.empty())
        {
            const int result = addResults.front();
            addResults.pop_front();
            return result;
        }
        JVRq accepted;
        return list.AddRequest(request, plugin, accepted, catalogue.GetAllValues());
    }
    int RemoveRequestFor(const JVRq& request, JVPluginRecord& plugin) override
    {
        removed.push_back(request);
        if (onCall)
        {
            onCall();
        }
        if (failRemoval)
        {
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
inline void BuildVXM240(ValueCatalogue& catalogue, int mode)
{
    const DeviceData device("YRK,VXM240,1234,1.230");
    VXMCommandDatabase database(ValueCatalogue::DatabasePath);
    ASSERT_EQ(database.SetContext(device, wxArrayString(), "en", MeasuringModeList(31)),
              VXMCommandDatabase::Ready);
    wxArrayString names;
    for (const auto& value : database.GetMeasuringValues())
    {
        names.Add(value->GetShortName());
    }
    ASSERT_FALSE(names.empty());
    catalogue.SetSupportedCommands(names);
    catalogue.Build(device, MeasuringMode(mode));
}

inline std::vector<wxString> Shown(const wxListCtrl* list, int column = 0)
{
    std::vector<wxString> names;
    for (long i = 0; i < list->GetItemCount(); ++i)
    {
        names.push_back(list->GetItemText(i, column));
    }
    return names;
}

inline std::vector<wxString> Captions(const std::vector<JVRq>& requests)
{
    std::vector<wxString> captions;
    for (const JVRq& request : requests)
    {
        captions.push_back(JVRequestCaption(request));
    }
    return captions;
}

inline long SelectedItem(const wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

inline wxChoice* Row(wxWindow* dialog, const char* name)
{
    auto* choice = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName(name, dialog));
    EXPECT_NE(choice, nullptr) << name;
    return choice;
}

class ValueDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxSetAssertHandler(FailOnAssert);
        guitest::RecordedBoxes().shown.clear();
        BuildVXM240(m_host.catalogue, 0);
        Open();
    }
    void TearDown() override
    {
        m_dialog->Destroy();
        guitest::Pump();
        m_host.list.RemovePlugin(m_plugin);
    }

    void Open()
    {
        m_dialog = new JVVXMCommandDialog(nullptr, m_host);
        m_dialog->SetPlugin(m_plugin);
    }

    // Selects the value in the current search box as a click would; the parameter rows follow.
    void Choose(const wxString& name)
    {
        wxListCtrl* list = m_dialog->GetCurrentSearchBox()->GetList();
        const long item = list->FindItem(-1, name);
        ASSERT_GE(item, 0) << name;
        list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        guitest::Pump();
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
        wxCommandEvent click(wxEVT_BUTTON, wxID_ADD);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    void SelectRows(std::initializer_list<long> rows)
    {
        JVRqListCtrl* list = m_dialog->GetSelectedList();
        for (long row = 0; row < list->GetItemCount(); ++row)
        {
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        }
        for (long row : rows)
        {
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }

    FakeHost m_host;
    JVPluginRecord m_plugin{1001};
    JVVXMCommandDialog* m_dialog = nullptr;
};

} // namespace valuetest
