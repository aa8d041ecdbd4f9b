// The start page's device panel: the device view (the instrument's picture, identity and
// connection, the recording, the links) above the list of the instruments a device search
// found. It owns the search; the search's events come here first and go on to the client area.
#pragma once

#include <wx/panel.h>

#include <memory>
#include <vector>

#include "controller/device/link/devicedata.h"

namespace yrk
{

class DeviceSearch;
class VXMHtmlWindow;
class VXMListBox;
class YRKEvent;

class DevicePanel : public wxPanel
{
public:
    // A valid instrument is looked for on its own port at once, and when it is not there (a
    // link gone, the instrument on another port) on every interface a search for devices looks
    // on; the first one found is connected without the user's help.
    DevicePanel(const DeviceData& device, const wxString& archive, wxWindow* parent,
                wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = "devicepanel");
    ~DevicePanel() override;

    // A search over every interface; the old results go first.
    void StartSearch();
    // Searches that instrument's port alone and waits for the search's end; the result of the
    // wait (0, or negative when no search ran or it was stopped). The old results go first, so
    // that the instrument connected afterwards is one found on that port.
    int SearchForDevice(const DeviceData& device);
    void ShowSearchResults(bool show);
    // Another way to the instrument takes over (a project names its own): a search on its way
    // is stopped, and what it found is listed but not connected.
    void GiveUpSearch();
    void SetDevice(const DeviceData& device, bool connected);
    void SetDisconnected();
    void SetSearchEnabled(bool enabled);
    void SetLinksEnabled(bool enabled);
    // Configuration mode: the links and, unless a search is on its way, the search links.
    void SetConfigurationState();
    bool GetLinksEnabled() const;
    void SetRecordingInfo(const wxString& path, int state);
    // What the device view says of the recording (VXM_RECORDING_NONE to ..._VIEWING).
    int GetRecordingState() const;
    void SetRestricted(bool restricted);
    std::vector<DeviceData> GetFoundDevices() const;
    // Whether a thread's exit is the end of the panel's own search that came without a count (it
    // had no interface to search, or failed): its text is then all the user hears of it, and the
    // search is over. False for a probe's exit, the end after the count and a stopped search's.
    bool EndsSearchWithoutCount(const YRKEvent& exit);

    VXMHtmlWindow* GetView() const { return m_view; }
    VXMListBox* GetResultList() const { return m_results; }
    DeviceSearch& GetSearch() { return *m_search; }
    const DeviceData& GetDevice() const { return m_device; }
    bool IsSearchShown() const;

private:
    // Stops a search that runs and collects one that ended but was not collected (a search
    // object refuses to start again before that).
    void FinishOldSearch();
    void ClearResults();
    // The view as high as its page.
    void FitView();
    void OnDeviceFound(YRKEvent& event);
    void PassOn(YRKEvent& event);
    void OnSearchFinished(YRKEvent& event);
    void OnResultSelected(wxCommandEvent& event);
    void OnLink(wxCommandEvent& event);
    void PostUp(wxEventType type);
    void SelectDevice(const DeviceData& device);
    // Starts a search of every interface (the machine's and the store's "/device/ports"); true
    // when it runs.
    bool StartSearchEverywhere();

    std::unique_ptr<DeviceSearch> m_search;
    wxString m_archive;
    DeviceData m_device;
    VXMHtmlWindow* m_view = nullptr;
    VXMListBox* m_results = nullptr;
    // A search was started whose end has not been seen; its end is not to connect anything.
    bool m_searchUnfinished = false;
    bool m_ignoreFinish = false;
    // The start-up search on the last instrument's port runs: when it finds nothing, the search
    // goes on everywhere.
    bool m_lookEverywhereNext = false;
};

} // namespace yrk
