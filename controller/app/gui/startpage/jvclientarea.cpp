/*
 * Builds the start page and carries a device search from its start to its message for the user.
 * The constructor creates the panels and binds the events. While a search runs, its progress
 * stands only in the second field of the main window's status bar, which each status event reads
 * back and extends. Found devices are announced and their firmware checked one by one. A search
 * ends with a count or with a tool thread that brings none, and both ways meet in EndSearch.
 */
#include "controller/app/gui/startpage/jvclientarea.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "controller/app/core/commands/jvcommands.h"
#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/core/pages/jvstartpage.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/log/jvmsgbubble.h"
#include "controller/app/gui/mainwindow/jvctrl.h"
#include "controller/app/gui/startpage/devicepanel.h"
#include "controller/app/gui/startpage/jvexpander.h"
#include "controller/app/gui/startpage/jvpluginpanel.h"
#include "controller/device/tools/yrkevent.h"
#include "controller/devicegui/view/jvhtmlwindow.h"

namespace yrk
{

namespace
{
// Both flags are file-wide and read only by the constructor, so setting them later does not change
// a client area that already exists.
bool s_inputIsRecording = false;
bool s_inputIsProject = false;
} // namespace

void JVClientArea::SetStartupInput(bool recording, bool project)
{
    s_inputIsRecording = recording;
    s_inputIsProject = project;
}

JVClientArea::JVClientArea(JVCtrl* mainWindow)
    : wxPanel(mainWindow, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxTAB_TRAVERSAL, "panel"),
      m_main(mainWindow)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    const wxString archive =
        wxString::Format("%s/dist/vxmlistbox.rsc", JVSettings::ReadString(key::AppDir));
    const bool restricted = m_main->GetState().IsRestricted();
    DeviceData device;
    // The saved device is used only without restriction, recording and project; in the other cases
    // the device panel starts from a default DeviceData.
    if (!restricted && !s_inputIsRecording)
    {
        device = LoadDeviceParams();
        if (s_inputIsProject)
            device = DeviceData();
    }
    m_devicePanel = new DevicePanel(device, archive, this, ID_DEVICE_PANEL, wxDefaultPosition,
                                    wxDefaultSize, wxTAB_TRAVERSAL, "devicepanel");
    if (restricted)
    {
        // State 0 stands for no recording, so the path is empty.
        m_devicePanel->SetRecordingInfo(wxString(), 0);
        m_devicePanel->SetRestricted(true);
    }
    // Proportion 0 keeps the device panel at the height it asks for; the expander, added with 1,
    // takes the rest.
    box->Add(m_devicePanel, 0, wxEXPAND);

    m_expander = new JVExpander(this);
    m_pluginPanel = new JVPluginPanel(m_expander, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxTAB_TRAVERSAL, wxString());
    // Only the height is fixed (-1 leaves the width free). While the panel is shown, the sizers
    // count these 520 pixels; a collapsed expander hides the panel and so drops them.
    m_pluginPanel->SetMinSize(wxSize(-1, 520));
    // Each call rebuilds the whole page: three descriptors give four builds, counting the empty
    // one in the panel's constructor.
    for (const JVPluginDescriptor& descriptor : m_main->GetPluginDescriptors())
        m_pluginPanel->AddPlugin(descriptor);
    m_expander->SetPanel(m_pluginPanel);
    box->Add(m_expander, 1, wxEXPAND);

    Bind(wxEVT_SIZE, &JVClientArea::OnSizeOrMove, this);
    // A move of the main window brings no event to its children, but the bubbles stand at screen
    // positions and must follow it.
    m_main->Bind(wxEVT_MOVE, &JVClientArea::OnSizeOrMove, this);
    Bind(YRKEVT_STATUS, &JVClientArea::OnSearchStatus, this);
    Bind(YRKEVT_THREAD_EXIT, &JVClientArea::OnToolThreadFinished, this);
    Bind(YRKEVT_DEVICE_FOUND, &JVClientArea::OnDeviceFound, this);
    Bind(YRKEVT_SEARCH_DONE, &JVClientArea::OnSearchFinished, this);
    // The plug-in panel's start links.
    Bind(JVEVT_HTML_LINK, [this](wxCommandEvent& event)
         { m_main->OnPluginLink(event.GetString(), event.GetInt() == kSecondClickOfDouble); });
    SetSizer(box);
    Layout();
}

JVClientArea::~JVClientArea()
{
    // This handler hangs on the main window, not on this one. Event type, method and sink must
    // match the Bind in the constructor, or nothing is removed.
    m_main->Unbind(wxEVT_MOVE, &JVClientArea::OnSizeOrMove, this);
}

void JVClientArea::ShowPlugins()
{
    // When the panel is already expanded, the expander skips the layout and only repaints.
    m_expander->SetExpanded(true);
}

void JVClientArea::HidePlugins()
{
    m_expander->SetExpanded(false);
}

void JVClientArea::StartSearch()
{
    JVTestNote("device search");
    // The outcome is not returned here; it arrives through the YRKEVT handlers bound in the
    // constructor.
    m_devicePanel->StartSearch();
}

