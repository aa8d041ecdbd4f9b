// Time from the instrument writing a record to the decoded row in the fetch thread (transport
// wait, read, block parser, decoder), median and 99th percentile.
// BM_RecordToDecodedRow: this program writes each record into a pseudo-terminal, one at a time
// with a pause between them as continuous output does, so the fetch thread is idle in its wait
// when each one arrives; timed in microseconds. The baseline, measured in the same run, is a
// bare thread that waits for input on the same kind of terminal and reads it.
// BM_SimulatorRecordToRow: the simulated instrument's continuous output at its shortest cycle;
// the record's own time stamp against the machine's clock when the row is complete. The
// simulator stamps records in whole milliseconds, so this one is up to 1 ms high.
#include <benchmark/benchmark.h>

#include "bench/fetchbenchsupport.h"
#include "controller/device/fetch/jvfetch.h"
#include "controller/device/fetch/jvfetchowner.h"
#include "controller/device/fetch/valuerecorddecoder.h"
#include "controller/device/link/vxmdevice.h"
#include "platform/io/serialport.h"
#include "tests/platform/io/ptyinstrument.h"
#include "tests/support/vxmsimprocess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kRecords = 400;
constexpr auto kPause = std::chrono::milliseconds(3);

// A record of the clock words and 20 values; the clock moves on by 1 ms per record.
std::string Record(int n)
{
    const uint64_t micros = 1765800000000000ull + uint64_t(n) * 1000;
    std::vector<uint32_t> words = {uint32_t(micros >> 32), uint32_t(micros)};
    for (int i = 0; i < 20; ++i)
        words.push_back(uint32_t(n + i));
    std::string data(words.size() * 4, '\0');
    std::memcpy(&data[0], words.data(), data.size());
    const std::string length = std::to_string(data.size());
    return "#" + std::to_string(length.size()) + length + data + "\n";
}

// Notes when each row is complete.
class TimingOwner : public yrk::JVFetchOwner
{
public:
    TimingOwner() : m_decoder(this, yrk::JVRqListManager::EntryList{})
    {
        m_decoder.Rebuild({yrk::bench::Rq("DATE_MS", 6), yrk::bench::Rq("TIME_MS", 7),
                           yrk::bench::Rq("N", 1, 0, 19)});
    }

    int GetMode() const override { return yrk::JVMODE_RECORDING; }
    yrk::wxSHM* GetSharedMemory() override { return nullptr; }
    yrk::JVRec* GetRecording() override { return nullptr; }
    unsigned GetPluginCount() const override { return 0; }
    yrk::wxIOBase* GetDeviceIO() override { return m_io; }
    void ForwardToExclusivePlugin(const char*, size_t) override {}
    wxEvtHandler* GetFetchEventTarget() override { return nullptr; }
    bool OnDeviceData(const uint32_t* words, size_t count) override
    {
        return m_decoder.AddWords(words, count, [this] { RowDone(); }) == 1;
    }

    void RowDone()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_doneAt = Clock::now();
            ++m_rows;
            if (m_keepTimes)
                m_rowTimes.emplace_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count(),
                                        m_decoder.GetTimeStamp());
        }
        m_changed.notify_all();
    }
    // The machine's clock when each row was complete, and the rows' own time stamps.
    std::vector<std::pair<int64_t, uint64_t>> m_rowTimes;
    bool m_keepTimes = false;

    // Waits for row number n (1 based); when it was complete.
    Clock::time_point WaitRow(int n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_rows >= n; });
        return m_doneAt;
    }

    yrk::ValueRecordDecoder m_decoder;
    yrk::wxIOBase* m_io = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::time_point m_doneAt;
    int m_rows = 0;
};

