// A serial port (or pseudo-terminal) over termios: raw 8N1 bytes, no flow
// control, non-blocking reads and writes with poll() waits.
#pragma once

#include "platform/io/iobase.h"

namespace yrk
{

// Line settings for wxSerialPort::Open.
struct SerialSettings
{
    int baudRate = 38400;
};

class wxSerialPort : public wxIOBase
{
public:
    wxSerialPort() = default;
    ~wxSerialPort() override;

    const char* ClassName() const override { return "wxSerialPort"; }
    // settings: a SerialSettings, or nullptr for 38400 baud. A port that is no
    // terminal, or whose speed cannot be set, does not open (-1); nor does a port another
    // wxSerialPort (in any process) holds: the port is held exclusively until Close.
    int Open(const char* devname, const void* settings = nullptr) override;
    int Close() override;
    // IOCTL_RESET drops pending input and output (the put-back buffer too).
    int Ioctl(int cmd, void* args) override;
    int IsOpen() const override { return m_fd >= 0; }
    int Read(char* buf, size_t len) override;
    int Write(const char* buf, size_t len) override;
    bool IsHungUp() const override;

    // 0 when the port now runs at that rate; -1 for a rate the port refuses
    // (not a standard rate, or the driver did not take it) or a closed port.
    int SetBaudRate(int rate);
    int GetBaudRate() const { return m_baud; }

protected:
    int WaitForInput(long timeoutMs) override;
    int WaitForOutput(long timeoutMs) override;

private:
    int Wait(short events, long timeoutMs);

    int m_fd = -1;
    int m_baud = 0;
};

} // namespace yrk
