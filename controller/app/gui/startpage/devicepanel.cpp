#include "controller/app/gui/startpage/devicepanel.h"

#include <wx/html/htmlcell.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "controller/app/core/commands/jvcommands.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/startpage/jvwindowplace.h"
#include "controller/device/search/devicesearch.h"
#include "controller/device/search/searchthreads.h"
#include "controller/device/tools/yrkevent.h"
#include "controller/devicegui/pages/vxmlistbox.h"
#include "controller/devicegui/view/vxmhtmlwindow.h"
#include "src/common/jvcommon.h"
#include "src/threads/jvevent.h"

namespace yrk
{

namespace
{
constexpr int kResultsHeight = 150;
constexpr int kViewMinHeight = 80;
} // namespace

DevicePanel::DevicePanel(const DeviceData& device, const wxString& archive, wxWindow* parent,
                         wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), m_search(std::make_unique<DeviceSearch>()),
      m_archive(archive), m_device(device)
{
    m_search->SetHandler(this);
    m_search->SetConfiguredPorts(JVSettings::ReadString(key::DevicePorts));
    SetBackgroundColour(wxColour(113, 154, 214));

    auto* box = new wxBoxSizer(wxVERTICAL);
    m_view = new VXMHtmlWindow(m_archive, this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxHW_SCROLLBAR_NEVER | wxHW_NO_SELECTION, "htmlWindow");
    m_view->SetMinSize(wxSize(-1, 80));
    box->Add(m_view, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2);
    m_results = new VXMListBox(m_archive, this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                               "wxVListBox");
    m_results->SetMinSize(wxSize(-1, 0));
    m_results->SetMaxSize(wxSize(-1, 0));
    m_results->Hide();
    box->Add(m_results, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2);
    m_view->SetDevice(m_device, false);
    SetSizer(box);
    FitView();

    Bind(YRKEVT_DEVICE_FOUND, &DevicePanel::OnDeviceFound, this);
    Bind(YRKEVT_STATUS, &DevicePanel::PassOn, this);
    Bind(YRKEVT_THREAD_EXIT, &DevicePanel::PassOn, this);
    Bind(YRKEVT_SEARCH_DONE, &DevicePanel::OnSearchFinished, this);
    m_results->Bind(wxEVT_LISTBOX, &DevicePanel::OnResultSelected, this);
    Bind(wxEVT_COMMAND_LEFT_CLICK, &DevicePanel::OnLink, this);

    if (m_device.IsValid())
    {
        // The instrument of the last session is looked for where it was, and then where a search
        // for devices looks; without a port, there at once (its baud rate would be no address
        // for a GPIB board, nor the only rate worth a try on another port).
        if (m_device.GetPort().empty())
            m_searchUnfinished = StartSearchEverywhere();
        else
        {
            m_searchUnfinished = m_search->StartAll(m_device.GetPort(),
                                                    LongToString(m_device.GetPortParameter())) == 0;
            m_lookEverywhereNext = m_searchUnfinished;
        }
        SetSearchEnabled(false);
    }
}

DevicePanel::~DevicePanel()
{
    // Its threads post to this window: they end before it goes.
    m_search->Stop();
    m_search->SetHandler(nullptr);
}

void DevicePanel::FinishOldSearch()
{
    // Stop collects a search that has ended as well as one that still runs.
    m_search->Stop();
    m_ignoreFinish = false;
    m_lookEverywhereNext = false;
}

void DevicePanel::GiveUpSearch()
{
    if (!m_searchUnfinished)
        return;
    // A stopped search posts no end; one that ended just now may have its end queued.
    m_search->Stop();
    m_ignoreFinish = true;
    m_searchUnfinished = false;
    m_lookEverywhereNext = false;
    SetSearchEnabled(true);
}

void DevicePanel::ClearResults()
{
    m_results->Clear();
    m_results->SetSelection(wxNOT_FOUND);
}

void DevicePanel::StartSearch()
{
    FinishOldSearch();
    ClearResults();
    ShowSearchResults(true);
    m_searchUnfinished = StartSearchEverywhere();
}

bool DevicePanel::StartSearchEverywhere()
{
    m_search->SetConfiguredPorts(JVSettings::ReadString(key::DevicePorts));
    return m_search->StartAll(wxString(), wxString()) == 0;
}

int DevicePanel::SearchForDevice(const DeviceData& device)
{
    FinishOldSearch();
    ClearResults();
    int result = m_search->StartAll(device.GetPort(), LongToString(device.GetPortParameter()));
    m_searchUnfinished = result == 0;
    if (result == 0)
        result = m_search->Wait();
    m_view->SetSearchShown(false);
    return result;
}

void DevicePanel::ShowSearchResults(bool show)
{
    Freeze();
    m_view->SetSearchShown(show);
    const int height = show ? kResultsHeight : 0;
    m_results->SetMinSize(wxSize(-1, height));
    m_results->SetMaxSize(wxSize(-1, height));
    // A list squeezed to no height would still lay out its scroll bar.
    m_results->Show(show);
    Thaw();
    Layout();
    if (GetParent())
        GetParent()->Layout();
    // The window keeps the size the user gave it unless that is now too small.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
        top && top->GetSizer())
        JVFitToContents(*top);
}

void DevicePanel::FitView()
{
    // The page's pictures and lines decide its height; a view cut short would hide the links.
    const wxHtmlContainerCell* page = m_view->GetInternalRepresentation();
    const int height = std::max(kViewMinHeight, page ? page->GetHeight() + 4 : 0);
    if (m_view->GetMinSize().GetHeight() == height)
        return;
    m_view->SetMinSize(wxSize(-1, height));
    Layout();
    if (GetParent())
        GetParent()->Layout();
}

