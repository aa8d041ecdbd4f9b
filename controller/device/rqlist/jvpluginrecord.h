// The controller's record of one connected plug-in: who it is, what it owes,
// and which ranges of the request list it receives.
#pragma once

#include "controller/device/rqlist/jvrqentry.h"

#include <wx/string.h>

#include <memory>
#include <vector>

namespace yrk
{

class JVSocket;
class JVThread;

class JVPluginRecord
{
public:
    // Serials start at 1001 and are never reused during a run.
    explicit JVPluginRecord(int serial);
    // Wakes and ends the reader thread before its socket goes.
    ~JVPluginRecord();
    // The request list's entries and users point at the record.
    JVPluginRecord(const JVPluginRecord&) = delete;
    JVPluginRecord& operator=(const JVPluginRecord&) = delete;

    int GetSerial() const { return m_serial; }
    // At first the serial as decimal text.
    const wxString& GetName() const { return m_name; }
    // The announced name followed by " (ID: ", the previous name and ")", so
    // it equals the plug-in window's title.
    void SetName(const wxString& name);

    // 0 means no limit.
    int GetMaxRequests() const { return m_maxRequests; }
    void SetMaxRequests(int count) { m_maxRequests = count; }

    // Maintained by the request list only.
    const std::vector<JVRqRange>& GetRanges() const { return m_ranges; }
    // One request per range, in range order.
    std::vector<JVRq> GetRequests() const;

    bool IsStopAcknowledged() const { return m_stopAcknowledged; }
    void SetStopAcknowledged(bool done) { m_stopAcknowledged = done; }
    bool IsCloseAcknowledged() const { return m_closeAcknowledged; }
    void SetCloseAcknowledged(bool done) { m_closeAcknowledged = done; }
    bool IsConfigAcknowledged() const { return m_configAcknowledged; }
    void SetConfigAcknowledged(bool done) { m_configAcknowledged = done; }
    bool IsRemovePending() const { return m_removePending; }
    void SetRemovePending(bool pending) { m_removePending = pending; }

    // Reported to the plug-in when it asks for its status.
    int GetLastResult() const { return m_lastResult; }
    void SetLastResult(int result) { m_lastResult = result; }
    // The last refusal of the request list (7: the value is already received).
    int GetLastRefusal() const { return m_lastRefusal; }
    void SetLastRefusal(int code) { m_lastRefusal = code; }

    // The accepted connection, owned; null for a record without a connection.
    JVSocket* GetSocket() const { return m_socket.get(); }
    void SetSocket(std::unique_ptr<JVSocket> socket);
    // The thread that reads the socket, owned; started by whoever sets it.
    void SetThread(std::unique_ptr<JVThread> thread);
    JVThread* GetThread() const { return m_thread.get(); }
    // Disconnects the socket (the reader wakes), then stops, waits for and deletes the thread.
    void StopThread();

    // True once the connection introduced itself with its hello: from then on it counts among
    // the plug-ins served, before that among the connections waiting to be known.
    bool IsIntroduced() const { return m_introduced; }
    void SetIntroduced(bool introduced) { m_introduced = introduced; }
    // True when the connection's other end is a process the controller started itself; that
    // process's number (0 for any other client).
    bool IsLaunched() const { return m_launchedPid > 0; }
    int GetLaunchedPid() const { return m_launchedPid; }
    void SetLaunchedPid(int pid) { m_launchedPid = pid; }

private:
    friend class JVRqListManager;

    int m_serial;
    wxString m_name;
    int m_maxRequests = 0;
    std::vector<JVRqRange> m_ranges;
    // Nothing is owed at first: each flag is false only while an answer to a
    // STOP, CLOSE or configuration request is outstanding.
    bool m_stopAcknowledged = true;
    bool m_closeAcknowledged = true;
    bool m_configAcknowledged = true;
    bool m_removePending = false;
    bool m_introduced = false;
    int m_launchedPid = 0;
    int m_lastResult = 0;
    int m_lastRefusal = 0;
    std::unique_ptr<JVSocket> m_socket;
    std::unique_ptr<JVThread> m_thread;
};

} // namespace yrk
