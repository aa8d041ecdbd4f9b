// The main window's menus, tool bar, status bar with its clock, the rule that enables every
// command, and the one handler that maps each command id to its action.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include "controller/app/core/commands/jvcommands.h"
#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/commands/jvscripteditorcommand.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/dialogs/jvprogress.h"
#include "controller/app/gui/jvtoolpictures.h"
#include "controller/app/gui/log/jvlogwnd.h"
#include "controller/app/gui/log/jvstatbar.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/device/fetch/valuerecorddecoder.h"
#include "controller/device/models/jvvxmbase.h"
#include "controller/device/report/document/pdfreport.h"

namespace yrk
{

namespace
{
// Adds one plain entry with an empty help string to the menu, which then owns it. The id is the
// entry's only tie to behaviour: OnUpdateUI enables it and the handlers bound in BindCommands act
// on it, so an entry with an id outside those bindings would show up and do nothing when chosen.
wxMenuItem* Item(wxMenu* menu, int id, const wxString& label)
{
    return menu->Append(id, label, wxString());
}
} // namespace

// Builds the whole bar before handing it to the frame. Each menu is created on the heap and passes
// to its parent on Append, so nothing here is deleted by hand. The positions follow the Append
// order, counted from 0: File is 0, Device 1, Recording 2, Plugins 3, the empty "Start plugin"
// menu 4, Options 5 and Help 6.
void JVCtrl::CreateMenuBar()
{
    auto* bar = new wxMenuBar();
    bar->SetBackgroundColour(*wxWHITE);

    auto* file = new wxMenu();
    Item(file, ID_NEW_PROJECT, _("New project"));
    Item(file, ID_OPEN_PROJECT, _("Open project"));
    Item(file, ID_OPEN_RECORDING, _("Open recording"));
    file->AppendSeparator();
    Item(file, ID_SAVE_PROJECT, _("Save project"));
    Item(file, ID_SAVE_PROJECT_AS, _("Save project as"));
    file->AppendSeparator();
    Item(file, ID_EXPORT_RECORDING, _("Export recording"));
    file->AppendSeparator();
    Item(file, ID_SHOW_LOG, _("Show log messages"));
    file->AppendSeparator();
    Item(file, ID_QUIT, _("Quit"));
    bar->Append(file, _("File"));

    auto* device = new wxMenu();
    Item(device, ID_RECONNECT, _("Reconnect to last device"));
    Item(device, ID_SEARCH_DEVICES, _("Search for devices"));
    Item(device, ID_DISCONNECT, _("Disconnect"));
    device->AppendSeparator();
    Item(device, ID_CONFIGURE_DEVICE, _("Configure"));
    Item(device, ID_SCRIPT_EDITOR, _("Edit user-defined script in the VXM"));
    Item(device, ID_LOAD_CONFIGURATION, _("Load device configuration from file"));
    Item(device, ID_SAVE_CONFIGURATION, _("Save device configuration to file"));
    device->AppendSeparator();
    Item(device, ID_PROBLEM_REPORT, _("Create a problem report"));
    Item(device, ID_DEVICE_INFO, _("Show information about VXM"));
    Item(device, ID_RESET_DEVICE, _("Reset the VXM"));
    auto* interval = new wxMenu();
    Item(interval, ID_INTERVAL_START, _("Start"));
    Item(interval, ID_INTERVAL_STOP, _("Stop"));
    Item(interval, ID_INTERVAL_RESET, _("Reset"));
    device->Append(ID_INTERVAL_MENU, _("Interval measurements"), interval, wxString());
    bar->Append(device, _("Device"));

    auto* recording = new wxMenu();
    Item(recording, ID_START_RECORDING, _("Start recording"));
    Item(recording, ID_STEP_RECORDING, _("Start step recording"));
    Item(recording, ID_EVENT_RECORDING, _("Start recording on event"));
    bar->Append(recording, _("Recording"));

    auto* plugins = new wxMenu();
    Item(plugins, ID_START_ALL, _("Start all"));
    Item(plugins, ID_PAUSE_ALL, _("Pause all"));
    Item(plugins, ID_CLOSE_ALL, _("Close all"));
    bar->Append(plugins, _("Plugins"));

    // The plug-in scan fills it.
    bar->Append(new wxMenu(), _("Start plugin"));

    auto* options = new wxMenu();
    Item(options, ID_PREFERENCES, _("Preferences"));
    bar->Append(options, _("Options"));

    auto* help = new wxMenu();
    Item(help, ID_MANUAL, _("Show manual (PDF)"));
    help->AppendSeparator();
    Item(help, ID_ABOUT, _("About"));
    bar->Append(help, _("Help"));

    // From here the frame owns the bar, and through it the menus and their entries.
    SetMenuBar(bar);
}

// Hides the frame's own function of the same name, hence the qualified call below. The tools carry
// the same ids as the menu entries, and wxWidgets reports a tool click as a menu event, so both
// share one rule and one handler. ID_SAMPLING_VALUES is the exception: it has a tool but no entry
// in CreateMenuBar.
bool JVCtrl::CreateToolBar()
{
    wxToolBar* tools = wxFrame::CreateToolBar(
        wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxBORDER_NONE, wxID_ANY, "toolbar");
    tools->SetBackgroundColour(*wxWHITE);
    // Has to come before the tools are added, since the bar lays them out for this picture size.
    tools->SetToolBitmapSize(wxSize(32, 32));
    auto add = [tools](int id, const wxString& label, const char* picture, const wxString& tip)
    { tools->AddTool(id, label, JVToolBitmap(picture), tip); };
    add(ID_QUIT, _("Quit"), "quit", _("Exits the application"));
    tools->AddSeparator();
    add(ID_NEW_PROJECT, _("New"), "new", _("Creates a new project"));
    add(ID_OPEN_PROJECT, _("Open"), "open", _("Opens an existing project"));
    add(ID_SAVE_PROJECT, _("Save"), "save", _("Saves the current project"));
    tools->AddSeparator();
    add(ID_START_RECORDING, _("Record"), "record", _("Start the recording"));
    add(ID_STEP_RECORDING, _("Step Record"), "steprecord", _("Record single steps"));
    add(ID_EVENT_RECORDING, _("Event Record"), "eventrecord", _("Start recording based on events"));
    add(ID_SAMPLING_VALUES, _("Sampling values"), "sampling", _("Start recording sampling values"));
    tools->AddSeparator();
    add(ID_START_ALL, _("Start"), "start", _("Resume measurement"));
    add(ID_PAUSE_ALL, _("Stop"), "stop", _("Pause measurement"));
    // Needed after the last AddTool: tools added before it are not laid out and shown until this
    // call.
    tools->Realize();
    SetToolBar(tools);
    return true;
}

// Called back by wxFrame::CreateStatusBar, so that the frame takes a JVStatBar for its own instead
// of the standard bar. Only the field count is used; the style, id and name passed along are
// ignored.
wxStatusBar* JVCtrl::OnCreateStatusBar(int number, long, wxWindowID, const wxString&)
{
    auto* bar = new JVStatBar(this);
    bar->SetFieldsCount(number);
    return bar;
}

// Creates the bar first, because GetStatusBar has nothing to return until then, and then starts
// the clock that writes into field 3.
void JVCtrl::CreateStatusBar()
{
    wxFrame::CreateStatusBar(4);
    // Positive widths are pixels, negative ones are shares of what is left. On a bar 900 pixels
    // wide, fields 0 and 3 take 150 each and the remaining 600 is split 2 to 1, about 400 for
    // field 1 and 200 for field 2. The array needs one number for each of the 4 fields.
    const int widths[] = {150, -2, -1, 150};
    GetStatusBar()->SetStatusWidths(4, widths);
    // The cast holds only because OnCreateStatusBar made this bar; if that returned another type,
    // this would be undefined behaviour.
    static_cast<JVStatBar*>(GetStatusBar())->PlaceButton();
    // wxID_ANY lets wxWidgets pick the timer's id, so the handler can be bound only after the
    // timer exists. Binding to that id keeps ticks of other timers on this window away from the
    // clock.
    m_clock = std::make_unique<wxTimer>(this, wxID_ANY);
    Bind(wxEVT_TIMER, &JVCtrl::OnClockTimer, this, m_clock->GetId());
    m_clock->Start(1000);
    // The first tick comes a second after the start, so the field is filled here once to keep it
    // from starting empty.
    SetStatusText(wxDateTime::Now().Format("%c"), 3);
}

void JVCtrl::OnClockTimer(wxTimerEvent&)
{
    SetStatusText(wxDateTime::Now().Format("%x, %X"), 3);
}

// OnUpdateUI and OnMenu both take their state from here, so what is shown as enabled and what is
// carried out follow the same facts. The lost line is no argument of JVCommandStateFrom and is
// added afterwards.
JVCommandState JVCtrl::GetCommandState() const
{
    JVCommandState state =
        JVCommandStateFrom(IsDeviceConnected(), m_state.IsRestricted(), m_state.GetMode(),
                           m_state.GetFlags(), m_recording != nullptr);
    state.lineLost = m_lineLost;
    return state;
}

// wxWidgets sends this event again and again in idle time, for each menu entry and tool in the
// bound range, so the work here must stay short.
void JVCtrl::OnUpdateUI(wxUpdateUIEvent& event)
{
    const JVCommandState state = GetCommandState();
    const int id = event.GetId();
    event.Enable(JVCommandShownEnabled(id, state));
    if (id == ID_DEVICE_PANEL && m_clientArea)
    {
        // The start page's links follow JVIsCommandEnabled, while the event itself was answered
        // with JVCommandShownEnabled.
        const bool links = JVIsCommandEnabled(id, state);
        // Passed on only when it changes; otherwise every idle round would set the links anew.
        if (m_clientArea->GetLinksEnabled() != links)
        {
            m_clientArea->SetLinksEnabled(links);
        }
    }
}

// The ranges include both ends and rest on the numeric order of the ids: a new command reaches
// OnMenu only if its id falls inside one of them. The three plug-in commands for start, pause and
// close go straight to their own handlers, without OnMenu's check and test note.
void JVCtrl::BindCommands()
{
    Bind(wxEVT_UPDATE_UI, &JVCtrl::OnUpdateUI, this, ID_FIRST_COMMAND, ID_LAST_COMMAND);
    Bind(wxEVT_MENU, &JVCtrl::OnMenu, this, ID_NEW_PROJECT, ID_QUIT);
    Bind(wxEVT_MENU, &JVCtrl::OnMenu, this, ID_PREFERENCES, ID_RESET_DEVICE);
    Bind(wxEVT_MENU, &JVCtrl::OnMenu, this, ID_INTERVAL_START, ID_ABOUT);
    // A button with this id can share the handler, since button and menu events are both
    // wxCommandEvent.
    Bind(wxEVT_BUTTON, &JVCtrl::OnMenu, this, ID_SHOW_LOG);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnStartAll(); }, ID_START_ALL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnPauseAll(); }, ID_PAUSE_ALL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnCloseAll(); }, ID_CLOSE_ALL);
}

