// The configuration tool's action controller with a window that takes the tool's events as the
// main window does, and the tool's own connection to a simulated instrument of its own: file
// dialogs answered from a list, message boxes recorded (guisupport.h).
#pragma once

#include "controller/app/gui/commands/configtoolactions.h"
#include "controller/app/gui/dialogs/jvfiledialog.h"
#include "tests/controller/app/guisupport.h"
#include "tests/support/vxmsimprocess.h"

#include <wx/frame.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Texts in failure messages as texts, not as lists of characters.
inline void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_str() << '"';
}

namespace guitest
{

using namespace yrk;

struct Dialog
{
    wxString message, defaultFile, wildcard;
    long style;
};

// The window the tool reports to: it logs the messages and hands the workers' ends back.
class ToolWindow : public wxFrame
{
public:
    explicit ToolWindow(ConfigToolActions& actions) : wxFrame(nullptr, wxID_ANY, "tool")
    {
        Bind(YRKEVT_MESSAGE,
             [this](YRKEvent& e) { messages.emplace_back(e.GetValue(), e.GetText()); });
        Bind(YRKEVT_STATUS, [this](YRKEvent& e) { progress.push_back(e.GetValue()); });
        Bind(YRKEVT_THREAD_EXIT,
             [this, &actions](YRKEvent& e)
             {
                 exits.emplace_back(e.GetValue(), e.GetText());
                 actions.OnActionFinished(e);
             });
        actions.SetHandler(this);
    }
    std::vector<std::pair<int, wxString>> messages;
    std::vector<std::pair<int, wxString>> exits;
    std::vector<int> progress;
};

// The tool with its own connection to a simulated instrument and a window for its events.
class ToolGui
{
public:
    explicit ToolGui(const std::string& model, std::vector<std::string> args = {},
                     const std::string& serial = "4711")
        : m_sim(yrk::test::SimOptions{model, WithSerial(std::move(args), serial)}),
          m_actions(m_tool), m_window(new ToolWindow(m_actions))
    {
        VXMConfigDevice& device = m_tool.GetDevice();
        device.SetDeviceData(DeviceData(wxString::Format("YRK,%s,%s,1.180", model, serial),
                                        m_sim.Link(), 115200, INTERFACE_SERIAL));
        if (device.Connect() != 0)
            throw std::runtime_error("cannot connect to the simulator");
        device.Send("*CLS;FRMT 0");
        device.ClearStatus();
        guitest::RecordedBoxes() = {};
        JVSetFileDialogRecorder(
            [this](const wxString& message, const wxString&, const wxString& defaultFile,
                   const wxString& wildcard, long style)
            {
                dialogs.push_back({message, defaultFile, wildcard, style});
                if (answers.empty())
                    return wxString();
                const wxString next = answers.front();
                answers.erase(answers.begin());
                return next;
            });
    }
    ~ToolGui()
    {
        JVSetFileDialogRecorder({});
        m_tool.DeleteActionThread();
        m_window->Destroy();
        guitest::Pump();
    }

    ConfigTool& Tool() { return m_tool; }
    ConfigToolActions& Actions() { return m_actions; }
    ToolWindow& Window() { return *m_window; }
    yrk::test::SimProcess& Sim() { return m_sim; }

    bool WaitIdle(int seconds = 60)
    {
        return PumpUntil([this] { return m_tool.IsIdle() && m_tool.GetCurrentAction() == 0; },
                         seconds);
    }
    bool Logged(int level, const wxString& text) const
    {
        for (const auto& [l, t] : m_window->messages)
            if (l == level && t == text)
                return true;
        return false;
    }

    std::vector<Dialog> dialogs;
    std::vector<wxString> answers; // the paths the next file dialogs give

private:
    static std::vector<std::string> WithSerial(std::vector<std::string> args,
                                               const std::string& serial)
    {
        args.insert(args.end(), {"--serial", serial});
        return args;
    }

    yrk::test::SimProcess m_sim;
    ConfigTool m_tool;
    ConfigToolActions m_actions;
    ToolWindow* m_window;
};

} // namespace guitest
