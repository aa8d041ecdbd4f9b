/*
 * Turns packet data blocks into fields and back. The decoders run a reader over a packet, compare
 * announced record counts with the bytes present, and hand out record blocks that point into the
 * packet's own data, so the packet must stay alive and unchanged while a block is in use. In the
 * other direction requests are flattened to raw bytes first, and the encoders that carry counts
 * derive them from those byte lengths.
 */
#include "src/protocol/jvprotocolpayload.h"

#include <cstring>

#include "src/common/jvcommon.h"

namespace yrk
{

// Offsets and counts below use the constant, while JVRqRaw fixes the raw layout: if the two
// differed, records would be cut at the wrong places.
static_assert(JVPROTOCOL_RECORD_SIZE == JVRqRaw::Size, "a record is one raw request");

namespace
{

// Neither checks count nor moves the reader: the caller must have compared count with the bytes
// left, and must skip the records itself before taking a block behind them.
JVRecordBlock RecordsAt(const JVPacketReader& reader, size_t count)
{
    JVRecordBlock block;
    block.m_first = reader.GetCurrent();
    block.m_count = count;
    return block;
}

} // namespace

// The direction matters: JVPROTOCOL_HELLO needs 8 bytes towards the plug-in but 1 towards the
// controller. A result of 0 lets a packet of any length pass. For texts the minimum does not show
// that a zero byte is present; only ReadText finds that out.
uint32_t JVProtocolMinLength(uint32_t code, JVProtocolDirection direction)
{
    if (direction == JVProtocolDirection::ToPlugin)
    {
        switch (code)
        {
        case JVPROTOCOL_CONFIG:         // text
        case JVPROTOCOL_RECORDMODE:     // text: the recording's path
        case JVPROTOCOL_VIEWRECORDMODE: // text: the recording's path
            return 1;
        case JVPROTOCOL_STATUS:          // u32 status
        case JVPROTOCOL_EXCLUSIVEMODE:   // u32 serial
        case JVPROTOCOL_SEMAPHORE:       // u32 pair index
        case JVPROTOCOL_REQUESTSREMOVED: // u32 n
            return 4;
        case JVPROTOCOL_REQUESTSADDED: // u32 flag, u32 n
        case JVPROTOCOL_HELLO:         // u32 serial, u32 restricted
            return 8;
        default:
            return 0;
        }
    }
    switch (code)
    {
    case JVPROTOCOL_HELLO:     // text: the title
    case JVPROTOCOL_DEVICECMD: // text: the command line
        return 1;
    case JVPROTOCOL_CONFIG: // two texts: path, XML
        return 2;
    case JVPROTOCOL_ADDREQUESTS:  // u32 flag
    case JVPROTOCOL_SELECTVALUES: // u32 maximum
    case JVPROTOCOL_SAVECONFIG:   // i32 plug-in number
        return 4;
    default:
        return 0;
    }
}

bool JVProtocolHasMinLength(const JVProtocol_Data& packet, JVProtocolDirection direction)
{
    return packet.GetLength() >= JVProtocolMinLength(packet.m_code, direction);
}

bool JVPacketReader::ReadU32(uint32_t& value)
{
    if (GetRemaining() < 4)
        return false;
    value = GetU32LE(m_data + m_pos);
    m_pos += 4;
    return true;
}

bool JVPacketReader::ReadI32(int32_t& value)
{
    uint32_t raw;
    if (!ReadU32(raw))
        return false;
    value = static_cast<int32_t>(raw);
    return true;
}

bool JVPacketReader::ReadText(std::string& text)
{
    // An empty packet's data pointer may be null, so it must not reach memchr.
    if (GetRemaining() == 0)
        return false;
    const uint8_t* begin = m_data + m_pos;
    const void* zero = std::memchr(begin, 0, GetRemaining());
    if (!zero)
        return false;
    const size_t count = static_cast<const uint8_t*>(zero) - begin;
    text.assign(reinterpret_cast<const char*>(begin), count);
    // The zero byte is stepped over as well: with "ab", zero, "c" left, count is 2, the position
    // moves by 3 and the next read starts at "c".
    m_pos += count + 1;
    return true;
}

bool JVPacketReader::ReadBytes(void* out, size_t count)
{
    if (GetRemaining() < count)
        return false;
    if (count > 0)
        std::memcpy(out, m_data + m_pos, count);
    m_pos += count;
    return true;
}

bool JVPacketReader::Skip(size_t count)
{
    if (GetRemaining() < count)
        return false;
    m_pos += count;
    return true;
}

JVPacketWriter& JVPacketWriter::AppendU32(uint32_t value)
{
    uint8_t bytes[4];
    PutU32LE(bytes, value);
    return AppendBytes(bytes, sizeof(bytes));
}

JVPacketWriter& JVPacketWriter::AppendI32(int32_t value)
{
    return AppendU32(static_cast<uint32_t>(value));
}

JVPacketWriter& JVPacketWriter::AppendText(const std::string& text)
{
    m_data.insert(m_data.end(), text.c_str(), text.c_str() + std::strlen(text.c_str()) + 1);
    return *this;
}

JVPacketWriter& JVPacketWriter::AppendBytes(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // data must not point into this writer's own buffer, since the insertion may move it.
    m_data.insert(m_data.end(), bytes, bytes + count);
    return *this;
}

bool DecodeValuePositions(const JVProtocol_Data& packet,
                          std::vector<std::pair<uint32_t, uint32_t>>& pairs)
{
    pairs.clear();
    // Checked up front so that the loop cannot end on a position without its size: 12 bytes are
    // refused, 16 give two pairs, and an empty packet gives none and succeeds.
    if (packet.GetLength() % 8 != 0)
        return false;
    JVPacketReader reader(packet);
    uint32_t position, size;
    while (reader.ReadU32(position) && reader.ReadU32(size))
        pairs.emplace_back(position, size);
    return true;
}

bool DecodeAddRequests(const JVProtocol_Data& packet, uint32_t& flag, JVRecordBlock& records)
{
    JVPacketReader reader(packet);
    // flag is already written when the record check fails. A packet of 128 bytes holds the flag
    // and two records; the flag alone is valid and gives an empty block.
    if (!reader.ReadU32(flag) || reader.GetRemaining() % JVPROTOCOL_RECORD_SIZE != 0)
        return false;
    records = RecordsAt(reader, reader.GetRemaining() / JVPROTOCOL_RECORD_SIZE);
    return true;
}

JVRecordBlock DecodeRemoveRequests(const JVProtocol_Data& packet)
{
    JVPacketReader reader(packet);
    return RecordsAt(reader, reader.GetRemaining() / JVPROTOCOL_RECORD_SIZE);
}

bool DecodeRequestsAdded(const JVProtocol_Data& packet, uint32_t& flag, JVRecordBlock& added,
                         JVRecordBlock& list)
{
    JVPacketReader reader(packet);
    uint32_t n;
    if (!reader.ReadU32(flag) || !reader.ReadU32(n))
        return false;
    const size_t present = reader.GetRemaining() / JVPROTOCOL_RECORD_SIZE;
    // Bounding n by the records present also keeps the product in the skip below within the
    // packet's size.
    if (n > present)
        return false;
    // The block is taken before the skip because it starts at the reader's current position. With
    // n = 2 and five records present, added gets the first two and list the other three.
    added = RecordsAt(reader, n);
    reader.Skip(n * JVPROTOCOL_RECORD_SIZE);
    list = RecordsAt(reader, present - n);
    return true;
}

bool DecodeRequestsRemoved(const JVProtocol_Data& packet, JVRecordBlock& pairs, JVRecordBlock& list)
{
    JVPacketReader reader(packet);
    uint32_t n;
    if (!reader.ReadU32(n))
        return false;
    const size_t present = reader.GetRemaining() / JVPROTOCOL_RECORD_SIZE;
    // n comes from the peer: 2n must neither overflow nor exceed what is there.
    if (n > present / 2)
        return false;
    // With seven records present, n may be at most 3; n = 2 gives four pair records and leaves
    // three for the list.
    const size_t pairRecords = 2 * static_cast<size_t>(n);
    pairs = RecordsAt(reader, pairRecords);
    reader.Skip(pairRecords * JVPROTOCOL_RECORD_SIZE);
    list = RecordsAt(reader, present - pairRecords);
    return true;
}

bool DecodePluginConfig(const JVProtocol_Data& packet, std::string& path, std::string& xml)
{
    JVPacketReader reader(packet);
    // path is already replaced when the second text turns out to be missing. Bytes after the
    // second text are ignored.
    return reader.ReadText(path) && reader.ReadText(xml);
}

std::vector<uint8_t> EncodeRecords(const std::vector<JVRq>& requests)
{
    std::vector<uint8_t> bytes(requests.size() * JVPROTOCOL_RECORD_SIZE);
    for (size_t i = 0; i < requests.size(); ++i)
    {
        JVRqRaw raw;
        requests[i].ToRaw(raw);
        raw.CopyTo(&bytes[i * JVPROTOCOL_RECORD_SIZE]);
    }
    return bytes;
}

std::vector<JVRq> DecodeRecords(const JVRecordBlock& records)
{
    std::vector<JVRq> requests;
    requests.reserve(records.m_count);
    for (size_t i = 0; i < records.m_count; ++i)
        requests.emplace_back(JVRqRaw::FromBytes(records.Record(i)));
    return requests;
}

std::vector<uint8_t> EncodeRequestsAdded(uint32_t flag, const std::vector<uint8_t>& added,
                                         const std::vector<uint8_t>& list)
{
    JVPacketWriter writer;
    // added must hold whole records: the division drops a remainder, whose bytes the receiver
    // would then take as the start of the list.
    writer.AppendU32(flag).AppendU32(static_cast<uint32_t>(added.size() / JVPROTOCOL_RECORD_SIZE));
    writer.AppendBytes(added.data(), added.size()).AppendBytes(list.data(), list.size());
    return writer.GetData();
}

std::vector<uint8_t> EncodeRequestsRemoved(const std::vector<uint8_t>& pairs,
                                           const std::vector<uint8_t>& list)
{
    JVPacketWriter writer;
    // n counts pairs, not records: 248 bytes are four records, so n = 2. An odd record would be
    // left out of n and read as the first one of the list.
    writer.AppendU32(static_cast<uint32_t>(pairs.size() / (2 * JVPROTOCOL_RECORD_SIZE)));
    writer.AppendBytes(pairs.data(), pairs.size()).AppendBytes(list.data(), list.size());
    return writer.GetData();
}

} // namespace yrk
