// Rows per second through the shared memory, from the controller's writer to
// 1 or 6 plug-in readers, each in a thread with a mapping and semaphore pair
// of its own, beside a plain copy of the same bytes (the row into its slot,
// then once per reader out of it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/shm/jvshm.h"
#include "src/threads/jvthread.h"

using namespace yrk;

namespace
{

// Names of this run only, so a benchmark never meets a running controller.
struct BenchNames
{
    BenchNames()
    {
        std::string tag = "/jvbench" + std::to_string(getpid()) + "_";
        setenv("JUVANO_SHM_NAME", (tag + "SHM").c_str(), 1);
        setenv("JUVANO_SEM_PREFIX", (tag + "SEM_").c_str(), 1);
    }
} g_names;

// Takes rows the way a plug-in's fetch thread does.
class Reader : public JVThread
{
public:
    Reader(unsigned pair, uint32_t values) : m_shm(false), m_row(values)
    {
        m_ok = m_shm.Connect() && m_shm.ConnectSemaphores(pair);
    }
    ~Reader() override { StopFetch(); }

    bool IsOk() const { return m_ok; }
    void StopFetch()
    {
        m_stop = true;
        m_shm.PostForPlugin();
        Stop();
    }

protected:
    int Entry() override
    {
        uint64_t stamp = 0;
        while (m_shm.WaitForController() && !m_stop)
        {
            m_shm.ReadTimeStamp(stamp);
            m_shm.ReadValues(0, uint32_t(m_row.size()), m_row.data());
            benchmark::DoNotOptimize(m_row.data());
            m_shm.PostForController();
        }
        return 0;
    }

private:
    wxSHM m_shm;
    std::vector<double> m_row;
    std::atomic<bool> m_stop{false};
    bool m_ok = false;
};

void BM_ShmHandOver(benchmark::State& state)
{
    const unsigned readers = unsigned(state.range(0));
    const uint32_t values = uint32_t(state.range(1));
    wxSHM shm(true);
    if (!shm.Allocate(JVShmLayout::Size) || !shm.SetValueCount(values))
    {
        state.SkipWithError("cannot create the shared memory");
        return;
    }
    int k0 = shm.AllocAllSemaphores(readers);
    std::vector<std::unique_ptr<Reader>> threads;
    for (unsigned i = 0; i < readers && k0 >= 0; ++i)
    {
        threads.push_back(std::make_unique<Reader>(unsigned(k0) + i, values));
        if (!threads.back()->IsOk() || threads.back()->Create() != wxTHREAD_NO_ERROR ||
            threads.back()->Run() != wxTHREAD_NO_ERROR)
            k0 = -1;
    }
    if (k0 < 0)
    {
        state.SkipWithError("cannot start the readers");
        return;
    }
    std::vector<double> row(values, 1.25);
    uint64_t stamp = 0;
    for (auto _ : state)
    {
        for (unsigned i = 0; i < readers; ++i)
            if (!shm.WaitForPlugin(i))
            {
                state.SkipWithError("a reader did not release its slot");
                break;
            }
        shm.WriteRow(++stamp, row.data(), values);
        for (unsigned i = 0; i < readers; ++i)
            shm.PostForPlugin(i);
    }
    threads.clear();
    shm.FreeAllSemaphores();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(JVShmLayout::RowBytes(values)) *
                            (1 + readers));
    state.SetLabel("rows");
}

void BM_PlainCopy(benchmark::State& state)
{
    const unsigned readers = unsigned(state.range(0));
    const size_t bytes = JVShmLayout::RowBytes(uint32_t(state.range(1)));
    std::vector<uint8_t> row(bytes, 1), slot(bytes);
    std::vector<std::vector<uint8_t>> copies(readers, std::vector<uint8_t>(bytes));
    for (auto _ : state)
    {
        std::memcpy(slot.data(), row.data(), bytes);
        benchmark::ClobberMemory();
        for (auto& copy : copies)
        {
            std::memcpy(copy.data(), slot.data(), bytes);
            benchmark::DoNotOptimize(copy.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(bytes) * (1 + readers));
    state.SetLabel("baseline rows");
}

} // namespace

// Each hand-over is followed by its baseline, so the two print side by side.
BENCHMARK(BM_ShmHandOver)->Args({1, 10})->UseRealTime();
BENCHMARK(BM_PlainCopy)->Args({1, 10});
BENCHMARK(BM_ShmHandOver)->Args({1, 1000})->UseRealTime();
BENCHMARK(BM_PlainCopy)->Args({1, 1000});
BENCHMARK(BM_ShmHandOver)->Args({6, 10})->UseRealTime();
BENCHMARK(BM_PlainCopy)->Args({6, 10});
BENCHMARK(BM_ShmHandOver)->Args({6, 1000})->UseRealTime();
BENCHMARK(BM_PlainCopy)->Args({6, 1000});

BENCHMARK_MAIN();
