// The plot's column reduction over 10 million points into 1920 columns, each figure beside a
// plain linear min/max scan of the same doubles measured in the same run (counter "x_scan":
// the benchmark's time per iteration divided by the scan's):
//   PlainScan          the baseline: one pass of min/max over every point
//   FullFrame          columns at a new start and zoom, lines painted into a 1920 x 1080
//                      memory bitmap (wants <= 20 ms and <= 2 x the scan)
//   FirstFill          the envelope built from nothing and the columns filled, from a series
//                      in memory (wants <= 2 x the scan)
//   FirstFillShared    the same from the plug-in's shared-memory source, read through its
//                      column read under one lock
//   AppendFollow/N     one appended point, following, zoomed to show all N points (the cost
//                      must not grow from 1 M to 10 M)
// Needs a display for the bitmap: run under xvfb-run, as the tests do.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "plugins/plotter/wxplotterwindow.h"
#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugfifosrc.h"

namespace
{

constexpr unsigned kPoints = 10000000;
constexpr int kWidth = 1920, kHeight = 1080;

const std::vector<double>& Series()
{
    static const std::vector<double> series = []
    {
        std::vector<double> v(kPoints);
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0.0, 0.05);
        for (unsigned i = 0; i < kPoints; ++i)
            v[i] = std::sin(i * 1e-5) + noise(rng);
        return v;
    }();
    return series;
}

class MemorySource : public wxPlotterSource
{
public:
    explicit MemorySource(const std::vector<double>* values) : m_values(values)
    {
        SetCount(unsigned(values->size()));
    }
    double GetValue(unsigned i) override { return (*m_values)[i]; }
    const char* GetLabel(unsigned i) override
    {
        std::snprintf(m_label, sizeof m_label, "%u", i);
        return m_label;
    }
    void GetValues(unsigned first, unsigned count, double* out) override
    {
        std::copy(m_values->begin() + first, m_values->begin() + first + count, out);
    }

private:
    const std::vector<double>* m_values;
    char m_label[16] = {};
};

// The plug-in's shared-memory source with one column, as a plot source.
class SharedSource : public wxPlotterSource
{
public:
    explicit SharedSource(yrk::JVPlugFifoSrc& fifo) : m_fifo(fifo) {}
    double GetValue(unsigned i) override { return m_fifo.GetValue(i, 0); }
    const char* GetLabel(unsigned i) override
    {
        std::snprintf(m_label, sizeof m_label, "%u", i);
        return m_label;
    }
    void GetValues(unsigned first, unsigned count, double* out) override
    {
        m_fifo.GetColumnValues(first, count, 0, out);
    }

private:
    yrk::JVPlugFifoSrc& m_fifo;
    char m_label[16] = {};
};

double Scan(const std::vector<double>& v)
{
    double mn = HUGE_VAL, mx = -HUGE_VAL;
    for (double x : v)
    {
        mn = x < mn ? x : mn;
        mx = x > mx ? x : mx;
    }
    return mx - mn;
}

// The scan's time in seconds, the best of a few runs, measured once per program run.
double ScanSeconds()
{
    static const double seconds = []
    {
        double best = HUGE_VAL;
        for (int i = 0; i < 7; ++i)
        {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Scan(Series()));
            const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
            best = std::min(best, d.count());
        }
        return best;
    }();
    return seconds;
}

