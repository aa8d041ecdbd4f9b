// A device on a GPIB board, driven through the system's GPIB library
// (GpibLibrary). Every call goes to the library; when it is missing, Open fails.
#pragma once

#include "platform/io/gpiblib.h"
#include "platform/io/iobase.h"

namespace yrk
{

// Device settings for wxGPIB::Open.
struct GpibSettings
{
    int primaryAddress = 1;
    int secondaryAddress = 0;
    int timeoutCode = gpib::T1s; // the library's time-out code for one transfer
    bool eoi = true;             // assert end-or-identify with the last byte written
    unsigned char eosChar = 0;
    int eosMode = 0; // gpib::REOS, XEOS, BIN or 0
};

class wxGPIB : public wxIOBase
{
public:
    wxGPIB() = default;
    ~wxGPIB() override;

    const char* ClassName() const override { return "wxGPIB"; }
    // devname: the board ("gpib0", "/dev/gpib1"); settings: a GpibSettings, or
    // nullptr for its defaults. -1 when the library is not available, the board
    // name is not one, or no device listens at the address.
    int Open(const char* devname, const void* settings = nullptr) override;
    int Close() override;
    // IOCTL_RESET sends a device clear.
    int Ioctl(int cmd, void* args) override;
    int IsOpen() const override { return m_ud >= 0; }
    // One device read: waits at most the device's time-out. 0 when nothing came
    // in that time (or the waits were cancelled first), -1 when the library reported another
    // error.
    int Read(char* buf, size_t len) override;
    int Write(const char* buf, size_t len) override;

    int GetHandle() const { return m_ud; }
    // The library's own time-out of one call while the device is open: a device time-out
    // longer than this one (or none) is waited for in calls of this length, so that a cancel
    // ends the wait within one of them.
    static constexpr int kSliceTimeoutCode = gpib::T100ms;
    const GpibSettings& GetSettings() const { return m_settings; }

protected:
    // The library read behind Read, after the put-back buffer. A separate step so
    // that a transport built on this one can be fed from a test.
    virtual int DeviceRead(char* buf, size_t len);
    int WaitForInput(long timeoutMs) override;

private:
    // The count of a read or write from its status word.
    int TransferResult(int status, long want) const;

    GpibLibrary* m_lib = nullptr;
    int m_ud = -1;
    // The device's time-out is longer than one slice: reads loop over slices.
    bool m_sliced = false;
    GpibSettings m_settings;
};

} // namespace yrk
