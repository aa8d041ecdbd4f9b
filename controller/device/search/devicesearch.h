// The device search: one search thread that starts one probe thread per interface (a serial
// port or a GPIB board); every probe tries its interface at each baud rate or listening
// address, asks "*idn?" and reports the instruments that match the search criteria. Results
// and progress go to the target as YRKEvents through one sender that all the threads share.
#pragma once

#include "controller/device/link/devicedata.h"
#include "controller/device/tools/yrkevent.h"

#include <wx/string.h>

#include <memory>

namespace yrk
{

class SearchThread;

// What one search looks for and where; made by DeviceSearch::Start, read by its threads.
struct SearchParameters
{
    DeviceData device; // read by no step of the search
    wxString manufacturer;
    wxString model;
    wxString serialNumber;
    wxString firmware;
    wxString interfaces; // comma-separated; empty: every interface of the machine
    wxString parameters; // comma-separated baud rates or addresses; empty: by interface
    bool caseSensitive = false;
    int progressStep = 0;
    // How many instruments the search found; written by the search thread before its end.
    int found = 0;
    // How many ports and addresses opened but gave no answer to the identity question (an
    // instrument there that does not answer); written with found.
    int unanswered = 0;
    // The store's "/device/ports": serial ports the user named (by-id links, say).
    wxString configuredPorts;
};

// True when each criterion that is not empty occurs, without regard to case, in its field of
// the identity (manufacturer, model, serial number, firmware).
bool MatchesCriteria(const SearchParameters& criteria, const DeviceData& identity);

class DeviceSearch
{
public:
    DeviceSearch();
    DeviceSearch(const DeviceSearch&) = delete;
    DeviceSearch& operator=(const DeviceSearch&) = delete;
    // A running search is stopped and collected.
    ~DeviceSearch();

    int SetHandler(wxEvtHandler* target);
    // The serial ports the user named besides the machine's own ("/device/ports").
    void SetConfiguredPorts(const wxString& ports) { m_configuredPorts = ports; }

    // -1 while a search thread exists (running, or ended but not collected by Wait or Stop);
    // else starts a search for these criteria on these interfaces with these parameters; 0.
    int Start(const wxString& manufacturer, const wxString& model, const wxString& serialNumber,
              const wxString& firmware, const wxString& interfaces, const wxString& parameters);
    // Start without criteria: every instrument matches.
    int StartAll(const wxString& interfaces, const wxString& parameters);
    // -11 without a search; else asks it to stop, waits for every thread and gives -2.
    int Stop();
    // -11 without a search; else waits for it to end and gives 0, or -2 when a stop had been
    // requested.
    int Wait();
    bool IsRunning() const;
    // The instruments the last search found, once Wait or Stop has collected it (its events
    // may still be on their way to the handler); 0 before any search.
    int GetFoundCount() const;
    // The ports and addresses of the last search that opened and gave no answer, likewise.
    int GetUnansweredCount() const;
    // The system id of the last search's thread, which its events carry (0 before any search):
    // the end of a search that was stopped and replaced is told from the new one's.
    int GetThreadId() const { return m_threadId; }

private:
    std::unique_ptr<SearchParameters> m_parameters;
    std::unique_ptr<SearchThread> m_thread;
    std::unique_ptr<YRKEventSender> m_sender;
    bool m_caseSensitive = false;
    wxString m_configuredPorts;
    int m_threadId = 0;
};

} // namespace yrk
