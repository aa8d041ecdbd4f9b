// The controller's application object: prepares the process before any window exists (file
// systems, pictures, configuration store, working directory, command line, language, number
// locale), creates and shows the main window, and at exit deletes the locale and the store.
#pragma once

#include <wx/app.h>
#include <wx/evtloopsrc.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <vector>

#include "controller/app/core/startup/jvcommandline.h"

class wxLocale;

namespace yrk
{

class JVCtrl;

class JVApp : public wxApp
{
public:
    ~JVApp() override;
    bool OnInit() override;
    int OnExit() override;

    // Reads "/misc/language" (56 when missing, written back) and loads the German catalogue
    // "juvano_de" for the German numbers.
    void InitLocale();
    // "de" for the German numbers, else "en".
    wxString GetLanguageCode() const;
    // "/paths/appdir" joined with a relative path.
    wxString GetAppDirPath(const wxString& relative) const;
    // The folder of the running program (from /proc/self/exe), independent of "/paths/appdir".
    static wxString GetAppDir();

    bool IsCatalogueLoaded() const;
    JVCtrl* GetMainWindow() const { return m_main; }
    // The quit signals that arrived (JVQuitSignals) go to the main window while it lives; before
    // it exists they end the start-up's boxes, and the start-up itself.
    void OnQuitSignals();

    // Every event handler, and every batch of queued events (CallAfter's among them), runs as
    // one job with the instrument (VXMSession): one that finds the instrument silent holds the
    // window for one time-out, and the user is told once.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor,
                          wxEvent& event) const override;
    void ProcessPendingEvents() override;
    // Runs one piece of the GUI thread's work as one job with the instrument, as every handler
    // runs (the test door's lines too).
    static void RunAsJob(const std::function<void()>& run);
    // A window that opens its own loop (the script editor, a dialog) after the handler opening
    // it found the instrument silent: the user is told now, not once that window has closed.
    void OnEventLoopEnter(wxEventLoopBase* loop) override;

    // The process's exit code when start-up ended early with one of its own; -1 otherwise.
    static int GetEarlyExitCode() { return s_earlyExit; }

private:
    bool LocateComponents();
    void StoreLanguage(const JVCommandLine& line);
    void DeleteStoreAndLocale();
    // The input file of the command line, opened once the main window is on the screen.
    void OpenInputFile(const wxString& path);

    wxLocale* m_locale = nullptr;
    bool m_inputIsRecording = false;
    bool m_inputIsProject = false;
    bool m_startupFailed = false;
    bool m_inputOpened = false;
    void WatchQuitSignals();

    wxWeakRef<JVCtrl> m_main;
    std::unique_ptr<wxEventLoopSource> m_signalSource;
    // Quit signals whose quit ran while the main window was still being made.
    std::vector<int> m_signalsBeforeWindow;
    static int s_earlyExit;
};

wxDECLARE_APP(JVApp);

} // namespace yrk
