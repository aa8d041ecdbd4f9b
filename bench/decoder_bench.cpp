// Block parser plus record decoder on continuous output, read in pieces of 4095 bytes as the
// fetch thread reads the transport: records of 2, 100 and 4000 values (the clock words and a
// list value), beside a plain copy of the same bytes in the same pieces (the baseline).
#include <benchmark/benchmark.h>

#include "bench/benchsupport.h"
#include "bench/fetchbenchsupport.h"
#include "controller/device/fetch/definitelengthblockparser.h"
#include "controller/device/fetch/jvfetchowner.h"
#include "controller/device/fetch/valuerecorddecoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr size_t kReadSize = 4095;
constexpr size_t kStreamBytes = 4 * 1024 * 1024;

std::vector<yrk::JVRq> Requests(size_t values)
{
    std::vector<yrk::JVRq> requests = {yrk::bench::Rq("DATE_MS", 6), yrk::bench::Rq("TIME_MS", 7)};
    if (values > 2)
        requests.push_back(yrk::bench::Rq("UHARM", 2, 0, int(values) - 3));
    return requests;
}

// Records of `values` words each, the clock 200 ms further in each, filling about 4 MiB.
const std::string& Stream(size_t values)
{
    static std::vector<std::string> cache(4001);
    std::string& s = cache[values];
    if (!s.empty())
        return s;
    uint64_t micros = 1765800000000000ull;
    std::string data(values * 4, '\0');
    while (s.size() < kStreamBytes)
    {
        const uint32_t words[2] = {uint32_t(micros >> 32), uint32_t(micros)};
        std::memcpy(&data[0], words, 8);
        for (size_t i = 8; i < data.size(); i += 4)
        {
            const float f = 230.0f + float(i);
            std::memcpy(&data[i], &f, 4);
        }
        const std::string length = std::to_string(data.size());
        s += "#" + std::to_string(length.size()) + length + data + "\n";
        micros += 200000;
    }
    return s;
}

// Decodes, hands on to nobody: what is left is the parser and the decoder.
class QuietOwner : public yrk::JVFetchOwner
{
public:
    int GetMode() const override { return yrk::JVMODE_RECORDING; }
    yrk::wxSHM* GetSharedMemory() override { return nullptr; }
    yrk::JVRec* GetRecording() override { return nullptr; }
    unsigned GetPluginCount() const override { return 0; }
    yrk::wxIOBase* GetDeviceIO() override { return nullptr; }
    bool OnDeviceData(const uint32_t*, size_t) override { return true; }
    void ForwardToExclusivePlugin(const char*, size_t) override {}
    wxEvtHandler* GetFetchEventTarget() override { return nullptr; }
};

void BM_ParseAndDecode(benchmark::State& state)
{
    const size_t values = static_cast<size_t>(state.range(0));
    const std::string& stream = Stream(values);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    QuietOwner owner;
    yrk::ValueRecordDecoder decoder(&owner, yrk::JVRqListManager::EntryList{});
    int64_t records = 0;
    for (auto _ : state)
    {
        // Each pass is a new acquisition: the clock starts again.
        decoder.Rebuild(Requests(values));
        yrk::DefiniteLengthBlockParser parser;
        for (size_t pos = 0; pos < stream.size(); pos += kReadSize)
        {
            const size_t n = std::min(kReadSize, stream.size() - pos);
            const size_t first = parser.Parse(bytes + pos, n);
            const int result = decoder.AddWords(parser.GetBuffer() + first,
                                                parser.GetWritePos() - first, [&] { ++records; });
            if (result != yrk::ValueRecordDecoder::RecordHandled)
            {
                state.SkipWithError("a record was refused");
                return;
            }
        }
        benchmark::DoNotOptimize(decoder.GetValue(values - 1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

void BM_CopyBaseline(benchmark::State& state)
{
    CopyInPieces(state, Stream(static_cast<size_t>(state.range(0))), kReadSize);
}

} // namespace

BENCHMARK(BM_ParseAndDecode)->Arg(2)->Arg(100)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBaseline)->Arg(2)->Arg(100)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
