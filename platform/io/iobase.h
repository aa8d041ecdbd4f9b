// The one transport interface of the instrument link: serial port, GPIB device,
// buffered GPIB, the plug-in's proxy and test fakes all derive from wxIOBase.
#pragma once

#include "platform/io/iocancel.h"

#include <cstddef>
#include <string>

namespace yrk
{

// Control codes of Ioctl.
enum IoctlCommand
{
    // Asks the transport to reset its link: a device clear on GPIB, dropping
    // pending input and output on a serial port.
    IOCTL_RESET = 0,
};

// Finds the end of a line in a growing byte string. An end sequence between two
// quote characters does not end the line. The search resumes where the last call
// stopped, so feeding a line in portions costs one pass over its bytes.
class LineEndFinder
{
public:
    LineEndFinder(std::string eos, char quote) : m_eos(std::move(eos)), m_quote(quote) {}
    // Offset of the end sequence in data[0, size), or npos when the bytes seen so
    // far hold no line end outside quotes. data must start with the bytes of the
    // earlier calls.
    size_t Find(const char* data, size_t size);
    void Restart();

    static constexpr size_t npos = std::string::npos;

private:
    std::string m_eos;
    char m_quote;
    size_t m_pos = 0;
    bool m_inQuote = false;
};

class wxIOBase
{
public:
    wxIOBase() = default;
    virtual ~wxIOBase() = default;
    wxIOBase(const wxIOBase&) = delete;
    wxIOBase& operator=(const wxIOBase&) = delete;

    virtual const char* ClassName() const { return "wxIOBase"; }

    // Opens the device by name; settings point to the transport's own settings
    // type (nullptr: its defaults). 0 on success, negative on failure.
    virtual int Open(const char* devname, const void* settings = nullptr) = 0;
    // 0 on success, negative when closing failed. A serial port that was not open gives -1; a
    // GPIB device that was not open gives 0.
    virtual int Close() = 0;
    // -1: the command is not known to this transport.
    virtual int Ioctl(int cmd, void* args) { return -1; }
    virtual int IsOpen() const = 0;
    // Reads what is available without waiting for more: the count, 0 when
    // nothing is there, negative on an error (device gone).
    virtual int Read(char* buf, size_t len) = 0;
    // Reads one line up to the end sequence, which is not stored. An end sequence
    // between two quote characters is part of the line (quote '\0': no quoting).
    // Bytes read past the end sequence stay for the next read. When the time-out
    // expires the line holds what was read so far. Time-out in ms, negative: no
    // limit. 0 when the line end was found or the time ran out; kLineTooLong when the line
    // passed the line limit (line then holds the limit's bytes, the rest stays unread);
    // -1 when the device reported an error (line then holds the bytes before it).
    virtual int ReadUntilEOS(std::string& line, const std::string& eos = "\n",
                             long timeoutMs = 1000, char quote = '\0');
    // Writes what the device takes now: the count, negative on an error.
    virtual int Write(const char* buf, size_t len) = 0;
    // True when the line itself is gone: the other side hung up (the program serving a
    // pseudo-terminal ended, a USB adapter was unplugged); a line that is only quiet is not.
    // The transport stays open until Close. False for a transport that cannot tell.
    virtual bool IsHungUp() const { return false; }

    // Reads len bytes within one time-out; the count read (negative when an error
    // came before any byte).
    int Readv(char* buf, size_t len, long timeoutMs);
    // Writes len bytes within one time-out; the count written (negative when an
    // error came before any byte).
    int Writev(const char* buf, size_t len, long timeoutMs);

    // Waits up to timeoutMs for input to read: > 0 input may be there (bytes put
    // back count), 0 none came, < 0 the device is gone. Lets a reader hand on
    // what arrives at once instead of sleeping between empty reads.
    int WaitReadable(long timeoutMs) { return m_putBack.empty() ? WaitForInput(timeoutMs) : 1; }

    // What cuts every timed wait of this transport short (a worker asked to stop must not first
    // sit out an instrument's time-out): while it says so, the waits of ReadUntilEOS, Readv and
    // Writev end as if their time had run out. nullptr (the default): nothing does. Not owned;
    // it must outlive its use here.
    void SetCancel(const wxIOCancel* cancel) { m_cancel = cancel; }
    bool IsCancelled() const { return m_cancel != nullptr && m_cancel->IsCancelled(); }
    // Waits are made in slices of at most this many milliseconds, so that a cancel that comes
    // meanwhile ends them within one slice.
    static constexpr long kCancelSliceMs = 50;

    // The longest line ReadUntilEOS gathers: a peer that never ends its line costs no more
    // memory than this. 0: no bound.
    void SetLineLimit(size_t bytes) { m_lineLimit = bytes; }
    size_t GetLineLimit() const { return m_lineLimit; }
    // ReadUntilEOS's result for a line that passed the limit without its end.
    static constexpr int kLineTooLong = -2;

    // Puts bytes back in front of the input: the next reads hand them out first.
    void PutBack(const char* buf, size_t len);
    size_t PutBackSize() const { return m_putBack.size(); }
    // Drops the input this transport already holds (put back, read ahead) without asking the
    // device for more.
    virtual void DropHeldInput() { ClearPutBack(); }

protected:
    // Moves up to len bytes from the put-back buffer into buf; their count.
    size_t TakePutBack(char* buf, size_t len);
    void ClearPutBack() { m_putBack.clear(); }
    // Waits up to timeoutMs for input: > 0 input may be there, 0 none came,
    // < 0 the device is gone. The default sleeps briefly and answers 1.
    virtual int WaitForInput(long timeoutMs);
    // The same for room to write.
    virtual int WaitForOutput(long timeoutMs);

    // How long the next wait of a loop with this deadline may take: what is left of it, at most
    // one slice; 0 once cancelled.
    long NextWaitMs(long remainingMs) const;

private:
    std::string m_putBack;
    const wxIOCancel* m_cancel = nullptr;
    size_t m_lineLimit = 0;
};

} // namespace yrk
