// The dialogs the commands open: options, about, and the recordings' file choice.
#include "controller/app/gui/jvctrl.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "controller/app/gui/jvclientarea.h"
#include "controller/app/gui/jvfiledialog.h"
#include "controller/app/gui/jvmessagebox.h"
#include "controller/device/valuerecorddecoder.h"

namespace yrk
{

void JVCtrl::ShowOptionsDialog()
{
    JVTestNote("options dialog");
}

void JVCtrl::ShowAboutDialog()
{
    JVTestNote("about dialog");
}

void JVCtrl::CreateClientArea()
{
    m_clientArea = new JVClientArea(this);
}

void JVCtrl::RecordCommand(JVRecordKind kind)
{
    StartRecording(kind);
}

} // namespace yrk
