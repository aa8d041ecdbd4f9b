// Rows from the simulated instrument through the real controller to 1 and 6 fake plug-ins that
// read them from shared memory: rows per second each plug-in receives, and the latency from the
// record's own time stamp to the moment a plug-in has read the row (median and 99th percentile,
// in ms; the simulator stamps whole milliseconds). The simulator runs at its shortest cycle,
// set through exclusive mode before the values are requested. Baseline in the same run: copying
// one row of the same size in memory.
#include <benchmark/benchmark.h>

#include "src/shm/jvshm.h"
#include "tests/controller/app/appprocess.h"
#include "tests/controller/app/fakeplugin.h"
#include "tests/support/vxmsimprocess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace apptest;

namespace
{

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void RunPlugins(benchmark::State& state)
{
    const int plugins = int(state.range(0));
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    const std::string home = MakeTempDir();
    const std::string shm = UniqueShmName(("bench" + std::to_string(plugins)).c_str());
    setenv("JUVANO_SHM_NAME", shm.c_str(), 1);
    setenv("JUVANO_SEM_PREFIX", (shm + "_sem_").c_str(), 1);
    // Made before the controller, so gone after it: its shared memory and semaphores go also
    // when a run is given up half-way.
    struct RemoveAtEnd
    {
        std::string name;
        ~RemoveAtEnd() { RemoveShm(name); }
    } removeAtEnd{shm};
    AppProcess app(home, shm, JUVANO_APP_DIR, {}, false,
                   {"JUVANO_PLUGIN_PORTS=24400-24499", "JUVANO_TEST_DEVICE=" + sim.Link(),
                    "JUVANO_TEST_AUTOSTART=" + std::to_string(plugins)});
    if (!app.WaitForMessage("connected VXM240"))
    {
        state.SkipWithError("controller did not connect");
        return;
    }
    const uint16_t port = ServerPort(app);
    std::vector<std::unique_ptr<FakePlugin>> fakes;
    RawPacket p;
    for (int i = 0; i < plugins; ++i)
    {
        fakes.push_back(std::make_unique<FakePlugin>(port));
        fakes.back()->ReceiveCode(13, p);
    }
    // The shortest cycle, through the instrument while the first plug-in holds it.
    // Every plug-in acknowledges the stop that comes before each switch.
    fakes[0]->Send(2);
    for (auto& fake : fakes)
    {
        fake->ReceiveCode(15, p);
        fake->Send(17);
    }
    fakes[0]->ReceiveCode(16, p);
    fakes[0]->SendText(18, "CYCL 0.05\n");
    fakes[0]->Status();
    fakes[0]->Send(2);
    fakes[0]->ReceiveCode(15, p);
    fakes[0]->Send(17);
    fakes[0]->ReceiveCode(8, p);
    for (auto& fake : fakes)
    {
        std::vector<uint8_t> add;
        PutU32(add, 0);
        const auto record = RequestRecord("UTRMS", "UTRMS", 1);
        add.insert(add.end(), record.begin(), record.end());
        fake->Send(4, add);
        fake->ReceiveCode(11, p);
    }
    struct Reader
    {
        yrk::wxSHM shm{false};
        std::vector<int64_t> latencies;
        std::thread thread;
    };
    std::vector<std::unique_ptr<Reader>> readers;
    std::atomic<bool> stop{false};
    for (auto& fake : fakes)
    {
        if (!fake->ReceiveCode(3, p) || !fake->ReceiveCode(21, p))
        {
            state.SkipWithError("no layout");
            return;
        }
        const unsigned pair = p.U32(0);
        fake->ReceiveCode(16, p);
        auto reader = std::make_unique<Reader>();
        if (!reader->shm.Connect() || !reader->shm.ConnectSemaphores(pair))
        {
            state.SkipWithError("no shared memory");
            return;
        }
        Reader* r = reader.get();
        r->thread = std::thread(
            [r, &stop]
            {
                while (!stop && r->shm.WaitForController())
                {
                    uint64_t stamp = 0;
                    double value = 0;
                    if (!stop && r->shm.ReadTimeStamp(stamp) && r->shm.ReadValues(2, 1, &value))
                        r->latencies.push_back(NowMs() - int64_t(stamp));
                    r->shm.PostForController();
                }
            });
        readers.push_back(std::move(reader));
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::seconds(3));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    for (auto& r : readers)
    {
        r->shm.PostForPlugin();
        r->thread.join();
    }
    std::vector<int64_t> all;
    size_t rows = 0;
    for (auto& r : readers)
    {
        rows += r->latencies.size();
        all.insert(all.end(), r->latencies.begin(), r->latencies.end());
    }
    std::sort(all.begin(), all.end());
    state.counters["rows_per_s_per_plugin"] = double(rows) / plugins / seconds;
    state.counters["latency_median_ms"] = all.empty() ? -1.0 : double(all[all.size() / 2]);
    state.counters["latency_p99_ms"] = all.empty() ? -1.0 : double(all[all.size() * 99 / 100]);
}

// Baseline: one row (time stamp and three values) copied in memory.
void BM_RowCopyBaseline(benchmark::State& state)
{
    uint8_t from[32] = {1}, to[32];
    for (auto _ : state)
    {
        std::memcpy(to, from, sizeof to);
        benchmark::DoNotOptimize(to);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(BM_RowCopyBaseline);
BENCHMARK(RunPlugins)->Arg(1)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
