// The main window base of the plug-ins that show values (time plot, harmonics bars, table,
// numeric display): "Request value" and "Remove value" open the controller's value selection,
// and a refresh timer calls RefreshValues at an adaptive rate while the plug-in is started.
#pragma once

#include <wx/artprov.h>

#include <memory>

#include "plugins/shared/rows/jvrefreshinterval.h"
#include "plugins/shared/rows/jvrefreshtimer.h"
#include "plugins/shared/testdoor/jvplugtestdoor.h"
#include "src/gui/jvpluginframe.h"

namespace yrk
{

class JVSharedPluginFrame : public JVPluginFrame, public JVPluginTestTarget
{
public:
    static constexpr int ID_REQUEST_VALUE = 6001;
    static constexpr int ID_REMOVE_VALUE = 6002;

    JVSharedPluginFrame(JVPlugApp& app, const wxString& title, const wxSize& size);
    ~JVSharedPluginFrame() override;

    // Hooks of the framework's frame.
    void OnModeChanged(JVEvent& event) override;
    // Registration enables and shows the frame, titled with the controller's serial number.
    void UpdateTitle(JVEvent& event) override;
    wxMenuBar* CreateMenuBar() override;
    wxToolBar* CreateToolBar() override;

    // The program frames' hooks.
    virtual void OnStartStop(JVEvent& event);
    virtual void OnValuesAdded(JVRqListChangeEvent& event);
    virtual void OnValuesRemoved(JVRqListChangeEvent& event);
    // Redraws the views from the data source; empty here.
    virtual void RefreshValues() {}

    // Puts "Request value", "Remove value" and a separator at the top of the "File" menu; a bar
    // without one stays as it is.
    static void AddValueCommands(wxMenuBar* bar);

    // A program frame's menu handler calls it first: "Exit", "Request value", "Remove value".
    void OnMenu(wxCommandEvent& event);

    // The test door's view of the frame; programs name their own window and state.
    wxFrame* GetTestFrame() override { return this; }
    wxWindow* GetTestWindow() override { return this; }
    wxString GetTestState() override;
    // The door's "config" and "saveconfig" lines (jvsharedframeconfigdoor.cpp).
    bool LoadTestConfig(const wxString& path) override;
    bool SaveTestConfig(const wxString& path) override;

    int GetInterval() const { return m_interval; }
    int64_t GetRowCounter() const { return m_rowCounter; }
    void ResetRowCounter() { m_rowCounter = 0; }
    bool IsRefreshing() const { return m_refreshing; }
    const JVRefreshTimer& GetRefreshTimer() const { return m_refreshTimer; }
    const wxString& GetFrameName() const { return m_frameName; }

protected:
    // A picture of the plug-ins' tool bar folder; the theme's symbol when it is missing.
    wxBitmap ToolPicture(const char* name, const wxArtID& fallback) const;
    void OnTimer();

private:
    void OnStartStopEvent(JVEvent& event);
    void OnValuesAddedEvent(JVRqListChangeEvent& event);
    void OnValuesRemovedEvent(JVRqListChangeEvent& event);
    void OnRefreshTimer(wxTimerEvent& event);
    void StartRefresh(int intervalMs);
    int64_t CountRows() const;

    int m_interval = 30;
    JVRefreshRule m_rule;
    JVRefreshTimer m_refreshTimer;
    int64_t m_rowCounter = 0;
    wxString m_frameName;
    // Between start and stop: a tick that arrives after the stop is dropped.
    bool m_refreshing = false;
    std::unique_ptr<JVPluginTestDoor> m_testDoor;
};

} // namespace yrk
