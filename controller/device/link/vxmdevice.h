// The connection to one instrument and its text line protocol.
#pragma once

#include "controller/device/link/devicedata.h"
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
    static constexpr long kWriteTimeoutMs = 3000;
    static constexpr long kAnswerTimeoutMs = 10000;
    static constexpr long kCompletionTimeoutMs = 25000;
    static constexpr long kBinaryTimeoutMs = 5000;
    static constexpr size_t kFlushReadSize = 4096;
    // A serial instrument needs this long after its port opened before it listens.
    static constexpr long kSerialSettleMs = 500;
    // A line quiet this long carries no more of a record: even at 9600 baud a byte takes ~1 ms.
    static constexpr long kStreamQuietMs = 100;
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
    // 0; -1 no transport or it did not open; -2 baud rate refused; -5 no interface.
    int Connect();
    int Close();
    // Lends the open transport to another connection object (the script editor's) and leaves
    // this one disconnected, as if closed; nullptr when not connected. AttachIO takes it back
    // (or takes over one lent to this object): connected when the transport is open.
    std::unique_ptr<wxIOBase> ReleaseIO();
    void AttachIO(std::unique_ptr<wxIOBase> io);

    int FlushInput();
    // After the continuous output was switched off: a serial line still carries the rest of the
    // record that was under way, which would be read as the answers of the next queries. Reads
    // until the line was quiet for quietMs (within one answer time-out). Over GPIB nothing comes
    // unasked. 0; -1 not connected.
    int DrainStream(long quietMs = kStreamQuietMs);
    int Reset();
    int Write(const wxString& line);
    int Send(const wxString& line);
    int ReadLine(wxString& answer, long timeoutMs);
    // -1 read error, -2 nothing read, else the count.
    int ReadAnswer(wxString& answer);
    int ClearStatus();
    int Query(const wxString& line, wxString& answer);
    int QueryErrors(wxString& errors);
    int SendAndWait(const wxString& line, wxString& errors);
    int SetLanguage(int language);
    int GoToLocal();

    // An instrument that has stopped answering costs two answer time-outs per query (the
    // query and its error query). A device told to give up on silence sends nothing more once
    // it counts the instrument as silent: every later exchange fails at once. Switching it off
    // (or Close) makes the device talk again.
    enum class GiveUp
    {
        Never,
        // A query and then its error query went unanswered: a query alone may be one the
        // firmware does not know.
        AfterErrorQuery,
        // The first answer that did not come, a line or a block: for a run of questions that
        // the instrument answers all alike, where one left unanswered leaves the rest so.
        AtFirstUnanswered
    };
    void SetGiveUp(GiveUp rule);
    GiveUp GetGiveUp() const { return m_giveUp; }
    void SetGiveUpWhenSilent(bool giveUp)
    {
        SetGiveUp(giveUp ? GiveUp::AfterErrorQuery : GiveUp::Never);
    }
    // Counted as silent by the rule given, or by the GUI thread's exchange open now
    // (VXMExchange), which a device without a rule of its own follows.
    bool IsSilent() const;
    // After a question of the exchange went unanswered, the next answer is waited for this
    // long: an instrument that answers at all answers its next question in this time.
    static constexpr long kRecheckMs = 500;

    // What may go to the instrument now: nothing while it is counted as silent, and no
    // question (a line with a "?" outside quotes) once the program has begun to quit; the
    // quit's own goodbye (plain commands such as "CONT OFF" and "GTL") still goes.
    bool MaySend(const wxString& line) const;

    // A stop request that cuts the device's waits on the instrument short (see
    // wxIOBase::SetStopRequest), also of a transport opened later; nullptr: none. A read cut so
    // is no sign of silence. Set and cleared by the thread that uses the device.
    void SetStopRequest(const std::atomic<bool>* stop);
    // Also true once the program has begun to quit (QuitRequest).
    bool IsStopRequested() const;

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
    // did not arrive (nothing of that body is appended), -2 not a block, -3 bad
    // length digit count, -4 bad length, -5 more data than expected.
    int ReadBinary(std::vector<uint8_t>& out, size_t expected = 0);

private:
    // An answer that did not come: under GiveUp::AtFirstUnanswered the instrument is silent, and
    // so it is within an exchange after a second one (see IsSilent).
    void NoteUnanswered();
    // An answer came.
    void NoteAnswered();
    // The time-out of the next wait for an answer: shortened after an unanswered question of
    // the exchange open now.
    long AnswerWaitMs(long timeoutMs) const;
    // Forgets the rule's finding (a new connection).
    void ForgetSilence() { m_silent = false; }
    // ReadBinary's reading itself.
    int ReadBlocks(std::vector<uint8_t>& out, size_t expected);

    bool m_connected = false;
    int m_language = 0;
    GiveUp m_giveUp = GiveUp::Never;
    bool m_silent = false;
    const std::atomic<bool>* m_stopRequest = nullptr;
    std::unique_ptr<wxIOBase> m_io;
    DeviceData m_data;

protected:
    // Caches of the configuration device; Close empties them.
    std::vector<int> m_channelList;
    int m_groupCount = -1; // measuring groups, -1 unknown
};

// Holds a device to a rule of giving up on silence while it lives, and puts the rule it found back
// afterwards (back to GiveUp::Never, the device talks again). A run of questions under
// GiveUp::AtFirstUnanswered ends at the first one left unanswered, at one time-out, not one per
// question; the caller asks IsSilent to tell the user.
class VXMGiveUpScope
{
public:
    VXMGiveUpScope(VXMDevice& device, VXMDevice::GiveUp rule);
    ~VXMGiveUpScope();
    VXMGiveUpScope(const VXMGiveUpScope&) = delete;
    VXMGiveUpScope& operator=(const VXMGiveUpScope&) = delete;
    bool IsSilent() const { return m_device.IsSilent(); }

private:
    VXMDevice& m_device;
    VXMDevice::GiveUp m_before;
};

// Lets a stop request cut the device's waits while it lives (a worker's body holds one over
// its device), and takes it away again on every way out, Exit's unwinding included.
class VXMStopScope
{
public:
    VXMStopScope(VXMDevice& device, const std::atomic<bool>* stop);
    ~VXMStopScope();
    VXMStopScope(const VXMStopScope&) = delete;
    VXMStopScope& operator=(const VXMStopScope&) = delete;

private:
    VXMDevice& m_device;
};

} // namespace yrk
