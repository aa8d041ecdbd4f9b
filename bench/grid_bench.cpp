// The table's model: the texts and labels of one screenful (30 rows of every column, the row
// and column labels) at the end of a recording of a million rows beside the start of one of a
// thousand rows, and beside reading the same cells straight from the recording. The model
// keeps nothing, so a screenful must cost the same wherever it lies and little more than the
// recording's own reads. The ratios are printed after the runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "plugins/addon_grid/jvgridtable.h"
#include "src/plugin/jvplugin.h"
#include "src/recfile/jvrec.h"
#include "tests/src/recfile/rec_test_support.h"

using namespace yrk;

namespace
{

constexpr int kColumns = 8;
constexpr int kScreenRows = 30;

std::vector<JVRq> Requests()
{
    std::vector<JVRq> list;
    for (int c = 1; c <= kColumns; ++c)
        list.push_back(yrk::test::ColumnRq(c % 2 ? "UTRMS" : "CNT", c, c % 2 ? 2 : 1));
    return list;
}

// The two recordings, written once for every benchmark of the run.
class Recordings
{
public:
    static Recordings& Get()
    {
        static Recordings recordings;
        return recordings;
    }
    bool Ok() const { return m_ok; }
    std::string Small() const { return m_dir.File("thousand.jvr"); }
    std::string Large() const { return m_dir.File("million.jvr"); }

private:
    Recordings() { m_ok = m_dir.Ok() && Write(Small(), 1000) && Write(Large(), 1000000); }
    static bool Write(const std::string& path, uint32_t rows)
    {
        JVRec rec(JVREC_NORMAL, NewRecordHeader(Requests()));
        if (!rec.Create(path))
            return false;
        std::vector<double> row(kColumns);
        for (uint32_t r = 0; r < rows; ++r)
        {
            for (int c = 0; c < kColumns; ++c)
                row[size_t(c)] = c % 2 ? 230.0 + r * 0.001 + c : double(r) * c;
            if (!rec.AppendRow(1000ull * r, row))
                return false;
        }
        return rec.Flush();
    }

    yrk::test::TempDir m_dir;
    bool m_ok = false;
};

// Nanoseconds per screenful of each benchmark, for the ratios.
std::map<std::string, double>& Results()
{
    static std::map<std::string, double> results;
    return results;
}

template <typename Screenful>
void Measure(benchmark::State& state, const char* name, Screenful screenful)
{
    size_t chars = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        chars += screenful();
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(chars);
    if (state.iterations() > 0)
        Results()[name] = ns / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kScreenRows * kColumns);
}

// The model as the grid asks it for one screenful from firstRow on.
void ModelScreenful(benchmark::State& state, const std::string& path, bool atEnd, const char* name)
{
    if (!Recordings::Get().Ok())
    {
        state.SkipWithError("cannot write the recordings");
        return;
    }
    JVPlugApp app;
    app.SetRequests(Requests());
    if (!app.SwitchToViewRecordMode(wxString::FromUTF8(path)))
    {
        state.SkipWithError("cannot view the recording");
        return;
    }
    JVGridTable table(app, app.GetSource());
    table.BindSource(app.GetSource());
    const int first = atEnd ? table.GetNumberRows() - kScreenRows : 0;
    Measure(state, name,
            [&]
            {
                size_t n = 0;
                for (int c = 0; c < table.GetNumberCols(); ++c)
                    n += table.GetColLabelValue(c).length();
                for (int r = first; r < first + kScreenRows; ++r)
                {
                    n += table.GetRowLabelValue(r).length();
                    for (int c = 0; c < table.GetNumberCols(); ++c)
                        n += table.IsEmptyCell(r, c) ? 0 : table.GetValue(r, c).length();
                }
                return n;
            });
}

void BM_GridScreenfulAtStartOf1000Rows(benchmark::State& state)
{
    ModelScreenful(state, Recordings::Get().Small(), false, "start1000");
}
BENCHMARK(BM_GridScreenfulAtStartOf1000Rows);

void BM_GridScreenfulAtEndOf1000000Rows(benchmark::State& state)
{
    ModelScreenful(state, Recordings::Get().Large(), true, "end1000000");
}
BENCHMARK(BM_GridScreenfulAtEndOf1000000Rows);

// Baseline: the same cells' texts read straight from the recording by its own formatters.
void BM_BaselineRecordingCellsAtEndOf1000000Rows(benchmark::State& state)
{
    if (!Recordings::Get().Ok())
    {
        state.SkipWithError("cannot write the recordings");
        return;
    }
    JVRec rec;
    if (!rec.LoadFile(wxString::FromUTF8(Recordings::Get().Large())))
    {
        state.SkipWithError("cannot open the recording");
        return;
    }
    rec.SetValueFormat(',', 6, false);
    const uint32_t first = rec.GetNumRows() - kScreenRows;
    Measure(state, "direct1000000",
            [&]
            {
                size_t n = 0;
                for (uint32_t r = first; r < first + kScreenRows; ++r)
                    for (uint32_t c = 0; c < kColumns; ++c)
                        n += rec.GetValueText(r, c).length();
                return n;
            });
}
BENCHMARK(BM_BaselineRecordingCellsAtEndOf1000000Rows);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& r = Results();
    if (r.count("start1000") && r.count("end1000000"))
        std::printf("screenful at the end of 1000000 rows / at the start of 1000 rows: %.2f "
                    "(at most 1.5)\n",
                    r["end1000000"] / r["start1000"]);
    if (r.count("end1000000") && r.count("direct1000000"))
        std::printf("model / the recording's own reads of those cells: %.2f (at most 1.3)\n",
                    r["end1000000"] / r["direct1000000"]);
    return 0;
}
