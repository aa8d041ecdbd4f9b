#include "platform/io/gpib.h"

#include "platform/io/deadline.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace yrk
{

wxGPIB::~wxGPIB()
{
    Close();
}

int wxGPIB::Open(const char* devname, const void* settings)
{
    if (m_ud >= 0)
        Close();
    m_lib = GpibLibrary::Get();
    if (m_lib == nullptr || devname == nullptr)
        return -1;
    const int board = GpibBoardNumber(devname);
    if (board < 0)
        return -1;
    if (settings != nullptr)
        m_settings = *static_cast<const GpibSettings*>(settings);
    else
        m_settings = GpibSettings();
    const GpibSettings& s = m_settings;
    const int eos = (s.eosMode & 0xFF00) | s.eosChar;
    const long timeoutMs = GpibTimeoutMs(s.timeoutCode);
    m_sliced = timeoutMs < 0 || timeoutMs > GpibTimeoutMs(kSliceTimeoutCode);
    const int ud = m_lib->ibdev(board, s.primaryAddress, s.secondaryAddress,
                                m_sliced ? kSliceTimeoutCode : s.timeoutCode, s.eoi ? 1 : 0, eos);
    if (ud < 0)
        return -1;
    m_ud = ud;
    ClearPutBack();
    return 0;
}

int wxGPIB::Close()
{
    ClearPutBack();
    // Nothing open is nothing to fail: the device search closes before it opens each address.
    if (m_ud < 0 || m_lib == nullptr)
        return 0;
    const int sta = m_lib->ibonl(m_ud, 0);
    m_ud = -1;
    return (sta & gpib::ERR) ? -1 : 0;
}

int wxGPIB::Ioctl(int cmd, void* args)
{
    if (cmd != IOCTL_RESET || m_ud < 0)
        return -1;
    ClearPutBack();
    return (m_lib->ibclr(m_ud) & gpib::ERR) ? -1 : 0;
}

int wxGPIB::Read(char* buf, size_t len)
{
    if (len == 0)
        return 0;
    const size_t taken = TakePutBack(buf, len);
    if (taken > 0)
        return static_cast<int>(taken);
    return DeviceRead(buf, len);
}

int wxGPIB::DeviceRead(char* buf, size_t len)
{
    if (m_ud < 0)
        return -1;
    const long want = static_cast<long>(std::min<size_t>(len, INT_MAX));
    if (!m_sliced)
        return TransferResult(m_lib->ibrd(m_ud, buf, want), want);
    // A library call cannot be cut short: the device's time-out is waited for in slices.
    Deadline deadline(GpibTimeoutMs(m_settings.timeoutCode));
    for (;;)
    {
        const int got = TransferResult(m_lib->ibrd(m_ud, buf, want), want);
        if (got != 0 || deadline.Expired() || IsCancelled())
            return got;
    }
}

int wxGPIB::Write(const char* buf, size_t len)
{
    if (m_ud < 0)
        return -1;
    if (len == 0)
        return 0;
    const long want = static_cast<long>(std::min<size_t>(len, INT_MAX));
    return TransferResult(m_lib->ibwrt(m_ud, buf, want), want);
}

int wxGPIB::TransferResult(int status, long want) const
{
    const long count = std::clamp(m_lib->Count(), 0L, want);
    // A time-out is no error: the bytes that went before it count.
    if (!(status & gpib::ERR) || m_lib->Error() == gpib::EABO)
        return static_cast<int>(count);
    return count > 0 ? static_cast<int>(count) : -1;
}

int wxGPIB::WaitForInput(long timeoutMs)
{
    // A device read waits for the device's own time-out; a short pause keeps a
    // library with a zero time-out from being polled in a tight loop.
    if (timeoutMs != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_ud >= 0 ? 1 : -1;
}

} // namespace yrk
