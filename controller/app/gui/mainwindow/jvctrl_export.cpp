// Command 1017: the export dialog on the recording the main window has open, with the
// controller's settings and its message, file and form doors, so that tests answer them as
// they answer the rest of the program.
#include "controller/app/gui/mainwindow/jvctrl.h"

#include <wx/intl.h>

#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "controller/app/gui/dialogs/jvformdialog.h"
#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/recording/export/gui/jvexportdialog.h"
#include "src/config/jvlanguage.h"

namespace yrk
{

void JVCtrl::ExportRecording()
{
    if (!m_recording)
    {
        return;
    }
    JVExportDialogEnvironment env;
    env.language = static_cast<int>(JVSettings::ReadLong(key::Language, JVLANGUAGE_ENGLISH));
    env.numDigits = static_cast<int>(JVSettings::ReadLong(key::NumDigits, 6));
    env.readExportDir = [] { return JVSettings::ReadString(key::ExportDir); };
    env.writeExportDir = [](const wxString& dir) { JVSettings::Write(key::ExportDir, dir); };
    env.messageBox = [](const wxString& text, const wxString& caption, long style, wxWindow* parent)
    { return JVMessageBox(text, caption, style, parent); };
    env.chooseFile = [](const wxString& message, const wxString& dir, const wxString& file,
                        const wxString& wildcard, long style, wxWindow* parent,
                        const wxArrayString& accepted)
    { return JVFileSelector(message, dir, file, wildcard, style, parent, wxString(), accepted); };
    env.showModal = [](wxDialog& dialog) { return JVShowForm(dialog); };
    JVSetExportDialogEnvironment(env);

    // The dialog reads the recording through an exporter of its own; the main window's stays
    // open and untouched while it runs.
    JVExportDialog dialog(this, *m_recording, wxID_ANY, _("Export"), wxPoint(20, 20));
    JVShowForm(dialog);
    JVSetExportDialogEnvironment(JVExportDialogEnvironment());
}

} // namespace yrk
