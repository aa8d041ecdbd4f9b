#include "controller/app/gui/jvapp.h"

#include <wx/evtloopsrc.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/fs_zip.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sysopt.h>
#include <wx/translation.h>

#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "controller/app/core/startup/jvquitsignals.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/commands/jvremotedialogcommand.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/log/jvpictures.h"
#include "controller/app/gui/mainwindow/jvctrl.h"
#include "controller/app/gui/startpage/jvclientarea.h"
#include "controller/device/link/session/vxmsession.h"
#include "controller/devicegui/pages/vxminfo.h"
#include "controller/recording/programming/recordprogrammingdialog.h"
#include "src/config/jvlanguage.h"
#include "src/gui/jvmodalloops.h"

namespace yrk
{

int JVApp::s_earlyExit = -1;

JVApp::~JVApp() = default;

void JVApp::RunAsJob(const std::function<void()>& run)
{
    // The outermost job of its loop tells the user once when the instrument went silent in it.
    VXMSession job(wxEventLoopBase::GetActive());
    run();
    if (job.IsOpener() && VXMSession::IsSilentUntold())
    {
        JVCtrl::TellInstrumentSilent(wxString());
    }
}

void JVApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const
{
    RunAsJob([&] { wxApp::CallEventHandler(handler, functor, event); });
}

void JVApp::ProcessPendingEvents()
{
    RunAsJob([this] { wxApp::ProcessPendingEvents(); });
}

void JVApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    wxApp::OnEventLoopEnter(loop);
    if (VXMSession::IsSilentUntold())
    {
        JVCtrl::TellInstrumentSilent(wxString());
    }
}

namespace
{
class QuitSignalHandler : public wxEventLoopSourceHandler
{
public:
    explicit QuitSignalHandler(JVApp& app) : m_app(app) {}
    void OnReadWaiting() override { m_app.OnQuitSignals(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

private:
    JVApp& m_app;
};
} // namespace

bool JVApp::OnInit()
{
    // From the start on, a signal to end waits for the main window instead of killing the
    // process (the shared memory it is about to make would stay behind).
    JVQuitSignals::Install();
    JVModalLoops::Install();
    // Watched from now on: a box of the start-up (the components not found, no plug-ins in the
    // folder) runs an event loop, in which a quit signal ends it instead of waiting for OK.
    WatchQuitSignals();
    // A file-size limit of the system makes the write fail, which an export or a
    // recording reports, instead of killing the program in the middle of a file.
    std::signal(SIGXFSZ, SIG_IGN);
    JVInstallTestRecorderFromEnvironment();
    JVInstallLibraryLogForwarding();

    // 1. File systems, image handlers, pictures.
    wxFileSystem::AddHandler(new wxZipFSHandler);
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPCXHandler);
    AddBuiltInPictures();

    // 2. and 3. The store and the working directory.
    JVSettings::Open();
    if (!LocateComponents())
    {
        JVSettings::Close();
        s_earlyExit = 1;
        return false;
    }
    // A quit signal that ended a box of the locating: start-up ends before anything is made.
    if (JVModalLoops::IsQuitting())
    {
        JVSettings::Close();
        s_earlyExit = 0;
        return false;
    }

    // 4. to 7.
    const JVCommandLine line = JVCommandLine::Parse(argc, argv);
    if (line.version)
    {
        // The version is not printed; the switch only ends start-up.
        DeleteStoreAndLocale();
        s_earlyExit = 0;
        return false;
    }
    StoreLanguage(line);

    // 8. to 10.
    InitLocale();
    std::setlocale(LC_NUMERIC, "C");
    wxSystemOptions::SetOption("msw.remap", 0);

    // 11. to 13.
    m_startupFailed = false;
    m_inputIsRecording = line.inputIsRecording;
    m_inputIsProject = line.inputIsProject;
    JVClientArea::SetStartupInput(m_inputIsRecording, m_inputIsProject);
    m_main = new JVCtrl(m_startupFailed);
    if (m_startupFailed)
    {
        m_main->Destroy();
        m_main = nullptr;
        DeleteStoreAndLocale();
        s_earlyExit = 1;
        return false;
    }

