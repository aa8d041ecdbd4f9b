#include "src/protocol/jvprotocol.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "src/common/jvcommon.h"
#include "src/protocol/jvsocket.h"

namespace yrk
{

namespace
{

using Clock = std::chrono::steady_clock;

const char* const kCodeNames[] = {
    "JVPROTOCOL_CONFIG",         "JVPROTOCOL_EXCLUSIVEIO",    "JVPROTOCOL_VALUEPOS",
    "JVPROTOCOL_ADDREQUESTS",    "JVPROTOCOL_REMOVEREQUESTS", "JVPROTOCOL_STATUS",
    "JVPROTOCOL_RECORDMODE",     "JVPROTOCOL_SHAREDMODE",     "JVPROTOCOL_EXCLUSIVEMODE",
    "JVPROTOCOL_SELECTVALUES",   "JVPROTOCOL_REQUESTSADDED",  "JVPROTOCOL_REQUESTSREMOVED",
    "JVPROTOCOL_HELLO",          "JVPROTOCOL_SAVECONFIG",     "JVPROTOCOL_STOP",
    "JVPROTOCOL_START",          "JVPROTOCOL_STOPACK",        "JVPROTOCOL_DEVICECMD",
    "JVPROTOCOL_CLOSE",          "JVPROTOCOL_CLOSEACK",       "JVPROTOCOL_SEMAPHORE",
    "JVPROTOCOL_VIEWRECORDMODE", "JVPROTOCOL_NONEMODE",       "JVPROTOCOL_CONFIGMODE"};
static_assert(sizeof(kCodeNames) / sizeof(kCodeNames[0]) == JVPROTOCOL_LAST_CODE,
              "one name per code");

int MsLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads count bytes unless the deadline passes first; fails at once on an I/O error or a closed
// connection. done receives the number of bytes consumed.
bool ReadBefore(JVSocket& socket, uint8_t* bytes, size_t count, Clock::time_point deadline,
                size_t& done)
{
    done = 0;
    while (done < count)
    {
        if (!socket.IsConnected())
            return false;
        JVSocketStatus status;
        done += socket.Receive(bytes + done, count - done, status);
        if (done == count)
            break;
        if (status == JVSocketStatus::IoError || status == JVSocketStatus::Closed)
            return false;
        if (status == JVSocketStatus::WouldBlock)
        {
            const int left = MsLeft(deadline);
            if (left == 0)
                return false;
            socket.WaitForRead(left);
        }
    }
    return true;
}

} // namespace

wxString JVProtocolCodeName(uint32_t code)
{
    if (code >= JVPROTOCOL_FIRST_CODE && code <= JVPROTOCOL_LAST_CODE)
        return wxString::FromAscii(kCodeNames[code - 1]);
    return wxString::Format("unknown code %u", code);
}

bool WriteAll(JVSocket& socket, const void* data, size_t count, int timeoutMs, size_t* written)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool restarted = false;
    while (done < count)
    {
        if (!socket.IsConnected() || Clock::now() > deadline)
            break;
        JVSocketStatus status;
        const size_t n = socket.Send(bytes + done, count - done, status);
        if (n > 0 && !restarted)
        {
            // The clock is taken again once, when the first bytes went out.
            deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            restarted = true;
        }
        done += n;
        if (status == JVSocketStatus::WouldBlock)
            socket.WaitForWrite(MsLeft(deadline));
    }
    if (written)
        *written = done;
    return done == count;
}

bool ReadAll(JVSocket& socket, void* buffer, size_t count, int firstByteMs, int restMs, size_t* got)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    bool ok = count == 0 || ReadBefore(socket, bytes, 1,
                                       Clock::now() + std::chrono::milliseconds(firstByteMs), done);
    if (ok && count > 1)
    {
        size_t rest = 0;
        ok = ReadBefore(socket, bytes + 1, count - 1,
                        Clock::now() + std::chrono::milliseconds(restMs), rest);
        done += rest;
    }
    if (got)
        *got = done;
    return ok;
}

