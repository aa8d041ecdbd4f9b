// The data layouts of the packet codes, and the helpers both sides use to build and read them.
// A receiver checks a packet with JVProtocolHasMinLength (or one of the Decode functions) before it
// reads a field, and reads texts with JVPacketReader::ReadText, which never passes the packet's
// end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/protocol/jvprotocol.h"

namespace yrk
{

class JVRq;

// Who sends: several codes carry different data in the two directions.
enum class JVProtocolDirection
{
    ToPlugin,    // controller to plug-in
    ToController // plug-in to controller
};

// One raw request record on the wire.
constexpr size_t JVPROTOCOL_RECORD_SIZE = 62;

// The fewest data bytes the code carries in that direction (a text counts its zero byte). Codes
// outside 1 to 24, and codes never sent in that direction, answer 0.
uint32_t JVProtocolMinLength(uint32_t code, JVProtocolDirection direction);
bool JVProtocolHasMinLength(const JVProtocol_Data& packet, JVProtocolDirection direction);

// Reads fields from the front of a packet's data; every read fails, changing nothing, when the
// packet has too few bytes left.
class JVPacketReader
{
public:
    explicit JVPacketReader(const JVProtocol_Data& packet)
        : m_data(packet.m_data.data()), m_length(packet.m_data.size())
    {
    }
    JVPacketReader(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    // The characters up to the next zero byte, which is consumed too. Fails when no zero byte
    // lies within the rest of the packet.
    bool ReadText(std::string& text);
    bool ReadBytes(void* out, size_t count);
    bool Skip(size_t count);

    const uint8_t* GetCurrent() const { return m_data + m_pos; }
    size_t GetRemaining() const { return m_length - m_pos; }
    size_t GetPosition() const { return m_pos; }

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_pos = 0;
};

// Builds a packet's data field by field, little endian.
class JVPacketWriter
{
public:
    JVPacketWriter& AppendU32(uint32_t value);
    JVPacketWriter& AppendI32(int32_t value);
    // The text and one zero byte. A text holding a zero byte is cut there, as the receiver
    // would read it.
    JVPacketWriter& AppendText(const std::string& text);
    JVPacketWriter& AppendBytes(const void* data, size_t count);

    const std::vector<uint8_t>& GetData() const { return m_data; }
    JVProtocol_Data Take(uint32_t code) { return JVProtocol_Data(code, std::move(m_data)); }

private:
    std::vector<uint8_t> m_data;
};

// A run of raw request records inside a packet's data (not owned).
struct JVRecordBlock
{
    const uint8_t* Record(size_t index) const { return m_first + index * JVPROTOCOL_RECORD_SIZE; }

    const uint8_t* m_first = nullptr;
    size_t m_count = 0;
};

// Code 3: pairs of (position, size). False unless the data is whole pairs.
bool DecodeValuePositions(const JVProtocol_Data& packet,
                          std::vector<std::pair<uint32_t, uint32_t>>& pairs);
// Code 4: u32 flag, then records. False unless the data after the flag is whole records.
bool DecodeAddRequests(const JVProtocol_Data& packet, uint32_t& flag, JVRecordBlock& records);
// Code 5: records; a trailing part of a record is ignored.
JVRecordBlock DecodeRemoveRequests(const JVProtocol_Data& packet);
// Code 11: u32 flag, u32 n, n added records, then the complete list up to the end (whole records;
// a trailing part is ignored). False when the header is short or n exceeds the records present.
bool DecodeRequestsAdded(const JVProtocol_Data& packet, uint32_t& flag, JVRecordBlock& added,
                         JVRecordBlock& list);
// Code 12: u32 n, 2n records (the removal pairs), then the remaining list up to the end.
bool DecodeRequestsRemoved(const JVProtocol_Data& packet, JVRecordBlock& pairs,
                           JVRecordBlock& list);
// Code 1 from a plug-in: its executable path, then its configuration XML, each a text.
bool DecodePluginConfig(const JVProtocol_Data& packet, std::string& path, std::string& xml);

// Requests to and from their raw records, in order.
std::vector<uint8_t> EncodeRecords(const std::vector<JVRq>& requests);
std::vector<JVRq> DecodeRecords(const JVRecordBlock& records);

// Data blocks of the codes that carry records.
std::vector<uint8_t> EncodeRequestsAdded(uint32_t flag, const std::vector<uint8_t>& added,
                                         const std::vector<uint8_t>& list);
std::vector<uint8_t> EncodeRequestsRemoved(const std::vector<uint8_t>& pairs,
                                           const std::vector<uint8_t>& list);

} // namespace yrk
