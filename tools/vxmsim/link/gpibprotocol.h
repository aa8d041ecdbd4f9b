#pragma once
// How the GPIB test double (tools/gpibdouble) and the simulator talk over the
// Unix-domain socket given with --gpib-socket. Each frame is one type byte, a
// 4-byte little-endian payload length and the payload. The double asks, the
// simulator answers every frame with exactly one frame.
//
//   'A'  ""                      -> 'A' u32 primary address
//   'W'  data bytes              -> 'K' ""        (the bytes reach the instrument)
//   'R'  u32 max, i32 eos (-1)   -> 'D' u8 end, data bytes (empty: nothing to read yet)
//   'C'  ""                      -> 'K' ""        (device clear)
//   'L'  ""                      -> 'K' ""        (go to local)
#include <cstdint>
#include <string>

namespace yrk::sim::gpib
{

constexpr char kAddress = 'A';
constexpr char kWrite = 'W';
constexpr char kRead = 'R';
constexpr char kClear = 'C';
constexpr char kLocal = 'L';
constexpr char kAck = 'K';
constexpr char kData = 'D';
constexpr size_t kHeaderSize = 5;
constexpr uint32_t kMaxPayload = 1u << 24;

inline void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline uint32_t GetU32(const char* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

inline std::string Frame(char type, const std::string& payload)
{
    std::string out(1, type);
    PutU32(out, static_cast<uint32_t>(payload.size()));
    return out + payload;
}

} // namespace yrk::sim::gpib
