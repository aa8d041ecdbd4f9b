// Recording files: appending with a flush per row (as the acquisition does
// for every output cycle) beside a plain write + fdatasync of the same row
// bytes, and opening a 1 GB recording to read its last row beside the raw
// reads it needs. Files live in a temporary folder under $TMPDIR (or /tmp).
#include "src/recfile/jvrec.h"

#include "tests/src/recfile/rec_test_support.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace yrk;

namespace
{

constexpr int kColumns = 20;
constexpr uint32_t kRowSize = 8 + 4 * kColumns;

using BenchDir = yrk::test::TempDir;

std::vector<JVRq> Requests()
{
    std::vector<JVRq> list;
    for (int c = 1; c <= kColumns; ++c)
    {
        JVRq rq;
        rq.SetName("U");
        rq.SetRequestString("U");
        rq.GetModes().SetAll();
        rq.SetChannel(c);
        list.push_back(rq);
    }
    return list;
}

void BM_RecAppendFlushPerRow(benchmark::State& state)
{
    BenchDir dir;
    JVRec rec(JVREC_NORMAL, NewRecordHeader(Requests()));
    if (!dir.Ok() || !rec.Create(dir.File("append.jvr")))
    {
        state.SkipWithError("cannot create the recording");
        return;
    }
    std::vector<double> values(kColumns, 230.5);
    uint64_t t = 0;
    for (auto _ : state)
    {
        if (!rec.AppendRow(t++, values) || !rec.Flush())
        {
            state.SkipWithError("append or flush failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kRowSize);
}
BENCHMARK(BM_RecAppendFlushPerRow)->UseRealTime();

// Baseline: the same row bytes appended with write and made durable with
// fdatasync, no header rewrite.
void BM_BaselineWriteFdatasync(benchmark::State& state)
{
    BenchDir dir;
    const int fd = ::open(dir.File("plain.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (!dir.Ok() || fd < 0)
    {
        state.SkipWithError("cannot create the file");
        return;
    }
    std::vector<char> row(kRowSize, 1);
    for (auto _ : state)
    {
        if (::write(fd, row.data(), row.size()) != static_cast<ssize_t>(row.size()) ||
            ::fdatasync(fd) != 0)
        {
            state.SkipWithError("write failed");
            break;
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kRowSize);
}
BENCHMARK(BM_BaselineWriteFdatasync)->UseRealTime();

// A 1 GB recording made quickly: a real header, a sparse run of rows and a
// last row written at its place; the header's count set by the repair.
class LargeRecording
{
public:
    LargeRecording()
    {
        m_path = m_dir.File("large.jvr");
        {
            JVRec rec(JVREC_NORMAL, NewRecordHeader(Requests()));
            if (!m_dir.Ok() || !rec.Create(m_path) || !rec.Flush())
            {
                return;
            }
        }
        m_rows = static_cast<uint32_t>(((1ull << 30) - JVRec::HeaderSize) / kRowSize);
        const int fd = ::open(m_path.c_str(), O_RDWR);
        std::vector<uint8_t> last(kRowSize, 0);
        PutU32LE(last.data(), m_rows - 1);
        const uint64_t at = JVRec::HeaderSize + static_cast<uint64_t>(m_rows - 1) * kRowSize;
        const bool made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(at)) == 0 &&
                          ::pwrite(fd, last.data(), last.size(), static_cast<off_t>(at)) ==
                              static_cast<ssize_t>(last.size());
        if (fd >= 0)
        {
            ::close(fd);
        }
        JVRec rec;
        m_ok = made && rec.LoadFile(m_path) && rec.RepairNumRows() && rec.GetNumRows() == m_rows;
    }
    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }
    uint32_t Rows() const { return m_rows; }

private:
    BenchDir m_dir;
    std::string m_path;
    uint32_t m_rows = 0;
    bool m_ok = false;
};

void BM_RecOpen1GBReadLastRow(benchmark::State& state)
{
    LargeRecording large;
    if (!large.Ok())
    {
        state.SkipWithError("cannot make the 1 GB recording");
        return;
    }
    const wxString path = wxString::FromUTF8(large.Path().c_str());
    std::vector<double> values(kColumns);
    for (auto _ : state)
    {
        JVRec rec;
        if (!rec.LoadFile(path) || rec.GetTimeStamp(rec.GetNumRows() - 1) != large.Rows() - 1 ||
            !rec.GetRow(rec.GetNumRows() - 1, values.data()))
        {
            state.SkipWithError("open or read failed");
            break;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecOpen1GBReadLastRow)->UseRealTime();

// Baseline: open, read the header area and the last row, close.
void BM_BaselineOpenReadRaw(benchmark::State& state)
{
    LargeRecording large;
    if (!large.Ok())
    {
        state.SkipWithError("cannot make the 1 GB recording");
        return;
    }
    std::vector<char> area(JVRec::HeaderSize);
    std::vector<char> row(kRowSize);
    const off_t last = JVRec::HeaderSize + static_cast<off_t>(large.Rows() - 1) * kRowSize;
    for (auto _ : state)
    {
        const int fd = ::open(large.Path().c_str(), O_RDONLY);
        const bool ok = fd >= 0 && ::pread(fd, area.data(), area.size(), 0) == JVRec::HeaderSize &&
                        ::pread(fd, row.data(), row.size(), last) == kRowSize;
        if (fd >= 0)
        {
            ::close(fd);
        }
        if (!ok)
        {
            state.SkipWithError("raw read failed");
            break;
        }
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineOpenReadRaw)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