void JVClientArea::SetLinksEnabled(bool enabled)
{
    m_devicePanel->SetLinksEnabled(enabled);
}

bool JVClientArea::GetLinksEnabled() const
{
    return m_devicePanel->GetLinksEnabled();
}

void JVClientArea::SetRecordingInfo(const wxString& path, int state)
{
    m_devicePanel->SetRecordingInfo(path, state);
}

void JVClientArea::LayoutBubbles(const std::vector<JVMsgBubble*>& bubbles)
{
    const wxSize client = GetClientSize();
    std::vector<int> heights;
    for (JVMsgBubble* bubble : bubbles)
        heights.push_back(std::max(bubble->GetOpeningHeight(), 1));
    // The loop below takes rects[i] for bubbles[i], so there must be one rectangle for each
    // height, in the same order.
    const std::vector<wxRect> rects = JVBubbleRects(client.GetWidth(), client.GetHeight(), heights);
    for (size_t i = 0; i < bubbles.size(); ++i)
    {
        // The rectangles are relative to this window's client area while the bubbles are placed on
        // the screen; only the position needs converting, not the size.
        const wxPoint screen = ClientToScreen(rects[i].GetPosition());
        bubbles[i]->SetSize(screen.x, screen.y, rects[i].GetWidth(), rects[i].GetHeight());
    }
}

void JVClientArea::OnSizeOrMove(wxEvent& event)
{
    m_main->LayoutBubbles();
    // Without Skip the toolkit's own size handling, which lays out the sizer, would not run, nor
    // would further handlers of the main window's move.
    event.Skip();
}

wxString JVClientArea::GetSearchField() const
{
    wxStatusBar* bar = m_main->GetStatusBar();
    // Without a status bar the field reads as empty, and SetSearchField does nothing.
    return bar ? bar->GetStatusText(1) : wxString();
}

void JVClientArea::SetSearchField(const wxString& text)
{
    if (wxStatusBar* bar = m_main->GetStatusBar())
        bar->SetStatusText(text, 1);
}

void JVClientArea::OnSearchStatus(YRKEvent&)
{
    // The field itself counts the events: the first writes the text, the second adds one dot, the
    // third another. Any other text in the field is replaced.
    const wxString searching = _("Searching for devices");
    const wxString field = GetSearchField();
    if (!field.Contains(searching))
        SetSearchField(searching);
    else
        SetSearchField(field + ".");
}

void JVClientArea::OnToolThreadFinished(YRKEvent& event)
{
    // The probes of the search carry user value 1; only the search's own end clears the field.
    if (event.GetUserValue() < 1)
        SetSearchField(wxString());
    // A search with nothing to search (no serial port, no GPIB board) brings no count: its own
    // text ends it for the user as a count would.
    if (m_devicePanel->EndsSearchWithoutCount(event))
        EndSearch(0, JVHtmlEscape(event.GetText()), event.GetValue() < 0);
}

void JVClientArea::OnDeviceFound(YRKEvent& event)
{
    const DeviceData& device = event.GetDeviceData();
    // The device's text is escaped because a "<" or "&" in it would otherwise be read as markup.
    JVLog::Message(_("Found device: ") + JVHtmlEscape(device.ToString()));
    const JVFirmwareCheck check = JVCheckFirmware(device.GetModel(), device.GetFirmware());
    const wxString name = JVHtmlEscape(device.ToString());
    if (check.BelowMinimum())
    {
        JVLog::ErrorBox(wxString::Format(
            _("The detected device: %s needs at least a firmware of version %.3lf or higher. "
              "Please load an up-to-date version from the YRK website."),
            name, check.minimum));
    }
    // Tested independently of the minimum: a firmware below both versions brings the error box and
    // the warning.
    if (check.BelowRecommended())
    {
        JVLog::Warning(wxString::Format(
            _("For the detected device: %s we recommend a newer firmware of version %.3lf or "
              "higher. To use all features of this Juvano version, please load an up-to-date "
              "version from the YRK website."),
            name, check.recommended));
    }
}

void JVClientArea::OnSearchFinished(YRKEvent& event)
{
    const int found = event.GetValue();
    JVTestNote(wxString::Format("search done %d", found));
    // A count of 0 is an ordinary result, not a failure, so this way never logs an error.
    EndSearch(found, JVSearchDoneMessage(found), false);
}

// With 0 found the search links return in any mode; with 3 found only if the panel's links are
// enabled. The message is logged as it stands, so a caller escapes foreign text first.
void JVClientArea::EndSearch(int found, const wxString& message, bool failed)
{
    SetSearchField(wxString());
    // Back in configuration mode the search links return with the search's end, whatever it
    // found, so that the user can look again.
    if (found < 1 || m_devicePanel->GetLinksEnabled())
        m_devicePanel->SetSearchEnabled(true);
    if (failed)
        JVLog::Error(message);
    else
        JVLog::Message(message);
}

} // namespace yrk