bool DevicePanel::IsSearchShown() const
{
    return m_results->GetMinSize().GetHeight() > 0;
}

void DevicePanel::SetDevice(const DeviceData& device, bool connected)
{
    m_device = device;
    m_view->SetDevice(device, connected);
    FitView();
}

void DevicePanel::SetDisconnected()
{
    m_view->SetConnected(false);
    m_results->SetSelection(wxNOT_FOUND);
}

void DevicePanel::SetSearchEnabled(bool enabled)
{
    m_view->SetSearchShown(IsSearchShown());
    m_view->SetSearchEnabled(enabled);
    if (!enabled)
        ShowSearchResults(false);
}

void DevicePanel::SetLinksEnabled(bool enabled)
{
    Freeze();
    m_view->SetLinksEnabled(enabled);
    // A search that ended while the links were still held back (the start-up search of a slow
    // start) gives its link back with theirs.
    if (!enabled)
        SetSearchEnabled(false);
    else if (!m_searchUnfinished)
        SetSearchEnabled(true);
    Thaw();
}

void DevicePanel::SetConfigurationState()
{
    SetLinksEnabled(true);
    if (!m_search->IsRunning())
        SetSearchEnabled(true);
}

bool DevicePanel::GetLinksEnabled() const
{
    return m_view->GetLinksEnabled();
}

void DevicePanel::SetRecordingInfo(const wxString& path, int state)
{
    m_view->SetRecording(path, state);
    FitView();
}

int DevicePanel::GetRecordingState() const
{
    return m_view->GetView().recordingState;
}

void DevicePanel::SetRestricted(bool restricted)
{
    m_view->SetRestricted(restricted);
    FitView();
}

std::vector<DeviceData> DevicePanel::GetFoundDevices() const
{
    std::vector<DeviceData> found;
    for (size_t i = 0; const DeviceData* device = m_results->GetDevice(i); ++i)
        found.push_back(*device);
    return found;
}

bool DevicePanel::EndsSearchWithoutCount(const YRKEvent& exit)
{
    // A search that was replaced by a new one, or stopped, has nothing to say.
    if (exit.GetUserValue() >= 1 || !m_searchUnfinished ||
        exit.GetThreadId() != m_search->GetThreadId() || exit.GetValue() == PROBE_ABORTED)
        return false;
    m_searchUnfinished = false;
    return true;
}

void DevicePanel::OnDeviceFound(YRKEvent& event)
{
    m_results->AddDevice(event.GetDeviceData());
    PassOn(event);
}

void DevicePanel::PassOn(YRKEvent& event)
{
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
}

void DevicePanel::SelectDevice(const DeviceData& device)
{
    m_device = device;
    m_view->SetDevice(device, true);
    FitView();
    auto* selected = new YRKEvent(YRKEVT_DEVICE_SELECTED, 0);
    selected->SetDeviceData(device);
    selected->SetEventObject(this);
    selected->ResumePropagation(wxEVENT_PROPAGATE_MAX);
    if (wxWindow* parent = GetParent())
        wxQueueEvent(parent, selected);
    else
        delete selected;
}

void DevicePanel::OnResultSelected(wxCommandEvent&)
{
    m_search->Stop();
    const DeviceData* chosen = m_results->GetSelectedDevice();
    if (chosen == nullptr)
        return;
    Freeze();
    SelectDevice(*chosen);
    Layout();
    Thaw();
}

void DevicePanel::OnSearchFinished(YRKEvent& event)
{
    m_searchUnfinished = false;
    if (m_ignoreFinish)
    {
        m_ignoreFinish = false;
        PassOn(event);
        return;
    }
    if (m_lookEverywhereNext)
    {
        m_lookEverywhereNext = false;
        // Not on its port: this end is not told, the search of every interface ends it.
        if (event.GetValue() < 1)
        {
            FinishOldSearch();
            ClearResults();
            m_searchUnfinished = StartSearchEverywhere();
            if (m_searchUnfinished)
                return;
        }
    }
    if (event.GetValue() >= 1)
    {
        if (const DeviceData* first = m_results->GetDevice(0))
        {
            Freeze();
            const DeviceData device = *first;
            m_results->SetSelection(0);
            SelectDevice(device);
            Thaw();
        }
    }
    PassOn(event);
}

void DevicePanel::PostUp(wxEventType type)
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    auto* event = new JVEvent(type);
    event->SetId(0);
    event->SetEventObject(this);
    event->ResumePropagation(wxEVENT_PROPAGATE_MAX);
    wxQueueEvent(parent, event);
}

void DevicePanel::OnLink(wxCommandEvent& event)
{
    const wxString target = event.GetString();
    if (target == "vxm://search")
        StartSearch();
    else if (target == "vxm://hidesearch")
    {
        ShowSearchResults(false);
        PostUp(JVEVT_RELAYOUT);
    }
    else if (target == "vxm://showsearch")
    {
        ShowSearchResults(true);
        PostUp(JVEVT_RELAYOUT);
    }
    else if (target == "vxm://info")
        PostUp(JVEVT_SHOW_DEVICE_INFO);
    else if (target == "vxm://reconnect")
        PostUp(JVEVT_RECONNECT);
    else if (target == "vxm://setup")
    {
        // The link is the menu's "Configure": one command, one path through the main window.
        wxWindow* top = wxGetTopLevelParent(this);
        if (top)
            wxQueueEvent(top, new wxCommandEvent(wxEVT_MENU, ID_CONFIGURE_DEVICE));
    }
}

} // namespace yrk
