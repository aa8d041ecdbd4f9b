// Tests drive the real program from outside: each line appended to the file named by
// JUVANO_TEST_CONTROL is carried out as the user's command of that name would be.
// JUVANO_TEST_VALUE_SELECTION=show shows the value selection even while message boxes are
// recorded, for tests that pick a value in it as the user does.
#include "controller/app/gui/jvctrl.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "controller/app/gui/jvmessagebox.h"
#include "controller/app/gui/jvscripteditorcommand.h"
#include "controller/app/gui/jvtestcontrol.h"
#include "src/jvcommon.h"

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
    else if (command == "scripteditor")
    {
        // Its own modal loop runs after this line's handling has ended.
        CallAfter([this] { JVRunScriptEditor(this, GetCatalogue()); });
    }
    else if (command == "configs" || command == "writeconfigs")
    {
        RunConfigTestCommand(command, argument);
    }
    else if (command == "link")
    {
        OnPluginLink(argument);
    }
    else if (command == "saveproject")
    {
        SaveProjectTo(argument);
    }
    else if (command == "openproject")
    {
        OpenProject(argument);
    }
    else if (command == "newproject")
    {
        NewProject();
    }
    else if (command == "searchresult")
    {
        // "<idn>|<port>|<baud>": one instrument the device search found on a serial port.
        const wxArrayString fields = SplitString(argument, "|");
        long baud = 0;
        if (fields.size() == 3 && fields[2].ToLong(&baud))
        {
            AddSearchResult(DeviceData(fields[0], fields[1], baud, INTERFACE_SERIAL));
        }
    }
    else if (command == "command")
    {
        // "<id>": a menu command as the user chooses it, through the enabling rule.
        long id = 0;
        if (argument.ToLong(&id))
        {
            wxCommandEvent menu(wxEVT_MENU, int(id));
            menu.SetEventObject(this);
            ProcessWindowEvent(menu);
        }
    }
    else
    {
        JVTestNote("unknown command " + command);
    }
}

void JVCtrl::RunConfigTestCommand(const wxString& command, const wxString& folder)
{
    // What saving a project does with the plug-ins: every plug-in is asked for its
    // configuration (code 14), and the answers (code 1) are kept numbered, so that a plug-in
    // started with "-c N" gets configuration N back.
    if (command == "configs")
    {
        RequestPluginConfigs();
        return;
    }
    // The kept configurations as files config_<number>.xml in the folder.
    int written = 0;
    for (const JVProjectPlugin& entry : m_project->GetPlugins())
    {
        const wxString path = wxString::Format("%s/config_%d.xml", folder, entry.number);
        if (FILE* f = std::fopen(path.utf8_str(), "wb"))
        {
            written += std::fwrite(entry.xml.data(), 1, entry.xml.size(), f) == entry.xml.size();
            std::fclose(f);
        }
    }
    JVTestNote(wxString::Format("configurations written %d", written));
}

bool JVTestShowsValueSelection()
{
    const char* show = std::getenv("JUVANO_TEST_VALUE_SELECTION");
    return show && std::string(show) == "show";
}

} // namespace yrk