void ReportAgainstScan(benchmark::State& state, double seconds)
{
    state.counters["x_scan"] = seconds / state.iterations() / ScanSeconds();
    state.counters["scan_ms"] = ScanSeconds() * 1e3;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One plot window of 1920 x 1080 in a frame on the display.
struct PlotWindow
{
    PlotWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "plotter bench");
        plot = new wxPlotterWindow(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(plot, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->SetClientSize(kWidth, kHeight);
        frame->Show();
        for (int i = 0; i < 200 && plot->GetClientSize() != wxSize(kWidth, kHeight); ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    }
    ~PlotWindow() { frame->Destroy(); }
    bool Ok() const { return plot->GetModel().GetColumnCapacity() == unsigned(kWidth); }

    wxFrame* frame;
    wxPlotterWindow* plot;
};

void BM_PlainScan(benchmark::State& state)
{
    const std::vector<double>& v = Series();
    for (auto _ : state)
        benchmark::DoNotOptimize(Scan(v));
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
    state.counters["x_scan"] = 1.0;
}

void BM_FullFrame(benchmark::State& state)
{
    MemorySource source(&Series());
    PlotWindow w;
    if (!w.Ok())
    {
        state.SkipWithError("the plot window did not get its size");
        return;
    }
    w.plot->SetSource(&source);
    w.plot->SetValueRange(1.5, -1.5);
    w.plot->UpdateColumns(true); // the envelope, once
    const int zooms[] = {5000, 4000, 3000, 5200};
    unsigned round = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        w.plot->SetXZoom(zooms[round % 4]);
        w.plot->SetStartIndex((round * 7919u) % 2000000u);
        w.plot->Redraw(wxPLOTTER_REDRAW_COLUMNS | wxPLOTTER_REDRAW_RENDER);
        seconds += Seconds(t0);
        ++round;
    }
    ReportAgainstScan(state, seconds);
}

void BM_FirstFill(benchmark::State& state)
{
    MemorySource source(&Series());
    wxPlotterModel model;
    model.SetSource(&source);
    model.SetClientSize(kWidth, kHeight);
    model.OnSizeChanged();
    model.SetXZoom(int(kPoints / kWidth) + 1);
    double seconds = 0;
    for (auto _ : state)
    {
        source.Changed();
        const auto t0 = std::chrono::steady_clock::now();
        model.UpdateColumns(true);
        seconds += Seconds(t0);
    }
    ReportAgainstScan(state, seconds);
}

void BM_FirstFillShared(benchmark::State& state)
{
    yrk::JVPlugApp app;
    yrk::JVRq rq;
    rq.SetName("U");
    rq.SetRequestString("U");
    rq.GetModes().SetAll();
    rq.SetDataType(2);
    app.SetRequests({rq});
    yrk::JVPlugFifoSrc fifo(&app);
    const std::vector<double>& v = Series();
    fifo.Lock();
    const uint32_t first = fifo.AddRows(kPoints);
    for (unsigned i = 0; i < kPoints; ++i)
        fifo.SetRowValues(first + i, &v[i], 1);
    fifo.Unlock();
    SharedSource source(fifo);
    source.SetCount(kPoints);
    wxPlotterModel model;
    model.SetSource(&source);
    model.SetClientSize(kWidth, kHeight);
    model.OnSizeChanged();
    model.SetXZoom(int(kPoints / kWidth) + 1);
    double seconds = 0;
    for (auto _ : state)
    {
        source.Changed();
        const auto t0 = std::chrono::steady_clock::now();
        model.UpdateColumns(true);
        seconds += Seconds(t0);
    }
    ReportAgainstScan(state, seconds);
}

void BM_AppendFollow(benchmark::State& state)
{
    const unsigned n = unsigned(state.range(0));
    std::vector<double> values(Series().begin(), Series().begin() + n);
    values.reserve(n + 10000000);
    MemorySource source(&values);
    wxPlotterModel model;
    model.SetSource(&source);
    model.SetClientSize(kWidth, kHeight);
    model.OnSizeChanged();
    model.SetXZoom(int(n / kWidth) + 1);
    model.SetFlags(wxPLOTTER_FOLLOW | wxPLOTTER_AUTOSCALE);
    model.UpdateColumns(false);
    double seconds = 0;
    for (auto _ : state)
    {
        values.push_back(std::sin(values.size() * 1e-5));
        source.SetCount(unsigned(values.size()));
        const auto t0 = std::chrono::steady_clock::now();
        model.UpdateColumns(false);
        seconds += Seconds(t0);
    }
    ReportAgainstScan(state, seconds);
}

BENCHMARK(BM_PlainScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstFillShared)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendFollow)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The benchmark's options first: the toolkit refuses options it does not know.
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "plotter_bench: no display (run it under xvfb-run)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
