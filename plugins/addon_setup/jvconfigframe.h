// The configuration plug-in's window: the instrument's four menu pages in a notebook over the
// plug-in's proxy, kept current by VXMMenuBook, with a status line of hints; or the notice of
// an instrument without menu descriptions. It builds once this plug-in holds exclusive access,
// makes the pages again at a further grant, and ends the plug-in when the access ends.
#pragma once

#include <deque>
#include <memory>

#include "controller/menus/gui/controls/wxactionevent.h"
#include "controller/menus/gui/pages/vxmmenubook.h"
#include "plugins/addon_setup/core/jvconfigsession.h"
#include "plugins/shared/testdoor/jvplugtestdoor.h"
#include "src/gui/jvpluginframe.h"

class wxStaticText;

namespace yrk
{

class VXMRemoteEvent;
class wxIOProxy;

class JVConfigFrame : public JVPluginFrame, public JVPluginTestTarget
{
public:
    static constexpr long kTimeoutMs = 10000;

    explicit JVConfigFrame(JVPlugApp& app);
    ~JVConfigFrame() override;

    void OnModeChanged(JVEvent& event) override;
    void LoadSettings(tinyxml2::XMLElement*) override {}
    void SaveSettings(tinyxml2::XMLElement*) override {}

    bool TestSupport() { return m_book.TestSupport(); }
    bool Poll() { return m_book.Poll(); }
    void RebuildPages() { m_book.RebuildPages(); }
    void OnAction(wxActionEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnValueModified(VXMRemoteEvent& event);
    void OnValueCommitted(VXMRemoteEvent& event);
    void OnMenu(wxCommandEvent& event);

    VXMMenuBook& GetBook() { return m_book; }
    wxStaticText* GetStatusText() const { return m_status; }

    // The test door's view (jvconfigframe_state.cpp).
    wxFrame* GetTestFrame() override { return this; }
    wxWindow* GetTestWindow() override;
    wxString GetTestState() override;
    bool RunTestLine(const wxArrayString& words) override;

private:
    // Mode switches are acted on from the event loop, one step at a time, never inside an
    // exchange with the instrument (whose waits hand queued packets on).
    void ScheduleStep();
    void TakeStep();
    void StartConfiguration(bool again);
    void WriteStraight(const char* line);
    void ShowNotice();
    void RemoveNotice();
    void ConnectStatusHandlers(bool connect);
    void StopPolling();
    void End();
    // The end of an exchange: actions that came meanwhile, then a step that waited.
    void EndBusy();

    wxIOProxy* m_io;
    VXMMenuBook m_book;
    wxStaticText* m_status = nullptr;
    wxSizer* m_notice = nullptr;
    JVConfigSession m_session;
    bool m_busy = false;
    bool m_stepScheduled = false;
    bool m_stepAgain = false;
    bool m_statusConnected = false;
    bool m_reconnectAfterRebuild = false;
    // For the test door: how often the pages were made and how often a part was rebuilt.
    int m_starts = 0;
    int m_rebuilds = 0;
    std::deque<std::unique_ptr<wxActionEvent>> m_deferredActions;
    std::unique_ptr<JVPluginTestDoor> m_door;
};

} // namespace yrk
