// The controller's instrument connection seen as a local transport: writes go to the controller
// as packet code 18, the instrument's answers come back as code 2. Usable only while this plug-in
// holds exclusive instrument access.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/io/iobase.h"

namespace yrk
{

class JVPlugApp;

class wxIOProxy : public wxIOBase
{
public:
    explicit wxIOProxy(JVPlugApp& app) : m_app(app) {}

    const char* ClassName() const override { return "wxIOProxy"; }
    // Asks the controller for exclusive access; -1 when it refused (GetOpenStatus says why).
    int Open(const char* devname = nullptr, const void* settings = nullptr) override;
    int Close() override;
    int IsOpen() const override;
    // The answer bytes held first, then at most one code-2 packet fetched now. The caller's
    // buffer is cleared over len bytes.
    int Read(char* buf, size_t len) override;
    // Sends the bytes up to the first zero byte as one command text; the number of bytes that
    // went out, -1 when not exclusive or the send failed.
    int Write(const char* buf, size_t len) override;

    // One answer line, blocking: the bytes up to the first "\n" that is not inside double
    // quotes, read within the time-out; the "\n" is dropped, bytes after it stay for the next
    // read. 1 when the line end came, 0 at the time-out (the line holds what came, possibly
    // nothing), -1 without exclusive access or when the link is gone.
    int ReadLine(std::string& line, long timeoutMs);
    // Drops every answer byte held, queued or already arrived on the link, so that what is
    // left of an earlier answer is not read as the next query's.
    void DropInput();

    // Answer bytes that arrived while no read waited: kept for the next Read.
    void AppendReply(const char* data, size_t count);
    size_t GetReplySize() const { return m_reply.size(); }
    // The controller's answer to the last Open: 0 granted, else its refusal code (2 also when
    // no answer came).
    uint32_t GetOpenStatus() const { return m_openStatus; }

protected:
    // Read waits itself (one poll of the socket per call).
    int WaitForInput(long timeoutMs) override;

private:
    JVPlugApp& m_app;
    std::deque<char> m_reply;
    uint32_t m_openStatus = 0;
};

} // namespace yrk
