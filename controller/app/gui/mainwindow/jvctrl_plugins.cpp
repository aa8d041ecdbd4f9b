// The plug-in programs the controller knows and how they are started: the scan of the plug-in
// folder, the start links of the start page and the "Start plugin" menu, and the plug-ins that
// a recording opened for viewing shows itself in. A process is started from an argument
// vector, never through a shell, and only ever a scanned program.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "controller/app/core/plugins/server/jvserver.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/device/link/session/vxmprogramend.h"
#include "src/common/jvhtmltext.h"
#include "src/gui/jvmodalloops.h"
#include "src/recfile/jvrec.h"

namespace yrk
{

void JVCtrl::ScanPlugins()
{
    m_pluginFolder = PluginFolder(JVSettings::ReadString(key::Plugins));
    const JVPluginScan scan = ScanPluginFolder(m_pluginFolder, JVSettings::LanguageCode());
    m_descriptors = scan.descriptors;
    m_pluginMenuItems = PluginMenuItems(m_descriptors);
    if (wxMenuBar* bar = GetMenuBar())
    {
        const int index = bar->FindMenu(_("Start plugin"));
        if (index != wxNOT_FOUND)
        {
            wxMenu* menu = bar->GetMenu(static_cast<size_t>(index));
            while (menu->GetMenuItemCount() > 0)
                menu->Destroy(menu->FindItemByPosition(0));
            for (const JVPluginMenuItem& item : m_pluginMenuItems)
                menu->Append(item.id, item.label);
        }
    }
    JVTestNote(wxString::Format("plugins scanned %u", unsigned(m_descriptors.size())));
    if (!scan.anyPackage)
    {
        JVMessageBox(wxString::Format(_("No plugins found in directory '%s'!"), m_pluginFolder),
                     _("Message"), wxOK, this);
    }
}

void JVCtrl::OnStartPluginCommand(int id)
{
    const int index = id - plugin::FirstMenuId;
    if (index < 0 || index >= plugin::MenuItems || size_t(index) >= m_descriptors.size())
        return;
    OnPluginLink(MakeStartLink(m_descriptors[size_t(index)].executable));
}

void JVCtrl::OnPluginLink(const wxString& link, bool secondClick)
{
    wxBusyCursor busy;
    wxString executable;
    if (ParseStartLink(link, executable))
    {
        const JVPluginStartContext context = PluginStartContext();
        if (!context.connected && !context.viewing)
        {
            JVLog::Warning(_("You cannot start plugins until you either connected to an VXM or "
                             "open a recording file."));
            return;
        }
        // The link names the program exactly; a link that only contains a program's path
        // (another program beside it, or more text behind it) starts nothing.
        const JVPluginDescriptor* descriptor = FindPluginByExecutable(m_descriptors, executable);
        if (!descriptor)
        {
            JVTestNote("no plugin for link");
            return;
        }
        const wxString& program = descriptor->executable;
        const JVStartRefusal refusal = CheckPluginStart(*descriptor, context);
        if (refusal != JVStartRefusal::None)
        {
            const wxString text =
                StartRefusalText(refusal, *descriptor, context, JVServer::MaxConnections);
            if (refusal == JVStartRefusal::ExclusiveNeedsInstrument)
                JVLog::Warning(text);
            else
                JVLog::Error(text);
            return;
        }
        // One gesture starts one plug-in: the second click of a double-click, or a click again
        // while the first start's window has not come yet, would start another over it. The
        // user who meant a second one learns why nothing more happens.
        if (m_starting.IsStarting(program))
        {
            JVLog::Message(wxString::Format(_("The plugin <i>%s</i> is starting."),
                                            JVHtmlEscape(descriptor->name)));
            JVTestNote("plugin start ignored, already starting: " + program);
            return;
        }
        // The first click's plug-in may have registered before this click is handled (a busy
        // machine): still the same gesture, and nothing to tell.
        if (secondClick)
        {
            JVTestNote("plugin start ignored, second click: " + program);
            return;
        }
        if (IsPluginProgram(program, plugin::Bars))
        {
            LaunchPlugin(wxString("*") + plugin::Bars + "*");
            return;
        }
        StartPluginProcess({program, "-p", wxString::Format("%u", unsigned(GetServerPort()))});
        return;
    }
    if (link == "vxm://config/load")
        StartDeviceToolAction(4, _("Loading configuration from file"));
    else if (link == "vxm://config/save")
        StartDeviceToolAction(3, _("Saving configuration to file"));
    else if (link == "vxm://report")
        StartDeviceToolAction(5, _("Generating problem report"));
}

void JVCtrl::LaunchPlugin(const wxString& pattern)
{
    for (const JVPluginDescriptor& descriptor : m_descriptors)
    {
        if (wxFileExists(descriptor.executable) && wxMatchWild(pattern, descriptor.executable))
        {
            StartPluginProcess({descriptor.executable, "-c", "-1", "-p",
                                wxString::Format("%u", unsigned(GetServerPort()))});
        }
    }
}

void JVCtrl::LaunchViewingPlugins()
{
    LaunchPlugin(wxString("*") + plugin::Grid + "*");
    const int type = m_recording ? m_recording->GetType() : JVREC_NONE;
    if (type == JVREC_SAMPLING)
        LaunchPlugin(wxString("*") + plugin::Chart + "*");
    else if (type == JVREC_SPECTRUM)
        LaunchPlugin(wxString("*") + plugin::Bars + "*");
}

void JVCtrl::StartPluginProcess(const std::vector<wxString>& argv)
{
    // Once a quit has begun nothing is started (a recording whose opening a quit signal
    // interrupted still goes on to its viewing): the program could not reach a controller that
    // has gone, and would wait in its "Cannot connect" box with nobody there to answer it.
    // A quit signal that came during the same handler (a project's open waiting on its
    // instrument) has raised the program's end before its event could begin the quit.
    if (m_pendingQuit || m_shutDown || JVModalLoops::IsQuitting() || VXMProgramEnd::IsRaised())
    {
        JVTestNote("plugin not started, quitting: " + argv.front());
        return;
    }
    JVTestNote("start plugin " + wxJoin(wxArrayString(argv.size(), argv.data()), '|', 0));
    if (m_startPlugin)
    {
        m_startPlugin(argv);
        return;
    }
    // Each word as it is: no shell ever reads it, so blanks, quotes or ";" in a path are text.
    std::vector<wxCharBuffer> words;
    std::vector<const char*> pointers;
    for (const wxString& word : argv)
        words.push_back(word.fn_str());
    for (const wxCharBuffer& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    // Asynchronous. A plug-in that never connects is not there; its process is ended with the
    // session (see JVLaunchedPlugins).
    const pid_t pid = static_cast<pid_t>(wxExecute(pointers.data(), wxEXEC_ASYNC));
    m_launched.Add(pid);
    m_starting.Started(argv.front(), pid);
    // The server looks for it among the processes still to connect.
    UpdateServer();
}

JVPluginStartContext JVCtrl::PluginStartContext() const
{
    JVPluginStartContext context;
    context.connected = IsInstrumentConnected();
    context.viewing = m_state.GetMode() == JVMODE_VIEW_RECORD;
    context.spectrum = m_recording && m_recording->GetType() == JVREC_SPECTRUM;
    context.mode = m_measuringMode;
    return context;
}

} // namespace yrk
