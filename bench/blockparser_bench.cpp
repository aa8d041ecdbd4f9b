// Block parser throughput on continuous output, read in pieces of 4095 bytes as the fetch thread
// reads the transport, beside a plain copy of the same bytes in the same pieces (the baseline).
#include <benchmark/benchmark.h>

#include "bench/benchsupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controller/device/fetch/definitelengthblockparser.h"

namespace
{

constexpr size_t kReadSize = 4095;
constexpr size_t kStreamBytes = 4 * 1024 * 1024;

// Records of `values` words each, as the instrument sends them, filling about 4 MiB.
const std::string& Stream(size_t values)
{
    static std::vector<std::string> cache(4001);
    std::string& s = cache[values];
    if (s.empty())
    {
        std::string data(values * 4, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 7);
        const std::string length = std::to_string(data.size());
        const std::string block = "#" + std::to_string(length.size()) + length + data + "\n";
        while (s.size() < kStreamBytes)
            s += block;
    }
    return s;
}

void BM_ParseRecords(benchmark::State& state)
{
    const std::string& stream = Stream(static_cast<size_t>(state.range(0)));
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    yrk::DefiniteLengthBlockParser parser;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        for (size_t pos = 0; pos < stream.size(); pos += kReadSize)
        {
            const size_t n = std::min(kReadSize, stream.size() - pos);
            const size_t first = parser.Parse(bytes + pos, n);
            if (parser.GetWritePos() > first)
                checksum += parser.GetBuffer()[first];
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void BM_CopyBaseline(benchmark::State& state)
{
    CopyInPieces(state, Stream(static_cast<size_t>(state.range(0))), kReadSize);
}

} // namespace

BENCHMARK(BM_ParseRecords)->Arg(2)->Arg(100)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBaseline)->Arg(2)->Arg(100)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
