#pragma once
// How the GPIB test double (tools/gpibdouble) and the simulator talk over the
// Unix-domain socket given with --gpib-socket. Each frame is one type byte, a
// 4-byte little-endian payload length and the payload. The double asks, the
// simulator answers every frame with exactly one frame, in order.
//
//   'A'  ""                          -> 'A' u32 primary address
//   'W'  u64 by, data bytes          -> 'K' ""        (the bytes reach the instrument)
//   'R'  u64 by, u32 max, i32 eos    -> 'D' u8 end, data bytes (empty: nothing to read yet)
//   'C'  u64 by                      -> 'K' ""        (device clear)
//   'L'  u64 by                      -> 'K' ""        (go to local)
//
// `by` is the moment the board gives up on the transfer (its device time-out), in nanoseconds
// of the steady clock both processes share (CLOCK_MONOTONIC); 0 is no time-out. A frame the
// simulator comes to only after that moment (it was stopped, or held off) is not carried out:
// it is answered 'X' "", as a device that never took the bytes, and the double has already
// reported the time-out. eos is -1 when no end-of-string byte ends a read.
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
constexpr char kLate = 'X';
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

inline void PutU64(std::string& out, uint64_t v)
{
    PutU32(out, static_cast<uint32_t>(v & 0xFFFFFFFFu));
    PutU32(out, static_cast<uint32_t>(v >> 32));
}

inline uint64_t GetU64(const char* p)
{
    return uint64_t(GetU32(p)) | (uint64_t(GetU32(p + 4)) << 32);
}

constexpr size_t kDeadlineSize = 8;

inline std::string Frame(char type, const std::string& payload)
{
    std::string out(1, type);
    PutU32(out, static_cast<uint32_t>(payload.size()));
    return out + payload;
}

} // namespace yrk::sim::gpib
