// The connection to one instrument and its text line protocol.
#pragma once

#include "controller/device/link/devicedata.h"
#include "controller/device/link/session/vxmsession.h"
#include "controller/device/link/session/vxmwaits.h"
#include "platform/io/iobase.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace yrk
{

// Results: 0 or a positive count is success, a negative number failure, -1 not
// connected or no answer unless a method says otherwise.
class VXMDevice
{
public:
    // 100 ms per GPIB transfer.
    static constexpr int kGpibTimeoutCode = 9;
    // Command language 1: the instrument's short commands (":SYST:LANG YRK").
    static constexpr int kLanguageShort = 1;

    VXMDevice();
    explicit VXMDevice(const DeviceData& data);
    VXMDevice(const VXMDevice&) = delete;
    VXMDevice& operator=(const VXMDevice&) = delete;
    virtual ~VXMDevice();

    int SetDeviceData(const DeviceData& data);
    const DeviceData& GetDeviceData() const { return m_data; }
    bool IsConnected() const { return m_connected; }
    // The connection is open over a line that has gone (hung up, not just quiet).
    bool IsLineLost() const { return m_connected && m_io && m_io->IsHungUp(); }
    // The transport when connected, else nullptr.
    wxIOBase* GetIO() const { return m_connected ? m_io.get() : nullptr; }
    wxString GetDescription() const;
    int GetLanguage() const { return m_language; }

    int CreateIO();
    // 0; -1 no transport or it did not open, or the program's end is raised; -2 baud rate
    // refused; -5 no interface.
    int Connect();
    int Close();
    // Lends the open transport to another connection object (the script editor's) and leaves
    // this one disconnected, as if closed; nullptr when not connected. AttachIO takes it back
    // (or takes over one lent to this object): connected when the transport is open.
    std::unique_ptr<wxIOBase> ReleaseIO();
    void AttachIO(std::unique_ptr<wxIOBase> io);

    // Drops stale input. Over GPIB nothing comes unasked: the bus is read only when an answer
    // may have been left there (one that came late or was cut, a block not read to its end, what
    // a stream of continuous output or a lent command left), so that a flush before every command
    // costs no device time-out.
    int FlushInput();
    // After the continuous output was switched off: a serial line still carries the rest of the
    // record that was under way, which would be read as the answers of the next queries. Reads
    // until the line was quiet for VXMWait::StreamQuiet (within VXMWait::Drain). Over GPIB
    // nothing comes unasked. 0; -1 not connected.
    int DrainStream();
    int Reset();
    // Every line to the instrument goes through here (VXMSession's rules): nothing once the job
    // found it silent, nothing but the goodbye once the program's end is raised. A line the
    // instrument does not take counts it silent.
    int Write(const wxString& line);
    int Send(const wxString& line);
    // Writes bytes as they are, without dropping input first: the GUI thread's commands while
    // the fetch thread reads the transport (the continuous-output query, "CONT ON"). The same
    // rules as Write; true when every byte went.
    bool WriteStream(const char* data, size_t length);
    // The goodbye ("CONT OFF", "FRMT 0", "LANG SCPI", "GTL"): also to an instrument found silent,
    // and after the program's end, then in one try that waits for nothing and not to an instrument
    // last found silent.
    bool SendGoodbye(const char* line);
    // One answer line within the wait's time-out; -1 when none came (see AwaitLine).
    int ReadLine(wxString& answer, VXMWait wait = VXMWait::Answer);
    // -1 read error, -2 nothing read, else the count. No recheck.
    int ReadAnswer(wxString& answer);
    int ClearStatus();
    int Query(const wxString& line, wxString& answer);
    // The one ask: writes the question and waits for its answer line. Unanswered leaves the
    // error queue's text in answer.
    VXMAnswer Ask(const wxString& line, wxString& answer, VXMWait wait = VXMWait::Answer);
    // Waits for one answer line to a question already written: an answer that does not come is
    // rechecked with the error query (VXMWait::Recheck), which tells a question the instrument
    // does not know (Unanswered, answer then holds the queue) from an instrument that does not
    // answer at all (Silent). A line longer than any answer is cut and Unanswered, and the job
    // asks nothing more of an instrument that babbles so.
    VXMAnswer AwaitLine(wxString& answer, VXMWait wait = VXMWait::Answer);
    int QueryErrors(wxString& errors);
    int SendAndWait(const wxString& line, wxString& errors);
    int SetLanguage(int language);
    int GoToLocal();

    // The model word, asking "*IDN?" first when the identity is not valid;
    // "invalid" when that query or its answer fails.
    wxString GetModel();
    // The same question under the name the tool windows use.
    wxString GetIdentity() { return GetModel(); }
    wxString GetSerialNumber();
    wxString GetFirmware() const { return m_data.GetFirmware(); }
    wxString QueryDate();
    wxString QueryTime();

    // Reads IEEE 488.2 definite-length blocks up to "\n" and appends their data to
    // out. expected 0: any count. The data byte count, or -1 a byte or block body
    // did not arrive (nothing of that body is appended; rechecked as AwaitLine does), -2 not a
    // block, -3 bad length digit count, -4 bad length, -5 more data than expected.
    int ReadBinary(std::vector<uint8_t>& out, size_t expected = 0);

    // What the last ask, line or block wait of this device came to.
    VXMAnswer GetLastAnswer() const { return m_lastAnswer; }

private:
    // Whether a line may go now (see Write).
    bool MaySend() const;
    // The transport's own settings of this device layer: the cancel, the longest line.
    void Equip(wxIOBase& io) const;
    // An answer that did not come: the error query tells Unanswered from Silent.
    VXMAnswer Recheck(wxString* errors);
    // What of a wait's time-out the answer itself may take.
    static long AnswerPartMs(VXMWait wait);
    VXMAnswer Note(VXMAnswer answer);
    // The reading of ReadLine, AwaitLine and ReadAnswer; count: the answer's bytes.
    VXMAnswer ReadAnswerLine(wxString& answer, VXMWait wait, bool flushAfter, int& count);
    // ReadBinary's reading itself.
    int ReadBlocks(std::vector<uint8_t>& out, size_t expected);

    bool m_connected = false;
    int m_language = 0;
    VXMAnswer m_lastAnswer = VXMAnswer::Answered;
    std::unique_ptr<wxIOBase> m_io;
    DeviceData m_data;
    // Written by the fetch thread's transport user too (a stream's commands).
    std::atomic<bool> m_answerLeft{false};

protected:
    // An answer may wait on the bus unread (see FlushInput): the next flush reads it off.
    void NoteAnswerLeft() { m_answerLeft.store(true); }

    // Caches of the configuration device; Close empties them.
    std::vector<int> m_channelList;
    int m_groupCount = -1; // measuring groups, -1 unknown
};

} // namespace yrk