// Works out the state afresh, then writes the test note before the action runs, so notes made by
// the action itself, such as CaptureSamplingValues' "capture refused", come after "command" and
// its number.
void JVCtrl::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    // A command that its rule would refuse (a stale menu, a test) does nothing.
    if (!JVCommandShownEnabled(id, GetCommandState()))
    {
        JVTestNote(wxString::Format("command %d disabled", id));
        return;
    }
    JVTestNote(wxString::Format("command %d", id));
    // Consulted by the two save commands only: while it holds they do nothing, although their test
    // note has been written.
    const bool waiting = m_state.HasFlags(JVSTATE_CLOSE_ACK | JVSTATE_CONFIG_ACK);
    switch (id)
    {
    case ID_NEW_PROJECT:
        NewProject();
        break;
    case ID_SAVE_PROJECT:
        if (!waiting)
        {
            SaveProject();
            UpdateTitle();
        }
        break;
    case ID_SAVE_PROJECT_AS:
        if (!waiting)
        {
            SaveProjectAs();
        }
        break;
    case ID_OPEN_PROJECT:
        OpenProject(wxString());
        break;
    case ID_QUIT:
        // Not forced, so a close handler may still veto it and keep the window open.
        Close(false);
        break;
    case ID_PREFERENCES:
        ShowOptionsDialog();
        break;
    case ID_START_RECORDING:
        // A step flag left standing would make ID_STEP_RECORDING take this continuous recording
        // for a step recording and call RecordStep.
        m_state.ClearFlags(JVSTATE_STEP_RECORDING);
        RecordCommand(JVRecordKind::Continuous);
        break;
    case ID_SAMPLING_VALUES:
        CaptureSamplingValues();
        break;
    case ID_OPEN_RECORDING:
        OpenRecordingCommand();
        break;
    case ID_STEP_RECORDING:
        // One command with two meanings: the first use starts a step recording, and each later
        // one, while that recording runs, stores a step. The mode alone is not enough, as a
        // continuous recording has the same mode without the flag.
        if (m_state.GetMode() == JVMODE_RECORDING && m_state.HasFlags(JVSTATE_STEP_RECORDING))
        {
            RecordStep();
        }
        else
        {
            RecordCommand(JVRecordKind::Step);
        }
        break;
    case ID_EVENT_RECORDING:
        RecordCommand(JVRecordKind::Triggered);
        break;
    case ID_SHOW_LOG:
        if (m_logWnd)
        {
            m_logWnd->Show();
            m_logWnd->Raise();
        }
        break;
    case ID_RECONNECT:
    {
        // ProcessWindowEvent returns only after the handlers have run, so the event can live on
        // the stack. The configure and device information commands below work the same way.
        JVEvent reconnect(JVEVT_RECONNECT);
        reconnect.SetId(-1);
        ProcessWindowEvent(reconnect);
        break;
    }
    case ID_DISCONNECT:
        Disconnect();
        // Shows the new state at once instead of at the next idle round. Menus are not child
        // windows, so the recursive update does not reach them and the menu bar is asked
        // separately.
        UpdateWindowUI(wxUPDATE_UI_RECURSE);
        if (GetToolBar())
        {
            GetToolBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        }
        if (GetMenuBar())
        {
            GetMenuBar()->UpdateMenus();
        }
        break;
    case ID_SEARCH_DEVICES:
        if (m_clientArea)
        {
            m_clientArea->StartSearch();
        }
        break;
    case ID_CONFIGURE_DEVICE:
    {
        JVEvent configure(JVEVT_CONFIGURE_DEVICE);
        configure.SetId(-1);
        ProcessWindowEvent(configure);
        break;
    }
    case ID_SCRIPT_EDITOR:
        // The callback holds this window's pointer, so it must not be run after the window is
        // gone.
        JVRunScriptEditor(this, [this] { ReadScriptVariables(); });
        break;
    case ID_LOAD_CONFIGURATION:
        StartDeviceToolAction(4, _("Loading configuration from file"));
        break;
    case ID_SAVE_CONFIGURATION:
        StartDeviceToolAction(3, _("Saving configuration to file"));
        break;
    case ID_PROBLEM_REPORT:
        StartDeviceToolAction(5, _("Generating error report"));
        break;
    case ID_DEVICE_INFO:
    {
        JVEvent info(JVEVT_SHOW_DEVICE_INFO);
        info.SetId(-1);
        ProcessWindowEvent(info);
        break;
    }
    case ID_RESET_DEVICE:
        ResetDevice();
        break;
    // The interval commands are enabled while the output streams: they are plain writes, as
    // every write beside the fetch thread is (its failures are the instrument layer's to
    // report; the command goes on).
    case ID_INTERVAL_START:
        WriteToInstrument("START\n");
        break;
    case ID_INTERVAL_STOP:
        WriteToInstrument("STOP\n");
        break;
    case ID_INTERVAL_RESET:
        WriteToInstrument("RESET\n");
        WriteToInstrument("RESET\n");
        break;
    case ID_MANUAL:
        ShowManual();
        break;
    case ID_ABOUT:
        ShowAboutDialog();
        break;
    case ID_EXPORT_RECORDING:
        ExportRecording();
        break;
    default:
        // Plug-in commands have a range of ids instead of a case each; any other unknown id ends
        // here without an action.
        if (id >= ID_FIRST_PLUGIN && id <= ID_LAST_PLUGIN)
        {
            OnStartPluginCommand(id);
        }
        break;
    }
}

