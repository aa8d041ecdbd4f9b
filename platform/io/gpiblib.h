// The system's GPIB library (an NI-488.2 style C interface), loaded at run time.
// Without it GPIB is "not available" and nothing else changes.
#pragma once

#include <string>

namespace yrk
{

namespace gpib
{
// Status word bits.
constexpr int ERR = 0x8000;
constexpr int TIMO = 0x4000;
constexpr int END = 0x2000;
constexpr int CMPL = 0x0100;
// Error codes.
constexpr int EDVR = 0;
constexpr int ECIC = 1;
constexpr int ENOL = 2;
constexpr int EADR = 3;
constexpr int EARG = 4;
constexpr int EABO = 6; // I/O aborted, a time-out
constexpr int ENEB = 7;
constexpr int EBUS = 14;
// End-of-string modes (high byte of the EOS word).
constexpr int REOS = 0x0400;
constexpr int XEOS = 0x0800;
constexpr int BIN = 0x1000;
// Time-out codes: 0 none, 5 is 1 ms, 9 is 100 ms, 11 is 1 s, 13 is 10 s.
constexpr int TNONE = 0;
constexpr int T1ms = 5;
constexpr int T100ms = 9;
constexpr int T1s = 11;
constexpr int T10s = 13;
// Ends address lists of FindLstn.
constexpr unsigned short NOADDR = 0xFFFF;
} // namespace gpib

class GpibLibrary
{
public:
    // The library named by SetPath, else by the environment variable
    // JUVANO_GPIB_LIBRARY, else "libgpib.so.0"; nullptr when it cannot be loaded
    // or lacks a needed entry (LoadError then says why). A library once loaded
    // stays loaded for the life of the process.
    static GpibLibrary* Get();
    // An empty path goes back to the environment variable and the default.
    static void SetPath(const std::string& path);
    static std::string Path();
    static std::string LoadError();
    static bool IsAvailable() { return Get() != nullptr; }

    // The status word, error code and count of the calling thread's last call.
    int Status() const;
    int Error() const;
    long Count() const;

    int (*ibdev)(int board, int pad, int sad, int tmo, int eot, int eos) = nullptr;
    int (*ibonl)(int ud, int v) = nullptr;
    int (*ibclr)(int ud) = nullptr;
    int (*ibwrt)(int ud, const void* buf, long cnt) = nullptr;
    int (*ibrd)(int ud, void* buf, long cnt) = nullptr;
    int (*ibtmo)(int ud, int v) = nullptr;
    int (*ibeos)(int ud, int v) = nullptr;
    int (*ibeot)(int ud, int v) = nullptr;
    int (*ibloc)(int ud) = nullptr;
    int (*ibrsc)(int ud, int v) = nullptr;
    int (*ibsic)(int ud) = nullptr;
    void (*SendIFC)(int board) = nullptr;
    void (*FindLstn)(int board, const unsigned short* padlist, unsigned short* resultlist,
                     int limit) = nullptr;

private:
    GpibLibrary() = default;
    bool Load(const std::string& path, std::string& error);

    int (*m_threadIbsta)() = nullptr;
    int (*m_threadIberr)() = nullptr;
    long (*m_threadIbcntl)() = nullptr;
    int* m_ibsta = nullptr;
    int* m_iberr = nullptr;
    long* m_ibcntl = nullptr;
};

// The milliseconds of a time-out code (rounded up to whole ones); -1 for TNONE, no limit.
long GpibTimeoutMs(int code);

// The board number of a board name: "gpib0", "/dev/gpib1" or "2"; -1 otherwise.
int GpibBoardNumber(const std::string& name);

} // namespace yrk