    m_main->SetRemoteDialogRunner(JVRunRemoteDialog);
    m_main->SetDeviceInfoRunner(
        [](wxWindow* parent, const DeviceData& identity, const wxString& resource,
           const wxString& title, const wxString& windowName, const wxSize& size)
        {
            if (JVDialogsRecorded())
                return;
            VXMInfoDialog dialog(identity, resource, parent, wxID_ANY, title, wxDefaultPosition,
                                 size, wxDEFAULT_DIALOG_STYLE, windowName);
            dialog.ShowModal();
        });

    // The record-programming dialog the main window made shows before an event-driven
    // recording; only OK lets the recording go on.
    m_main->SetTriggerProgrammer(
        [this](wxWindow*, RecordingTriggerList& triggers)
        {
            RecordProgrammingDialog* dialog = m_main ? m_main->GetProgrammingDialog() : nullptr;
            if (!dialog || &triggers != &m_main->GetTriggerList())
                return false;
            return dialog->ShowModal() == wxID_OK;
        });

    // 15. waits until the window is on the screen: a project's position given before the window
    // manager placed the window would give way to the manager's own choice.
    if (m_inputIsRecording || m_inputIsProject)
    {
        m_main->Bind(wxEVT_SHOW,
                     [this, input = line.inputFile](wxShowEvent& event)
                     {
                         event.Skip();
                         if (!event.IsShown() || m_inputOpened)
                             return;
                         m_inputOpened = true;
                         // After the window manager's own placement.
                         CallAfter([this, input] { OpenInputFile(input); });
                     });
    }

    // 14.
    m_main->Show();
    SetTopWindow(m_main);
    // A quit signal that came while the window was being made (a box of the plug-in scan was
    // open) reaches it now, from the main loop; nothing more is started.
    for (int signal : m_signalsBeforeWindow)
    {
        CallAfter(
            [this, signal]
            {
                if (m_main)
                {
                    m_main->QuitOnSignal(signal);
                }
            });
    }
    m_signalsBeforeWindow.clear();
    const bool quitting = JVModalLoops::IsQuitting();

