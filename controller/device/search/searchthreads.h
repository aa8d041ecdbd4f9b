// The device search's workers: the search thread over all interfaces and one probe thread per
// interface. Each reports through the search's shared sender and ends through Exit.
#pragma once

#include "controller/device/link/devicedata.h"
#include "controller/device/search/devicesearch.h"
#include "controller/device/tools/yrkthread.h"

#include <memory>
#include <vector>

namespace yrk
{

class wxIOBase;

// Exit codes of a probe: 0 found or complete, -1 interface not available or invalid type, -2
// illegal parameter, -3 baud rate not settable, -4 communication failed, -10 found but not
// matching, -12 aborted.
enum ProbeExit
{
    PROBE_OK = 0,
    PROBE_NOT_AVAILABLE = -1,
    PROBE_ILLEGAL_PARAMETER = -2,
    PROBE_BAUD_RATE = -3,
    PROBE_COMMUNICATION = -4,
    PROBE_NOT_MATCHING = -10,
    PROBE_ABORTED = -12,
};

// One interface: a serial port (type 0) at each baud rate until an instrument answers, or a
// GPIB board (type 2) at each listening address.
class QueryInterfaceThread : public Thread
{
public:
    QueryInterfaceThread(const SearchParameters* parameters, YRKEventSender* sender,
                         int interfaceType, const wxString& name, const wxString& parameterList);
    ~QueryInterfaceThread() override;

    // Read once the thread has ended.
    const DeviceDataArray& GetFound() const { return m_found; }
    // The parameters at which the interface opened and nothing answered the identity question.
    int GetUnanswered() const { return m_unanswered; }
    const wxString& GetName() const { return m_identity.GetPort(); }

protected:
    int Entry() override;

private:
    const SearchParameters& Parameters() const
    {
        return *static_cast<const SearchParameters*>(GetSubject());
    }
    [[noreturn]] void End(int code, const wxString& text);
    // Ends with -12 when a stop was requested.
    void StopCheck();
    // Waits, ending with -12 as soon as a stop is requested.
    void Pause(int ms);
    void PostProgress(int value);
    // One parameter: true when the serial probe is done (it then has ended).
    void ProbeSerial(long baud);
    void ProbeGpib(long address);
    // Reset, settle, drop stale input, ask "*idn?" three times, read one line; the answer's
    // first part in the identity. False when nothing came.
    bool AskIdentity();
    void CloseTransport();

    DeviceDataArray m_found;
    int m_unanswered = 0;
    std::unique_ptr<wxIOBase> m_io;
    DeviceData m_identity;
    wxString m_parameterList;
};

class SearchThread : public Thread
{
public:
    SearchThread(SearchParameters* parameters, YRKEventSender* sender);
    ~SearchThread() override;

protected:
    int Entry() override;

private:
    SearchParameters& Parameters() { return *static_cast<SearchParameters*>(GetSubject()); }
    [[noreturn]] void Abort();

    std::vector<std::unique_ptr<QueryInterfaceThread>> m_probes;
};

} // namespace yrk
