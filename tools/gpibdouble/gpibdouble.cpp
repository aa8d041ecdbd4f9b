// A GPIB bus with simulated instruments on it. Every device handle is one
// connection to the simulator listening at that primary address; reads poll the
// simulator until data, END or the handle's time-out, and every transfer ends at
// the handle's time-out as a board's does, also when the simulator does not answer
// at all (stopped, or held off).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tools/gpibdouble/simconnection.h"
#include "tools/vxmsim/link/gpibprotocol.h"

#define GPIB_API extern "C" __attribute__((visibility("default")))

// The driver's status of the last call, also as data symbols (the per-thread
// copies are behind ThreadIbsta and friends).
extern "C"
{
    __attribute__((visibility("default"))) int ibsta = 0;
    __attribute__((visibility("default"))) int iberr = 0;
    __attribute__((visibility("default"))) int ibcnt = 0;
    __attribute__((visibility("default"))) long ibcntl = 0;
}

namespace
{

namespace proto = yrk::sim::gpib;
using yrk::gpibdouble::Clock;
using yrk::gpibdouble::SimConnection;

constexpr int kERR = 0x8000;
constexpr int kTIMO = 0x4000;
constexpr int kEND = 0x2000;
constexpr int kCMPL = 0x0100;

constexpr int kEDVR = 0;
constexpr int kENOL = 2;
constexpr int kEARG = 4;
constexpr int kEABO = 6;
constexpr int kENEB = 7;

constexpr int kREOS = 0x0400;
constexpr unsigned short kNOADDR = 0xFFFF;

// The only board: gpib0.
constexpr int kBoards = 1;
// Device handles start above every board number, so ibonl(board, 0) never
// closes a device.
constexpr int kFirstDevice = 32;
// A simulator answers every frame at once. Where no device time-out bounds the wait (the
// address questions of FindLstn, a handle with TNONE), this bounds a hung one, which then counts
// as gone.
constexpr int kHungSimulatorMs = 5000;
// A board's handshake takes microseconds, but the simulator is a process a loaded machine may
// hold off for a while: a frame is given at least this long, so that a short time-out code
// does not turn a busy machine into a silent instrument.
constexpr long kShortestFrameMs = 100;
// How much longer than the moment the board gives up the reply is waited for: a frame the
// simulator carried out just in time is answered a moment later.
constexpr long kReplyMarginMs = 50;

thread_local int t_sta = 0;
thread_local int t_err = 0;
thread_local long t_cnt = 0;

int SetStatus(int sta, int err = 0, long count = -1)
{
    // A program may call from two threads at once (a device search beside the goodbye); the
    // shared copies are written whole, as a driver's are, so that neither call tears the other's.
    if (count >= 0)
    {
        t_cnt = count;
        __atomic_store_n(&ibcntl, count, __ATOMIC_RELAXED);
        __atomic_store_n(&ibcnt, int(count), __ATOMIC_RELAXED);
    }
    t_sta = sta;
    __atomic_store_n(&ibsta, sta, __ATOMIC_RELAXED);
    if (sta & kERR)
    {
        t_err = err;
        __atomic_store_n(&iberr, err, __ATOMIC_RELAXED);
    }
    return sta;
}

int Fail(int err)
{
    return SetStatus(kERR, err);
}

long TimeoutMs(int code)
{
    static const long kMs[] = {-1,  0,   0,    0,    1,     1,     3,      10,     30,
                               100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 1000000};
    if (code < 0 || code > 17)
        return 1000;
    return kMs[code];
}

// The moments of one transfer on a handle with time-out code `tmo`.
struct Limits
{
    Clock::time_point start;
    long timeoutMs;             // the device's time-out; -1 for none
    Clock::time_point giveUpAt; // the frames' moment to be carried out by; none for TNONE
    Clock::time_point replyBy;  // the replies' moment to have come by
};

Limits LimitsFor(int tmo)
{
    Limits limits;
    limits.start = Clock::now();
    limits.timeoutMs = TimeoutMs(tmo);
    if (limits.timeoutMs < 0)
    {
        limits.replyBy = limits.start + std::chrono::milliseconds(kHungSimulatorMs);
        return limits;
    }
    limits.giveUpAt =
        limits.start + std::chrono::milliseconds(std::max(limits.timeoutMs, kShortestFrameMs));
    limits.replyBy = limits.giveUpAt + std::chrono::milliseconds(kReplyMarginMs);
    return limits;
}

// The status of a transfer that did not end well: a time-out as a board reports it (the
// bytes before it counted; -1 leaves the count as it was), or the device gone; a handle
// without time-out whose simulator hangs counts as gone too.
int FailedTransfer(SimConnection::Outcome outcome, char replyType, const Limits& limits, long count)
{
    const bool late = outcome == SimConnection::Outcome::TimedOut ||
                      (outcome == SimConnection::Outcome::Done && replyType == proto::kLate);
    if (late && limits.timeoutMs >= 0)
        return SetStatus(kERR | kTIMO, kEABO, count);
    return SetStatus(kERR, kENOL, count);
}

std::vector<std::string> SocketPaths()
{
    std::vector<std::string> paths;
    const char* env = std::getenv("JUVANO_GPIB_SOCKETS");
    std::string all = env ? env : "";
    size_t start = 0;
    while (start <= all.size())
    {
        const size_t colon = all.find(':', start);
        const std::string piece = all.substr(start, colon - start);
        if (!piece.empty())
            paths.push_back(piece);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return paths;
}

int Connect(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    std::strcpy(addr.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A connection to every simulator, each asked at once for the address it listens at.
std::vector<std::unique_ptr<SimConnection>> AskEveryAddress()
{
    std::vector<std::unique_ptr<SimConnection>> asked;
    for (const auto& path : SocketPaths())
    {
        const int fd = Connect(path);
        if (fd < 0)
            continue;
        auto connection = std::make_unique<SimConnection>(fd);
        if (connection->Start(proto::kAddress, "", {}))
            asked.push_back(std::move(connection));
    }
    return asked;
}

// The address a connection asked by AskEveryAddress answered by `replyBy`: the address, -1 when
// its simulator has not answered yet (the question stays in flight), -2 when it is gone.
int TakeAddress(SimConnection& connection, Clock::time_point replyBy)
{
    char type = 0;
    std::string reply;
    const auto outcome = connection.Finish(replyBy, type, reply);
    if (outcome == SimConnection::Outcome::TimedOut)
        return -1;
    if (outcome != SimConnection::Outcome::Done || type != proto::kAddress || reply.size() != 4)
        return -2;
    return int(proto::GetU32(reply.data()));
}

struct Device
{
    // The connection to the simulator listening at the device's address, found at its first
    // transfer; none for address 0, the board's own address.
    std::unique_ptr<SimConnection> link;
    // Until then, the connections to the simulators whose address has not come yet.
    std::vector<std::unique_ptr<SimConnection>> unanswered;
    bool searched = false;
    int pad = 0;
    int tmo = 11;
    int eot = 1;
    int eos = 0;
    std::mutex io;
};

std::mutex g_devicesLock;
std::map<int, std::shared_ptr<Device>> g_devices;
int g_nextHandle = kFirstDevice;

std::shared_ptr<Device> FindDevice(int ud)
{
    std::lock_guard<std::mutex> lock(g_devicesLock);
    auto it = g_devices.find(ud);
    return it == g_devices.end() ? nullptr : it->second;
}

bool IsBoard(int ud)
{
    return ud >= 0 && ud < kBoards;
}

// How the search for a device's listener came out.
enum class Listener
{
    Found,
    Missing, // every simulator answered, none at the device's address
    Silent   // one has not answered yet: it may be the device, which then does not take the bytes
};

// A board addresses a device only when it transfers: the first transfer finds the simulator at
// the device's address, within the transfer's own time.
Listener FindListener(Device& d, Clock::time_point replyBy)
{
    if (!d.searched)
    {
        d.unanswered = AskEveryAddress();
        d.searched = true;
    }
    for (size_t i = 0; i < d.unanswered.size() && !d.link;)
    {
        const int address = TakeAddress(*d.unanswered[i], replyBy);
        if (address == -1)
        {
            ++i;
            continue;
        }
        if (address == d.pad)
            d.link = std::move(d.unanswered[i]);
        d.unanswered.erase(d.unanswered.begin() + long(i));
    }
    if (d.link)
    {
        d.unanswered.clear();
        return Listener::Found;
    }
    return d.unanswered.empty() ? Listener::Missing : Listener::Silent;
}

// An I/O call on a device: the handle must exist and reach a simulator; the body gets the
// transfer's moments, which the search for the listener shares. countOnFailure: the count a
// transfer that reached nobody leaves (-1: as it was).
template <class Body> int DeviceCall(int ud, long countOnFailure, Body body)
{
    auto device = FindDevice(ud);
    if (!device)
        return Fail(kEDVR);
    std::lock_guard<std::mutex> lock(device->io);
    const Limits limits = LimitsFor(device->tmo);
    if (!device->link)
    {
        // Nobody to take the bytes: none counted.
        if (device->pad == 0)
            return SetStatus(kERR, kENOL, countOnFailure);
        switch (FindListener(*device, limits.replyBy))
        {
        case Listener::Found:
            break;
        case Listener::Missing:
            return SetStatus(kERR, kENOL, countOnFailure);
        case Listener::Silent:
            return FailedTransfer(SimConnection::Outcome::TimedOut, 0, limits, countOnFailure);
        }
    }
    return body(*device, limits);
}

// A device option kept by the double; the board takes every option and keeps none.
int SetOption(int ud, int Device::*option, int v)
{
    if (IsBoard(ud))
        return SetStatus(kCMPL);
    auto device = FindDevice(ud);
    if (!device)
        return Fail(kEDVR);
    std::lock_guard<std::mutex> lock(device->io);
    (*device).*option = v;
    return SetStatus(kCMPL);
}

int SimpleRequest(int ud, char type)
{
    if (IsBoard(ud))
        return SetStatus(kCMPL);
    return DeviceCall(ud, -1,
                      [type](Device& d, const Limits& limits)
                      {
                          char replyType = 0;
                          std::string reply;
                          const auto outcome = d.link->Transfer(type, "", limits.giveUpAt,
                                                                limits.replyBy, replyType, reply);
                          if (outcome != SimConnection::Outcome::Done || replyType != proto::kAck)
                              return FailedTransfer(outcome, replyType, limits, -1);
                          // Device clear empties the device's output, what came late too.
                          if (type == proto::kClear)
                          {
                              d.link->Early().clear();
                              d.link->EarlyEnd() = false;
                          }
                          return SetStatus(kCMPL);
                      });
}

} // namespace

GPIB_API int ibdev(int board, int pad, int sad, int tmo, int eot, int eos)
{
    if (board < 0 || board >= kBoards)
    {
        Fail(kENEB);
        return -1;
    }
    if (pad < 0 || pad > 30 || tmo < 0 || tmo > 17)
    {
        Fail(kEARG);
        return -1;
    }
    // A board's ibdev makes a handle and asks nothing on the bus: a missing or silent listener
    // is found by the first transfer.
    auto device = std::make_shared<Device>();
    device->pad = pad;
    device->tmo = tmo;
    device->eot = eot;
    device->eos = eos;
    std::lock_guard<std::mutex> lock(g_devicesLock);
    const int ud = g_nextHandle++;
    g_devices[ud] = device;
    SetStatus(kCMPL);
    return ud;
}

GPIB_API int ibonl(int ud, int v)
{
    if (IsBoard(ud))
        return SetStatus(kCMPL);
    std::shared_ptr<Device> device;
    {
        std::lock_guard<std::mutex> lock(g_devicesLock);
        auto it = g_devices.find(ud);
        if (it == g_devices.end())
            return Fail(kEDVR);
        if (v == 0)
        {
            device = it->second; // closed when the last user lets go
            g_devices.erase(it);
        }
    }
    return SetStatus(kCMPL);
}

GPIB_API int ibclr(int ud)
{
    return SimpleRequest(ud, proto::kClear);
}

GPIB_API int ibloc(int ud)
{
    return SimpleRequest(ud, proto::kLocal);
}

GPIB_API int ibwrt(int ud, const void* buf, long cnt)
{
    if (cnt < 0 || (cnt > 0 && !buf))
        return Fail(kEARG);
    return DeviceCall(ud, 0,
                      [buf, cnt](Device& d, const Limits& limits)
                      {
                          char replyType = 0;
                          std::string reply;
                          const std::string data(static_cast<const char*>(buf), size_t(cnt));
                          const auto outcome =
                              d.link->Transfer(proto::kWrite, data, limits.giveUpAt, limits.replyBy,
                                               replyType, reply);
                          // The simulator takes a write whole or not at all: a time-out counts
                          // no byte.
                          if (outcome != SimConnection::Outcome::Done || replyType != proto::kAck)
                              return FailedTransfer(outcome, replyType, limits, 0);
                          return SetStatus(kCMPL, 0, cnt);
                      });
}

GPIB_API int ibrd(int ud, void* buf, long cnt)
{
    if (cnt < 0 || (cnt > 0 && !buf))
        return Fail(kEARG);
    return DeviceCall(ud, 0,
                      [buf, cnt](Device& d, const Limits& limits)
                      {
                          const int eos = (d.eos & kREOS) ? (d.eos & 0xFF) : -1;
                          auto* out = static_cast<char*>(buf);
                          long got = 0;
                          // What a read that timed out brought afterwards comes first.
                          std::string& early = d.link->Early();
                          if (!early.empty())
                          {
                              got = std::min<long>(cnt, long(early.size()));
                              std::memcpy(out, early.data(), size_t(got));
                              early.erase(0, size_t(got));
                              if (early.empty() && d.link->EarlyEnd())
                              {
                                  d.link->EarlyEnd() = false;
                                  return SetStatus(kCMPL | kEND, 0, got);
                              }
                          }
                          while (got < cnt)
                          {
                              std::string request;
                              proto::PutU32(request, uint32_t(cnt - got));
                              proto::PutU32(request, uint32_t(eos));
                              char replyType = 0;
                              std::string reply;
                              const auto outcome =
                                  d.link->Transfer(proto::kRead, request, limits.giveUpAt,
                                                   limits.replyBy, replyType, reply);
                              if (outcome != SimConnection::Outcome::Done ||
                                  replyType != proto::kData || reply.empty())
                                  return FailedTransfer(outcome, replyType, limits, got);
                              const size_t n = reply.size() - 1;
                              std::memcpy(out + got, reply.data() + 1, n);
                              got += long(n);
                              if (reply[0])
                                  return SetStatus(kCMPL | kEND, 0, got);
                              if (n > 0)
                                  continue;
                              const auto waited =
                                  std::chrono::duration_cast<std::chrono::milliseconds>(
                                      Clock::now() - limits.start)
                                      .count();
                              if (limits.timeoutMs >= 0 && waited >= limits.timeoutMs)
                                  return SetStatus(kERR | kTIMO, kEABO, got);
                              std::this_thread::sleep_for(std::chrono::milliseconds(2));
                          }
                          return SetStatus(kCMPL, 0, got);
                      });
}

GPIB_API int ibtmo(int ud, int v)
{
    if (v < 0 || v > 17)
        return Fail(kEARG);
    return SetOption(ud, &Device::tmo, v);
}

GPIB_API int ibeos(int ud, int v)
{
    return SetOption(ud, &Device::eos, v);
}

GPIB_API int ibeot(int ud, int v)
{
    return SetOption(ud, &Device::eot, v);
}

GPIB_API int ibrsc(int ud, int v)
{
    return IsBoard(ud) ? SetStatus(kCMPL) : Fail(kENEB);
}

GPIB_API int ibsic(int ud)
{
    return IsBoard(ud) ? SetStatus(kCMPL) : Fail(kENEB);
}

GPIB_API void SendIFC(int board)
{
    if (IsBoard(board))
        SetStatus(kCMPL);
    else
        Fail(kENEB);
}

GPIB_API void FindLstn(int board, const unsigned short* padlist, unsigned short* resultlist,
                       int limit)
{
    if (!IsBoard(board))
    {
        Fail(kENEB);
        return;
    }
    if (!padlist || !resultlist || limit <= 0)
    {
        Fail(kEARG);
        return;
    }
    // Every listener is asked at once, and a hung one holds the search no longer than once.
    std::vector<int> listening;
    const auto replyBy = Clock::now() + std::chrono::milliseconds(kHungSimulatorMs);
    for (const auto& connection : AskEveryAddress())
    {
        const int address = TakeAddress(*connection, replyBy);
        if (address >= 0)
            listening.push_back(address);
    }
    long found = 0;
    for (const unsigned short* p = padlist; *p != kNOADDR; ++p)
    {
        const int pad = *p & 0xFF;
        bool present = false;
        for (int address : listening)
            present = present || address == pad;
        if (!present)
            continue;
        if (found >= limit)
        {
            SetStatus(kERR, kEARG, found);
            return;
        }
        resultlist[found++] = *p;
    }
    if (found < limit)
        resultlist[found] = kNOADDR;
    SetStatus(kCMPL, 0, found);
}

GPIB_API int ThreadIbsta(void)
{
    return t_sta;
}

GPIB_API int ThreadIberr(void)
{
    return t_err;
}

GPIB_API int ThreadIbcnt(void)
{
    return int(t_cnt);
}

GPIB_API long ThreadIbcntl(void)
{
    return t_cnt;
}