// Asks first, with No as the default button, and sends nothing unless the answer is Yes.
void JVCtrl::ResetDevice()
{
    if (JVMessageBox(_("All settings, formulas and user-defined menus will be deleted.\nDo you "
                       "really want to continue resetting the VXM?"),
                     _("Really reset VXM?"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION,
                     this) != wxID_YES)
    {
        return;
    }
    // Tested after the question, so a device that went away while the box was open is noticed too.
    if (!g_device)
    {
        return;
    }
    JVBusyMessage busy(_("Resetting VXM..."), this);
    wxString answer;
    // *OPC? is answered only once the reset is complete, so waiting for the answer keeps the next
    // commands from arriving in the middle of it. The answer's text is not used.
    g_device->Query("*RST;*OPC?\n", answer);
    // Language and format are set after the reset, because *RST puts settings back to their
    // defaults and would undo them.
    g_device->SetLanguage(VXMDevice::kLanguageShort);
    g_device->Write("FRMT 1\n");
}

void JVCtrl::ShowManual()
{
    // The German catalogue may name a manual of its own.
    const wxString path = wxFileName("manual", _("juvano-manual.pdf")).GetFullPath();
    const int result = PDFReport::Show(path);
    // Must be tested before the general case: -1 is also below 0 and would otherwise get the
    // second message. A result of 0 or more says nothing.
    if (result == -1)
    {
        JVLog::Error(_("Cannot find a programm that is associated with PDF files."));
    }
    else if (result < 0)
    {
        JVLog::Error(_("Cannot open the programm, which is associated with PDF files."));
    }
}

} // namespace yrk
