// A main window with plug-in records that have no connection: every packet it sends them is
// noted, and the test answers for them through ProcessPluginMessage.
#pragma once

#include <wx/window.h>

#include <functional>

#include "controller/app/gui/log/jvlogwnd.h"
#include "controller/app/gui/mainwindow/jvctrl.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "tests/controller/app/guisupport.h"

namespace guitest
{

using namespace yrk;

struct Sent
{
    int serial;
    uint32_t code;
    std::vector<uint8_t> data;
};

// A main window with plug-in records whose packets are noted.
class CtrlFixture : public ::testing::Test
{
public:
    // justMade runs as soon as the window exists, before any of its events are taken.
    void Make(int plugins, const std::function<void()>& justMade = {})
    {
        // A wait the test leaves open must not end in a modal watchdog question.
        JVSetChoiceRecorder([](const wxString&, const wxString&, const wxArrayString&)
                            { return -1; });
        bool failed = true;
        m_ctrl = new JVCtrl(failed);
        ASSERT_FALSE(failed);
        if (justMade)
            justMade();
        m_destroyed = false;
        m_ctrl->Bind(wxEVT_DESTROY,
                     [this](wxWindowDestroyEvent& e)
                     {
                         if (e.GetEventObject() == m_ctrl)
                         {
                             m_destroyed = true;
                         }
                         e.Skip();
                     });
        for (int i = 0; i < plugins; ++i)
        {
            m_ctrl->GetPlugins().push_back(std::make_unique<JVPluginRecord>(1001 + i));
        }
        m_ctrl->SetPacketSender(
            [this](JVPluginRecord& r, const JVProtocol_Data& p) {
                m_sent.push_back({r.GetSerial(), p.m_code, p.m_data});
            });
        m_ctrl->Show();
        Pump();
    }
    void TearDown() override
    {
        if (!m_destroyed && m_ctrl)
        {
            delete m_ctrl;
        }
        Pump();
        JVSetChoiceRecorder({});
    }
    std::vector<uint32_t> Codes() const
    {
        std::vector<uint32_t> codes;
        for (const Sent& s : m_sent)
        {
            codes.push_back(s.code);
        }
        return codes;
    }

    JVPluginRecord& Plugin(size_t i) { return *m_ctrl->GetPlugins().at(i); }
    // The plug-in with that serial sends a packet; nothing when it is gone.
    void Answer(int serial, uint32_t code, const std::vector<uint8_t>& data = {})
    {
        for (auto& plugin : m_ctrl->GetPlugins())
        {
            if (plugin->GetSerial() == serial)
            {
                m_ctrl->ProcessPluginMessage(*plugin, JVProtocol_Data(code, data));
                return;
            }
        }
    }
    // The codes sent to one plug-in, in order.
    std::vector<uint32_t> CodesTo(int serial) const
    {
        std::vector<uint32_t> codes;
        for (const Sent& s : m_sent)
        {
            if (s.serial == serial)
            {
                codes.push_back(s.code);
            }
        }
        return codes;
    }
    std::vector<int> Serials() const
    {
        std::vector<int> serials;
        for (const auto& plugin : m_ctrl->GetPlugins())
        {
            serials.push_back(plugin->GetSerial());
        }
        return serials;
    }

    // How many lines of the log window begin with the text.
    int LoggedCount(const wxString& start) const
    {
        int count = 0;
        for (const auto& entry : m_ctrl->GetLogWindow()->GetEntries())
        {
            count += entry.text.StartsWith(start) ? 1 : 0;
        }
        return count;
    }
    bool Logged(const wxString& start) const { return LoggedCount(start) > 0; }
    // The log window's lines, for a failure message.
    std::string LogText() const
    {
        std::string all;
        for (const auto& entry : m_ctrl->GetLogWindow()->GetEntries())
            all += entry.text.utf8_string() + "\n";
        return all;
    }

    JVCtrl* m_ctrl = nullptr;
    bool m_destroyed = false;
    std::vector<Sent> m_sent;
};

} // namespace guitest