    JVTestNote(
        wxString::Format("started language=%ld catalogue=%d restricted=%d mode=%d status=%s",
                         JVSettings::ReadLong(key::Language, -1), IsCatalogueLoaded() ? 1 : 0,
                         m_main->GetState().IsRestricted() ? 1 : 0, m_main->GetState().GetMode(),
                         JVCtrlState::ModeText(m_main->GetState().GetMode())));
    if (quitting)
    {
        return true;
    }
    if (const char* quit = std::getenv("JUVANO_TEST_QUIT"); quit && *quit == '1')
    {
        // Tests of the start-up let the program end by itself once it runs.
        CallAfter(
            [this]
            {
                if (m_main)
                {
                    m_main->Close();
                }
            });
    }
    return true;
}

void JVApp::OpenInputFile(const wxString& path)
{
    // A recording named on the command line is opened for viewing, a project as a project.
    if (!m_main)
    {
        return;
    }
    if (m_inputIsRecording)
    {
        m_main->OpenRecording(path);
    }
    else if (m_inputIsProject)
    {
        m_main->SetInputIsProject(true);
        m_main->OpenProject(path);
    }
}

void JVApp::WatchQuitSignals()
{
    const int fd = JVQuitSignals::GetReadFd();
    if (fd < 0)
    {
        return;
    }
    static QuitSignalHandler handler(*this);
    m_signalSource.reset(wxEventLoopBase::AddSourceForFD(fd, &handler, wxEVENT_SOURCE_INPUT));
    // Signals that came before are in the pipe already: the source reports them as soon as an
    // event loop runs.
}

void JVApp::OnQuitSignals()
{
    // The quit runs from the main loop: a box or dialog open now is answered as cancelled, and
    // the code that showed it ends, before the window goes.
    for (int signal : JVQuitSignals::Take())
    {
        JVModalLoops::QuitWhenNoneOpen(
            [this, signal]
            {
                if (m_main)
                {
                    m_main->QuitOnSignal(signal);
                }
                else
                {
                    // The window is still being made (the box that was open is its plug-in
                    // scan's): it gets the signal once it exists.
                    m_signalsBeforeWindow.push_back(signal);
                }
            });
    }
}

bool JVApp::LocateComponents()
{
    const wxString dir = JVSettings::ReadString(key::AppDir);
    if (!dir.empty())
    {
        if (!wxSetWorkingDirectory(dir))
        {
            JVMessageBox(_("Error setting directory!: ") + dir, _("Message"), wxOK);
        }
        return true;
    }
    if (wxFileName::FileExists("dist/vxmcommands.db"))
    {
        JVSettings::Write(key::AppDir, wxGetCwd());
        return true;
    }
    JVMessageBox("Error locating application components.\nPlease reinstall Juvano for this user.",
                 "Message", wxOK);
    return false;
}

void JVApp::StoreLanguage(const JVCommandLine& line)
{
    if (line.hasLanguage)
    {
        // A value that names no language leaves the stored one.
        if (const JVLanguageEntry* entry = JVLanguage::Lookup(line.language))
        {
            JVSettings::Write(key::Language, static_cast<long>(entry->number));
        }
        return;
    }
    const int system = wxLocale::GetSystemLanguage();
    wxString name;
    if (system != wxLANGUAGE_UNKNOWN && system != wxLANGUAGE_DEFAULT)
    {
        name = wxLocale::GetLanguageCanonicalName(system);
    }
    JVSettings::Write(key::Language, static_cast<long>(JVLanguage::FromSystemName(name)));
}

void JVApp::InitLocale()
{
    if (!JVSettings::Exists(key::Language))
    {
        JVSettings::Write(key::Language, static_cast<long>(JVLANGUAGE_ENGLISH));
    }
    const int number = static_cast<int>(JVSettings::ReadLong(key::Language, JVLANGUAGE_ENGLISH));
    int language = JVLanguage::ToLibrary(number);
    if (language < 0)
    {
        language = wxLANGUAGE_ENGLISH;
    }
    delete m_locale;
    m_locale = new wxLocale;
    {
        // A system without that locale installed still gets the translations.
        wxLogNull quiet;
        m_locale->Init(language, wxLOCALE_LOAD_DEFAULT);
    }
    if (JVLanguage::IsGerman(number))
    {
        wxLocale::AddCatalogLookupPathPrefix(".");
        wxLogNull quiet;
        m_locale->AddCatalog("juvano_de");
    }
}

bool JVApp::IsCatalogueLoaded() const
{
    return m_locale && m_locale->IsLoaded("juvano_de");
}

wxString JVApp::GetLanguageCode() const
{
    return JVSettings::LanguageCode();
}

wxString JVApp::GetAppDirPath(const wxString& relative) const
{
    const wxString dir = JVSettings::ReadString(key::AppDir);
    if (relative.StartsWith("/") || relative.StartsWith("\\"))
    {
        return dir + relative;
    }
    return dir + "/" + relative;
}

wxString JVApp::GetAppDir()
{
    char buffer[2048];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
    {
        return wxString();
    }
    buffer[n] = '\0';
    const wxFileName path(wxString::FromUTF8(buffer));
    return path.IsAbsolute() ? path.GetPath() : wxString();
}

void JVApp::DeleteStoreAndLocale()
{
    JVSettings::Close();
    delete m_locale;
    m_locale = nullptr;
}

int JVApp::OnExit()
{
    m_signalSource.reset();
    JVTestNote("exit");
    delete m_locale;
    m_locale = nullptr;
    JVSettings::Close();
    return 0;
}

} // namespace yrk
