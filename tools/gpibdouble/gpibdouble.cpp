// A GPIB bus with simulated instruments on it. Every device handle is one
// connection to the simulator listening at that primary address; reads poll the
// simulator until data, END or the handle's time-out.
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
// A simulator answers every frame at once; this only bounds a hung one.
constexpr int kReplyTimeoutMs = 5000;

thread_local int t_sta = 0;
thread_local int t_err = 0;
thread_local long t_cnt = 0;

int SetStatus(int sta, int err = 0, long count = -1)
{
    if (count >= 0)
    {
        t_cnt = count;
        ibcntl = count;
        ibcnt = int(count);
    }
    t_sta = sta;
    ibsta = sta;
    if (sta & kERR)
    {
        t_err = err;
        iberr = err;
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

bool SendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool RecvAll(int fd, char* out, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kReplyTimeoutMs) <= 0)
            return false;
        const ssize_t n = ::recv(fd, out + done, size - done, 0);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// One request and its reply; false when the simulator is gone.
bool Exchange(int fd, char type, const std::string& payload, char& replyType, std::string& reply)
{
    if (!SendAll(fd, proto::Frame(type, payload)))
        return false;
    char header[proto::kHeaderSize];
    if (!RecvAll(fd, header, sizeof header))
        return false;
    const uint32_t length = proto::GetU32(header + 1);
    if (length > proto::kMaxPayload)
        return false;
    reply.assign(length, '\0');
    if (length > 0 && !RecvAll(fd, reply.data(), length))
        return false;
    replyType = header[0];
    return true;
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

// The address the simulator on the connection listens at.
bool AskAddress(int fd, int& address)
{
    char type = 0;
    std::string reply;
    if (!Exchange(fd, proto::kAddress, "", type, reply) || type != proto::kAddress ||
        reply.size() != 4)
        return false;
    address = int(proto::GetU32(reply.data()));
    return true;
}

// A connection to the simulator at `pad`, or -1.
int ConnectToAddress(int pad)
{
    for (const auto& path : SocketPaths())
    {
        const int fd = Connect(path);
        if (fd < 0)
            continue;
        int address = 0;
        if (AskAddress(fd, address) && address == pad)
            return fd;
        ::close(fd);
    }
    return -1;
}

struct Device
{
    int fd = -1; // -1 for address 0, the board's own address
    int pad = 0;
    int tmo = 11;
    int eot = 1;
    int eos = 0;
    std::mutex io;
    ~Device()
    {
        if (fd >= 0)
            ::close(fd);
    }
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

// An I/O call on a device: the handle must exist and reach a simulator.
template <class Body> int DeviceCall(int ud, Body body)
{
    auto device = FindDevice(ud);
    if (!device)
        return Fail(kEDVR);
    std::lock_guard<std::mutex> lock(device->io);
    if (device->fd < 0)
        return Fail(kENOL);
    return body(*device);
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
    return DeviceCall(ud,
                      [type](Device& d)
                      {
                          char replyType = 0;
                          std::string reply;
                          if (!Exchange(d.fd, type, "", replyType, reply) ||
                              replyType != proto::kAck)
                              return Fail(kENOL);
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
    auto device = std::make_shared<Device>();
    device->pad = pad;
    device->tmo = tmo;
    device->eot = eot;
    device->eos = eos;
    if (pad != 0)
    {
        device->fd = ConnectToAddress(pad);
        if (device->fd < 0)
        {
            Fail(kENOL);
            return -1;
        }
    }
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
    return DeviceCall(ud,
                      [buf, cnt](Device& d)
                      {
                          char replyType = 0;
                          std::string reply;
                          const std::string data(static_cast<const char*>(buf), size_t(cnt));
                          if (!Exchange(d.fd, proto::kWrite, data, replyType, reply) ||
                              replyType != proto::kAck)
                              return Fail(kENOL);
                          return SetStatus(kCMPL, 0, cnt);
                      });
}

GPIB_API int ibrd(int ud, void* buf, long cnt)
{
    if (cnt < 0 || (cnt > 0 && !buf))
        return Fail(kEARG);
    return DeviceCall(ud,
                      [buf, cnt](Device& d)
                      {
                          const long timeout = TimeoutMs(d.tmo);
                          const auto start = std::chrono::steady_clock::now();
                          const int eos = (d.eos & kREOS) ? (d.eos & 0xFF) : -1;
                          auto* out = static_cast<char*>(buf);
                          long got = 0;
                          while (got < cnt)
                          {
                              std::string request;
                              proto::PutU32(request, uint32_t(cnt - got));
                              proto::PutU32(request, uint32_t(eos));
                              char replyType = 0;
                              std::string reply;
                              if (!Exchange(d.fd, proto::kRead, request, replyType, reply) ||
                                  replyType != proto::kData || reply.empty())
                                  return SetStatus(kERR, kENOL, got);
                              const size_t n = reply.size() - 1;
                              std::memcpy(out + got, reply.data() + 1, n);
                              got += long(n);
                              if (reply[0])
                                  return SetStatus(kCMPL | kEND, 0, got);
                              if (n > 0)
                                  continue;
                              const auto waited =
                                  std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                              if (timeout >= 0 && waited >= timeout)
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
    std::vector<int> listening;
    for (const auto& path : SocketPaths())
    {
        const int fd = Connect(path);
        if (fd < 0)
            continue;
        int address = 0;
        if (AskAddress(fd, address))
            listening.push_back(address);
        ::close(fd);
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
