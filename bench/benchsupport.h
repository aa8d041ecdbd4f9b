// What the throughput benchmarks share: the baseline they print beside their own figure.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// A plain copy of the same bytes in the same pieces as the measured code reads them.
inline void CopyInPieces(benchmark::State& state, const std::string& stream, size_t piece)
{
    std::vector<char> buffer(piece);
    for (auto _ : state)
    {
        for (size_t pos = 0; pos < stream.size(); pos += piece)
        {
            const size_t n = std::min(piece, stream.size() - pos);
            std::memcpy(buffer.data(), stream.data() + pos, n);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
