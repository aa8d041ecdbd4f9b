// Packets between the controller and its plug-in programs: the codes, the frame on the socket and
// the send and receive operations with their time-outs. The layouts of the codes' data and the
// helpers that build and check them are in jvprotocolpayload.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <wx/string.h>

namespace yrk
{

class JVSocket;

enum JVProtocolCode : uint32_t
{
    JVPROTOCOL_CONFIG = 1,
    JVPROTOCOL_EXCLUSIVEIO = 2,
    JVPROTOCOL_VALUEPOS = 3,
    JVPROTOCOL_ADDREQUESTS = 4,
    JVPROTOCOL_REMOVEREQUESTS = 5,
    JVPROTOCOL_STATUS = 6,
    JVPROTOCOL_RECORDMODE = 7,
    JVPROTOCOL_SHAREDMODE = 8,
    JVPROTOCOL_EXCLUSIVEMODE = 9,
    JVPROTOCOL_SELECTVALUES = 10,
    JVPROTOCOL_REQUESTSADDED = 11,
    JVPROTOCOL_REQUESTSREMOVED = 12,
    JVPROTOCOL_HELLO = 13,
    JVPROTOCOL_SAVECONFIG = 14,
    JVPROTOCOL_STOP = 15,
    JVPROTOCOL_START = 16,
    JVPROTOCOL_STOPACK = 17,
    JVPROTOCOL_DEVICECMD = 18,
    JVPROTOCOL_CLOSE = 19,
    JVPROTOCOL_CLOSEACK = 20,
    JVPROTOCOL_SEMAPHORE = 21,
    JVPROTOCOL_VIEWRECORDMODE = 22,
    JVPROTOCOL_NONEMODE = 23,
    JVPROTOCOL_CONFIGMODE = 24
};

constexpr uint32_t JVPROTOCOL_FIRST_CODE = JVPROTOCOL_CONFIG;
constexpr uint32_t JVPROTOCOL_LAST_CODE = JVPROTOCOL_CONFIGMODE;

// The code's name ("JVPROTOCOL_HELLO"); "unknown code N" for a number outside 1 to 24.
wxString JVProtocolCodeName(uint32_t code);

// Frame: start mark, code, length n, n data bytes, end mark; integers u32 little endian. The marks
// are read but not compared: a frame is found by its position in the stream alone.
constexpr uint32_t JVPROTOCOL_START_MARK = 0x01233210;
constexpr uint32_t JVPROTOCOL_END_MARK = 0x32100123;
constexpr size_t JVPROTOCOL_HEADER_SIZE = 12;
constexpr size_t JVPROTOCOL_TRAILER_SIZE = 4;
// Largest data block sent or accepted. The biggest real packets (a plug-in's configuration XML, a
// request list of a few hundred records) stay far below; a peer announcing more is not believed,
// so it cannot make us allocate gigabytes.
constexpr uint32_t JVPROTOCOL_MAX_LENGTH = 16u * 1024u * 1024u;

// One packet in memory. A received packet's data belongs to the receiver.
struct JVProtocol_Data
{
    JVProtocol_Data() = default;
    explicit JVProtocol_Data(uint32_t code, std::vector<uint8_t> data = {})
        : m_code(code), m_data(std::move(data))
    {
    }

    uint32_t GetLength() const { return static_cast<uint32_t>(m_data.size()); }

    uint32_t m_code = 0;
    std::vector<uint8_t> m_data;
};

// Time-outs of the transfers, in milliseconds.
struct JVProtocolTimeouts
{
    // How long a receive waits for the first byte of a packet. An idle connection makes the
    // receive fail after this long without consuming anything; the caller just tries again.
    int m_idleMs = 1500;
    // How long a begun packet may take, from its first byte to its last. A sender writes a
    // frame in one piece within its own write time-out, so a real peer's packet is done long
    // before; one that is not is abandoned and its connection closed.
    int m_stallMs = 5000;
    // How long a send may take (counted again from the first bytes written).
    int m_writeMs = 5000;
};

// Writes count bytes. Fails when the socket is not connected or the time-out passes first;
// written (when given) receives the number of bytes that did go out.
bool WriteAll(JVSocket& socket, const void* data, size_t count, int timeoutMs,
              size_t* written = nullptr);
// Reads count bytes. Before the first byte it waits at most firstByteMs; once the first byte
// arrived, the rest must arrive within restMs. Fails at once on an I/O error or a closed
// connection; got (when given) receives the number of bytes consumed.
bool ReadAll(JVSocket& socket, void* buffer, size_t count, int firstByteMs, int restMs,
             size_t* got = nullptr);

// Sends one whole frame under the socket's send lock. A packet longer than JVPROTOCOL_MAX_LENGTH
// is refused before anything is written. When a frame could be written only in part, the
// connection is closed: the peer could never again find where the next frame begins.
bool SendPacket(JVSocket& socket, const JVProtocol_Data& packet,
                const JVProtocolTimeouts& timeouts = {});
bool SendPacket(JVSocket& socket, uint32_t code, const void* data, size_t length,
                const JVProtocolTimeouts& timeouts = {});
bool SendEmptyPacket(JVSocket& socket, uint32_t code, const JVProtocolTimeouts& timeouts = {});
// SendPacket for a sender that serves many peers (the controller): a frame that could not be
// sent within the time-out closes the connection even when none of it was written, so that a
// peer that takes nothing holds its sender for one time-out, not for one per packet.
bool SendPacketOrClose(JVSocket& socket, uint32_t code, const void* data, size_t length,
                       const JVProtocolTimeouts& timeouts = {});

// The frames a receiver takes at the moment. A frame whose header asks for another code or more
// data is not read on: its connection is closed, before any of its data is read.
struct JVFrameFilter
{
    uint32_t m_code = 0; // the one code taken; 0: every code
    uint32_t m_maxLength = JVPROTOCOL_MAX_LENGTH;
};

// Receives one frame. False with nothing consumed when no packet began within the idle time-out
// (the connection stays usable). When a frame was begun but not finished within the stall
// time-out (stalled, trickled, cut off, or a length above JVPROTOCOL_MAX_LENGTH), or its header
// does not pass the filter, the connection is closed for the same reason as above; IsConnected()
// on the socket tells the two cases apart. The data buffer grows with the bytes that arrive,
// never to a length only announced. On failure the packet is left empty.
bool ReceivePacket(JVSocket& socket, JVProtocol_Data& packet,
                   const JVProtocolTimeouts& timeouts = {}, const JVFrameFilter& filter = {});

// The bytes of one frame as they go on the wire (for tests and for callers that batch writes).
std::vector<uint8_t> EncodeFrame(uint32_t code, const void* data, size_t length);

} // namespace yrk
