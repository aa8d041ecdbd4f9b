// Tests drive the real program from outside: each line appended to the file named by
// JUVANO_TEST_CONTROL is carried out as the user's command of that name would be.
#include "controller/app/gui/jvctrl.h"

#include <cstdlib>

#include "controller/app/gui/jvmessagebox.h"
#include "controller/app/gui/jvtestcontrol.h"

namespace yrk
{

void JVCtrl::OpenTestControl()
{
    if (const char* path = std::getenv("JUVANO_TEST_CONTROL"); path && *path)
    {
        m_testControl = std::make_unique<JVTestControl>(
            wxString::FromUTF8(path), [this](const wxString& line) { RunTestCommand(line); });
    }
}

void JVCtrl::RunTestCommand(const wxString& line)
{
    const wxString command = line.BeforeFirst(' ');
    const wxString argument = line.AfterFirst(' ');
    JVTestNote("command " + line);
    if (command == "start")
    {
        OnStartAll();
    }
    else if (command == "pause")
    {
        OnPauseAll();
    }
    else if (command == "closeall")
    {
        OnCloseAll();
    }
    else if (command == "quit")
    {
        Close();
    }
    else if (command == "record")
    {
        StartContinuousRecording(argument);
    }
    else if (command == "stoprecord")
    {
        StopRecording();
    }
    else if (command == "view")
    {
        OpenRecording(argument);
    }
    else if (command == "leaveview")
    {
        StopPlugins();
    }
    else if (command == "collectconfigs")
    {
        // What saving a project asks of every plug-in: its configuration (code 14).
        RequestPluginConfigs();
    }
    else
    {
        JVTestNote("unknown command " + command);
    }
}

} // namespace yrk