void Report(benchmark::State& state, std::vector<double> micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

bool OpenTerminal(yrk::test::PtyInstrument& pty, yrk::wxSerialPort& port, benchmark::State& state)
{
    yrk::SerialSettings settings;
    settings.baudRate = 115200;
    if (port.Open(pty.SlavePath().c_str(), &settings) == 0)
        return true;
    state.SkipWithError("no pseudo-terminal");
    return false;
}

// One record per iteration, after a pause; waitDone(n) gives when record n (1 based) was taken.
template <class WaitDone>
std::vector<double> TimeRecords(benchmark::State& state, yrk::test::PtyInstrument& pty,
                                WaitDone waitDone)
{
    std::vector<double> latencies;
    int n = 0;
    for (auto _ : state)
    {
        std::this_thread::sleep_for(kPause);
        const std::string record = Record(n++);
        const Clock::time_point written = Clock::now();
        pty.Feed(record);
        const std::chrono::duration<double> took = waitDone(n) - written;
        state.SetIterationTime(took.count());
        latencies.push_back(took.count() * 1e6);
    }
    return latencies;
}

void BM_RecordToDecodedRow(benchmark::State& state)
{
    yrk::test::PtyInstrument pty;
    yrk::wxSerialPort port;
    if (!OpenTerminal(pty, port, state))
        return;
    TimingOwner owner;
    owner.m_io = &port;
    yrk::JVFetch fetch(&owner, &owner.m_decoder);
    fetch.Create();
    fetch.Run();
    const std::vector<double> latencies =
        TimeRecords(state, pty, [&](int n) { return owner.WaitRow(n); });
    fetch.Stop();
    Report(state, latencies);
}

void BM_BareTerminalBaseline(benchmark::State& state)
{
    yrk::test::PtyInstrument pty;
    yrk::wxSerialPort port;
    if (!OpenTerminal(pty, port, state))
        return;
    const size_t recordSize = Record(0).size();
    std::mutex mutex;
    std::condition_variable changed;
    Clock::time_point doneAt;
    int records = 0;
    std::atomic<bool> stop{false};
    std::thread reader(
        [&]
        {
            char buf[4096];
            size_t got = 0;
            while (!stop)
            {
                const int n = port.Read(buf, sizeof buf);
                if (n > 0)
                    got += size_t(n);
                else
                    port.WaitReadable(25);
                for (; got >= recordSize; got -= recordSize)
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    doneAt = Clock::now();
                    ++records;
                    changed.notify_all();
                }
            }
        });
    const std::vector<double> latencies = TimeRecords(
        state, pty,
        [&](int n)
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return records >= n; });
            return doneAt;
        });
    stop = true;
    reader.join();
    Report(state, latencies);
}

void BM_SimulatorRecordToRow(benchmark::State& state)
{
    // The simulator's clock keeps UTC: read as local time that is UTC here.
    setenv("TZ", "UTC0", 1);
    tzset();
    std::unique_ptr<yrk::test::SimProcess> sim;
    try
    {
        yrk::test::SimOptions options;
        options.args = {"--deterministic"};
        sim = std::make_unique<yrk::test::SimProcess>(options);
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    yrk::VXMDevice device(
        yrk::DeviceData(yrk::INTERFACE_SERIAL, wxString::FromUTF8(sim->Link()), 115200));
    if (device.Connect() != 0)
    {
        state.SkipWithError("no connection to the simulator");
        return;
    }
    device.SetLanguage(yrk::VXMDevice::kLanguageShort);
    device.Write("*CLS;FRMT 1;CYCL 0.05");
    device.ClearStatus();
    TimingOwner owner;
    owner.m_io = device.GetIO();
    owner.m_keepTimes = true;
    owner.m_decoder.Rebuild(
        {yrk::bench::Rq("DATE_MS", 6), yrk::bench::Rq("TIME_MS", 7), yrk::bench::Rq("UTRMS", 2)});
    yrk::JVFetch fetch(&owner, &owner.m_decoder);
    fetch.Create();
    fetch.Run();
    const std::string start = "ACTN;*TST? 20;*TST? 21;UTRMS1?\nCONT ON\n";
    owner.m_io->Writev(start.data(), start.size(), 3000);
    int n = 0;
    for (auto _ : state)
    {
        owner.WaitRow(++n);
    }
    const std::string stop = "CONT OFF\n";
    owner.m_io->Writev(stop.data(), stop.size(), 3000);
    fetch.Stop();
    std::vector<double> latencies;
    for (const auto& [decodedUs, stampMs] : owner.m_rowTimes)
        latencies.push_back(double(decodedUs) - double(stampMs) * 1000.0);
    Report(state, latencies);
}

} // namespace

BENCHMARK(BM_RecordToDecodedRow)
    ->Iterations(kRecords)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulatorRecordToRow)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTerminalBaseline)
    ->Iterations(kRecords)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
