// The sampling memory's transfer from the simulator into a sampling-value recording, beside
// plain reads of the same answers from the same pseudo-terminal in the same run; and how much a
// whole VXM360 transient (u, i and p of a channel around the event) raises the process's peak
// memory, which the block-by-block transfer keeps to about one block per quantity.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <wx/filename.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "controller/device/sampling/samplingsetup.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"
#include "tests/controller/device/modelsim.h"

namespace
{

using namespace yrk;
using Clock = std::chrono::steady_clock;

struct TempFolder
{
    std::string path = test::MakeTempDir("samplingbench");
    ~TempFolder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
};

// One WAVE answer read straight from the terminal: the query written, then bytes until the
// block and its line end are in.
bool RawBlock(int fd, const std::string& query, std::vector<char>& buffer)
{
    const std::string line = query + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return false;
    size_t have = 0;
    size_t want = 0; // known once the block's header is in
    for (;;)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return false;
        const ssize_t got = ::read(fd, buffer.data() + have, buffer.size() - have);
        if (got <= 0)
            return false;
        have += static_cast<size_t>(got);
        if (want == 0 && have >= 2 && buffer[0] == '#')
        {
            const size_t digits = static_cast<size_t>(buffer[1] - '0');
            if (have >= 2 + digits)
                want = 2 + digits + std::stoul(std::string(buffer.data() + 2, digits)) + 1;
        }
        if (want != 0 && have >= want)
            return true;
        if (have == buffer.size())
            return false;
    }
}

// TransferSamples of the latest samples of u1 and i1 into a new file, timed; the same WAVE
// queries read raw from the terminal between its iterations, timed apart. The ratio is the
// transfer's speed against the raw reads'.
void BM_TransferSamplesAgainstRawPtyReads(benchmark::State& state)
{
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    test::ModelOnSim sim("VXM240", true, {"--deterministic", "--set", "memory=90000"});
    SamplingSetup setup(&sim.Dev());
    const std::vector<JVSamplingRq> requests{{'u', 1, 0, 0}, {'i', 1, 0, 0}};
    if (setup.SetupMemory() != 0 || (setup.SetRequests(requests), setup.RecordSamples(n)) != 0)
    {
        state.SkipWithError("the simulator's memory did not fill");
        return;
    }
    const int32_t last = setup.GetWaveformParams().m_memoryStop;
    const int32_t first = setup.FreeTransferStart(n);
    // A second door to the same terminal; the model object reads nothing meanwhile.
    const int fd = ::open(sim.Sim().Link().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
    {
        state.SkipWithError("the terminal does not open twice");
        return;
    }
    std::vector<std::string> queries;
    for (JVSamplingRq q : requests)
    {
        q.SetRange(first, last);
        int32_t count = 0;
        for (int32_t b = 0;; ++b)
        {
            const wxString query = q.GetBlockQuery(b, SamplingSetup::BlockSize, &count);
            if (query.empty())
                break;
            queries.push_back(query.ToStdString());
        }
    }
    std::vector<char> buffer(SamplingSetup::BlockSize * 4 + 64);
    TempFolder folder;
    double transferSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state)
    {
        auto* header = static_cast<JVWaveRecordHeader*>(NewWaveRecordHeader(requests));
        header->SetWaveformParams(setup.GetWaveformParams());
        JVRec rec(JVREC_SAMPLING, header);
        if (!rec.Create(folder.path + "/b.jvs"))
        {
            state.SkipWithError("no file");
            break;
        }
        const auto start = Clock::now();
        const int result = setup.TransferSamples(first, last, SamplingSetup::BlockSize, 5, &rec);
        const bool flushed = rec.Flush();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rec.Close();
        if (result != 0 || !flushed)
        {
            state.SkipWithError("the transfer failed");
            break;
        }
        state.SetIterationTime(seconds);
        transferSeconds += seconds;

        const auto rawStart = Clock::now();
        for (const std::string& query : queries)
        {
            if (!RawBlock(fd, query, buffer))
            {
                state.SkipWithError("a raw read failed");
                break;
            }
        }
        rawSeconds += std::chrono::duration<double>(Clock::now() - rawStart).count();
    }
    ::close(fd);
    const double bytes = double(n) * 4.0 * double(requests.size()) * double(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    if (transferSeconds > 0 && rawSeconds > 0)
    {
        state.counters["transfer_MBps"] = bytes / transferSeconds / 1e6;
        state.counters["raw_MBps"] = bytes / rawSeconds / 1e6;
        // At least 0.5 is wanted: the file and the parser cost at most as much as the reads.
        state.counters["ratio_to_raw"] = rawSeconds / transferSeconds;
    }
}
BENCHMARK(BM_TransferSamplesAgainstRawPtyReads)
    ->Arg(90000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length + 1));
    return -1;
}

// One event of a VXM360 transient search with the instrument's own counts (131071 before the
// trigger, 131073 after) for u1, i1 and p1, stored into a file: the peak resident memory it
// adds, measured from a peak reset to the resident size just before.
void BM_FullVxm360TransientPeakMemory(benchmark::State& state)
{
    test::ModelOnSim sim("VXM360", true, {"--deterministic"});
    SamplingSetup setup(&sim.Dev());
    if (setup.SetupMemory() != 0 || !setup.SetupTrigger())
    {
        state.SkipWithError("no sampling set-up");
        return;
    }
    setup.SetRequests({{'u', 1, 0, 0}, {'i', 1, 0, 0}, {'p', 1, 0, 0}});
    TempFolder folder;
    long worstKb = 0;
    uint64_t rows = 0;
    for (auto _ : state)
    {
        SamplingJob job(setup, false);
        job.SetFileName(folder.path + "/t.jvs");
        job.SetOverwriteQuestion([](const wxString&) { return true; });
        // Resets the peak ("VmHWM") to what is resident now.
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
            reset.flush();
            if (!reset)
            {
                state.SkipWithError("the peak cannot be reset");
                break;
            }
        }
        const long before = StatusKb("VmRSS:");
        if (job.RunTransient() != 0)
        {
            state.SkipWithError("the transient was not stored");
            break;
        }
        worstKb = std::max(worstKb, StatusKb("VmHWM:") - before);
        JVRec back;
        if (back.LoadFile(folder.path + "/t.jvs"))
            rows = back.GetNumRows();
    }
    state.counters["peak_growth_MB"] = double(worstKb) / 1024.0;
    state.counters["rows"] = double(rows);
    // What holding the whole transient at once would take, for comparison.
    state.counters["file_MB"] = double(rows) * (8 + 3 * 4) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FullVxm360TransientPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
