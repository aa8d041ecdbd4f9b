// The connection to one instrument and its text line protocol.
#pragma once

#include "controller/device/link/devicedata.h"
#include "platform/io/iobase.h"

#include <wx/string.h>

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
    // an error query went unanswered: every later exchange fails at once. Switching it off
    // (or Close) makes the device talk again.
    void SetGiveUpWhenSilent(bool giveUp);
    bool IsSilent() const { return m_silent; }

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
    bool m_connected = false;
    int m_language = 0;
    bool m_giveUpWhenSilent = false;
    bool m_silent = false;
    std::unique_ptr<wxIOBase> m_io;
    DeviceData m_data;

protected:
    // Caches of the configuration device; Close empties them.
    std::vector<int> m_channelList;
    int m_groupCount = -1; // measuring groups, -1 unknown
};

} // namespace yrk