std::vector<uint8_t> EncodeFrame(uint32_t code, const void* data, size_t length)
{
    std::vector<uint8_t> frame(JVPROTOCOL_HEADER_SIZE + length + JVPROTOCOL_TRAILER_SIZE);
    PutU32LE(&frame[0], JVPROTOCOL_START_MARK);
    PutU32LE(&frame[4], code);
    PutU32LE(&frame[8], static_cast<uint32_t>(length));
    if (length > 0)
        std::memcpy(&frame[JVPROTOCOL_HEADER_SIZE], data, length);
    PutU32LE(&frame[JVPROTOCOL_HEADER_SIZE + length], JVPROTOCOL_END_MARK);
    return frame;
}

bool SendPacket(JVSocket& socket, uint32_t code, const void* data, size_t length,
                const JVProtocolTimeouts& timeouts)
{
    if (length > JVPROTOCOL_MAX_LENGTH || (length > 0 && data == nullptr))
        return false;
    // One buffer, one write: the frame leaves in as few pieces as the socket allows.
    const std::vector<uint8_t> frame = EncodeFrame(code, data, length);
    std::lock_guard<std::mutex> lock(socket.GetSendLock());
    size_t written = 0;
    if (WriteAll(socket, frame.data(), frame.size(), timeouts.m_writeMs, &written))
        return true;
    if (written > 0)
        socket.Disconnect();
    return false;
}

bool SendPacket(JVSocket& socket, const JVProtocol_Data& packet, const JVProtocolTimeouts& timeouts)
{
    return SendPacket(socket, packet.m_code, packet.m_data.data(), packet.m_data.size(), timeouts);
}

bool SendEmptyPacket(JVSocket& socket, uint32_t code, const JVProtocolTimeouts& timeouts)
{
    return SendPacket(socket, code, nullptr, 0, timeouts);
}

bool SendPacketOrClose(JVSocket& socket, uint32_t code, const void* data, size_t length,
                       const JVProtocolTimeouts& timeouts)
{
    if (SendPacket(socket, code, data, length, timeouts))
        return true;
    // A packet refused for its length was never begun: the connection is still good.
    if (length <= JVPROTOCOL_MAX_LENGTH)
        socket.Disconnect();
    return false;
}

bool ReceivePacket(JVSocket& socket, JVProtocol_Data& packet, const JVProtocolTimeouts& timeouts,
                   const JVFrameFilter& filter)
{
    packet = JVProtocol_Data();
    uint8_t header[JVPROTOCOL_HEADER_SIZE];
    size_t got = 0;
    // Only the first byte may be missing: that is an idle connection, not a fault.
    if (!ReadBefore(socket, header, 1, Clock::now() + std::chrono::milliseconds(timeouts.m_idleMs),
                    got))
    {
        if (got > 0)
            socket.Disconnect();
        return false;
    }
    // From here on a frame has begun: any failure leaves the stream out of step, so the
    // connection is closed rather than misread. Every sender writes a frame as one piece, so
    // the whole frame is due within one stall time-out of its first byte; a peer that trickles
    // it, field by field or byte by byte, holds neither the reader nor its memory for longer.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeouts.m_stallMs);
    auto abandon = [&]()
    {
        packet = JVProtocol_Data();
        socket.Disconnect();
        return false;
    };
    if (!ReadBefore(socket, header + 1, sizeof(header) - 1, deadline, got))
        return abandon();
    const uint32_t code = GetU32LE(header + 4);
    const uint32_t length = GetU32LE(header + 8);
    if (length > JVPROTOCOL_MAX_LENGTH || length > filter.m_maxLength ||
        (filter.m_code != 0 && code != filter.m_code))
        return abandon();
    // The length is only announced: the buffer grows with the bytes that really arrive, a piece
    // of at most 64 KiB at a time, so a peer that announces 16 MiB and sends a few bytes costs
    // one piece, not 16 MiB.
    constexpr size_t kPiece = 64 * 1024;
    std::vector<uint8_t> data;
    while (data.size() < length)
    {
        const size_t at = data.size();
        const size_t piece = std::min<size_t>(kPiece, length - at);
        data.resize(at + piece);
        if (!ReadBefore(socket, data.data() + at, piece, deadline, got))
            return abandon();
    }
    uint8_t end[JVPROTOCOL_TRAILER_SIZE];
    if (!ReadBefore(socket, end, sizeof(end), deadline, got))
        return abandon();
    packet.m_code = code;
    packet.m_data = std::move(data);
    return true;
}

} // namespace yrk
