// --paced: the pseudo-terminal carries bytes at the pace of a serial line at the instrument's baud
// rate (ten bit times a byte), so that a reader finds a long answer or record half arrived, as
// it does on a real line.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "tests/support/vxmsimprocess.h"
#include "tests/tools/vxmsim/link/ttyclient.h"
#include "tools/vxmsim/link/pacedline.h"

using yrk::sim::PacedLine;
using yrk::test::SimOptions;
using yrk::test::SimProcess;
using yrk::test::TtyClient;

namespace
{

constexpr int64_t kMs = 1000000;

// What a reader finds waiting the moment an answer begins to arrive, and how long the whole
// answer of `size` bytes took from the query on (it cannot begin before the query was sent).
struct Arrival
{
    std::string first;
    std::string all;
    double seconds = 0;
};

Arrival ReadAnswer(TtyClient& tty, const std::string& query, size_t size)
{
    Arrival arrival;
    const auto start = std::chrono::steady_clock::now();
    tty.Write(query);
    if (!tty.Readable(10000))
        return arrival;
    char buffer[8192];
    const ssize_t n = ::read(tty.Fd(), buffer, sizeof buffer);
    if (n > 0)
        arrival.first.assign(buffer, size_t(n));
    arrival.all = arrival.first + tty.ReadBytes(size - arrival.first.size(), 20000);
    arrival.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return arrival;
}

// The processor time (user and system) the process has used so far, in seconds.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The name in parentheses may hold blanks; utime and stime are the 12th and 13th fields
    // after it.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::stol(field);
    return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

TEST(PacedLine, EachByteTakesTenBitTimes)
{
    struct Case
    {
        long baud;
        int64_t byteNs;
    } cases[] = {{9600, 1041666}, {115200, 86805}, {921600, 10850}};
    for (const Case& c : cases)
        EXPECT_EQ(PacedLine(c.baud).ByteNs(), c.byteNs) << c.baud;
}

TEST(PacedLine, ALineCarriesQueuedBytesAtItsPaceAndStartsAgainWhenIdle)
{
    PacedLine line(9600); // 1.04 ms a byte
    const int64_t t0 = 1000 * kMs;
    line.Wake(t0);
    EXPECT_EQ(line.Ready(t0), 0u) << "nothing has arrived the moment the first byte goes";
    EXPECT_EQ(line.Ready(t0 + 10 * kMs), 9u);
    line.Sent(9);
    EXPECT_EQ(line.Ready(t0 + 10 * kMs), 0u);
    EXPECT_EQ(line.NextNs(), t0 + 10 * line.ByteNs());
    // The line still sends when more bytes are queued: they follow, they do not start anew.
    line.Wake(t0 + 10 * kMs);
    EXPECT_EQ(line.Ready(t0 + 21 * kMs), 10u);
    line.Sent(10);
    // Idle for a second: the next byte takes its own time from now, the idle time gives no
    // head start.
    const int64_t later = t0 + 1000 * kMs;
    line.Wake(later);
    EXPECT_EQ(line.Ready(later), 0u);
    EXPECT_EQ(line.Ready(later + 3 * line.ByteNs()), 3u);
}

// A long text answer over a paced link comes in parts, and no faster than the baud rate lets
// it; over the plain link it is there at once.
TEST(PacedLink, ALongAnswerArrivesAtTheBaudRate)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        speed_t speed;
        long baud;
        bool paced;
    } cases[] = {
        {"paced 9600", {"--paced", "--baud", "9600"}, B9600, 9600, true},
        {"paced 115200", {"--paced"}, B115200, 115200, true},
        {"plain 9600", {"--baud", "9600"}, B9600, 9600, false},
    };
    // UHARM1?: the hundred harmonics of channel 1 as text, 700 bytes.
    const std::string query = "UHARM1?\n";
    size_t size = 0;
    {
        SimProcess sim(SimOptions{"VXM240", {"--deterministic"}});
        TtyClient tty(sim.Link());
        size = tty.Query(query).size();
        ASSERT_GE(size, 700u);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SimOptions options;
        options.args = {"--deterministic"};
        options.args.insert(options.args.end(), c.args.begin(), c.args.end());
        SimProcess sim(options);
        TtyClient tty(sim.Link(), c.speed);
        const Arrival arrival = ReadAnswer(tty, query, size);
        ASSERT_EQ(arrival.all.size(), size);
        EXPECT_EQ(arrival.all.back(), '\n');
        if (c.paced)
        {
            // The line needs ten bit times a byte; what came first is a small part of it.
            EXPECT_LT(arrival.first.size(), size / 2) << arrival.first.size();
            EXPECT_GE(arrival.seconds, double(size) * 10 / double(c.baud));
        }
        else
        {
            // At once: one write of the simulator, which the reader finds (nearly) whole.
            EXPECT_GT(arrival.first.size(), size / 2) << arrival.first.size();
        }
    }
}

// A controller that stops reading fills the paced line; the simulator then waits for it to
// read, as over the plain link, and does not spin. Nothing of the answers is lost meanwhile.
TEST(PacedLink, ALineTheControllerDoesNotReadLeavesTheSimulatorIdle)
{
    SimProcess sim(SimOptions{"VXM240", {"--deterministic", "--paced", "--baud", "921600"}});
    TtyClient tty(sim.Link(), B921600);
    const std::string query = "UHARM1?\n";
    const size_t size = tty.Query(query).size();
    ASSERT_GE(size, 700u);
    // Some 280 kB of answers: far more than the pseudo-terminal holds, which at 92 kB/s is
    // full within a second.
    constexpr int kQueries = 400;
    std::string queries;
    for (int i = 0; i < kQueries; ++i)
        queries += query;
    const double before = CpuSeconds(sim.Pid());
    tty.Write(queries);
    // The interval over which the simulator's processor time is measured.
    const auto interval = std::chrono::milliseconds(2500);
    std::this_thread::sleep_for(interval);
    const double used = CpuSeconds(sim.Pid()) - before;
    EXPECT_LT(used, 0.25 * std::chrono::duration<double>(interval).count())
        << "seconds of processor time while the line was full";
    EXPECT_EQ(tty.ReadBytes(size * kQueries, 30000).size(), size * kQueries);
}
