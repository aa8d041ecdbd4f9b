// Exporting a recording of one million rows of 20 float values to CSV, beside the baseline of a
// buffered fwrite of the same bytes, already formatted, line by line into the same folder. The
// export reads the recording, makes every value text and writes it; it should reach at least
// half the baseline's bytes per second. The export in one thread is shown as well.
// export_csv_timing.py also sets Python's csv writer beside it. Files live in a temporary folder
// under $TMPDIR (or /tmp), or in the folder named by JUVANO_EXPORT_BENCH_DIR, where the exported
// file then stays for the script.
#include "controller/recording/export/jvexport.h"
#include "controller/recording/export/settings/jvexportsettings.h"
#include "src/recfile/jvrec.h"

#include "tests/src/recfile/rec_test_support.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace yrk;

namespace
{

constexpr int kColumns = 20;
constexpr uint32_t kRows = 1000000;

// The recording, made once per run.
class Fixture
{
public:
    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    bool Ok() const { return m_ok; }
    std::string File(const std::string& name) const { return m_folder + "/" + name; }
    const std::string& Recording() const { return m_recording; }

private:
    Fixture()
    {
        const char* keep = std::getenv("JUVANO_EXPORT_BENCH_DIR");
        if (keep && *keep)
        {
            m_folder = keep;
        }
        else
        {
            m_dir = std::make_unique<yrk::test::TempDir>();
            if (!m_dir->Ok())
            {
                return;
            }
            m_folder = m_dir->File("");
            m_folder.pop_back();
        }
        m_recording = File("bench.jvr");
        std::vector<JVRq> requests;
        for (int c = 1; c <= kColumns; ++c)
        {
            JVRq rq;
            rq.SetName("U");
            rq.SetRequestString("U");
            rq.GetModes().SetAll();
            rq.SetChannel(c);
            rq.SetUnit("V");
            requests.push_back(rq);
        }
        JVRec rec(JVREC_NORMAL, NewRecordHeader(requests));
        rec.GetHeader()->SetDeviceIdn("YRK,VXM240,1234,1.230");
        if (!rec.Create(m_recording))
        {
            return;
        }
        // Values of several sizes and both signs, as measurements come.
        std::vector<double> values(kColumns);
        for (uint32_t r = 0; r < kRows; ++r)
        {
            for (int c = 0; c < kColumns; ++c)
            {
                const double scale = std::pow(10.0, (c % 9) - 4);
                values[c] = (c % 2 ? -1.0 : 1.0) * scale * (1.0 + 0.000731 * ((r * 7 + c) % 997));
            }
            if (!rec.AppendRow(20ull * r, values.data()))
            {
                return;
            }
        }
        m_ok = rec.Flush();
    }

    std::unique_ptr<yrk::test::TempDir> m_dir;
    std::string m_folder;
    std::string m_recording;
    bool m_ok = false;
};

int ExportOnce(const std::string& out, unsigned rowThreads = 0)
{
    auto exporter = CreateExporter(0);
    exporter->SetRowThreads(rowThreads);
    if (!exporter->OpenRecording(Fixture::Get().Recording()))
    {
        return -100;
    }
    std::vector<int32_t> columns = {-1};
    for (int32_t c = 0; c < kColumns; ++c)
    {
        columns.push_back(c);
    }
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* settings = doc.NewElement(exportkey::Element);
    doc.InsertEndChild(settings);
    exporter->SaveSettings(settings);
    SetXmlList(settings, exportkey::SelectedColumns, exportkey::Column, columns);
    settings->DeleteChild(settings->FirstChildElement(exportkey::SelectedColumns));
    SetXmlList(settings, exportkey::SelectedColumns, exportkey::Column, columns);
    SetXmlAttribute(settings, exportkey::FileName, out);
    SetXmlAttribute(settings, exportkey::CsvSeparator, ';');
    SetXmlAttribute(settings, exportkey::DecimalSeparator, ',');
    return exporter->Export(settings);
}

void BM_ExportCsvMillionRows(benchmark::State& state)
{
    Fixture& f = Fixture::Get();
    if (!f.Ok())
    {
        state.SkipWithError("cannot write the recording");
        return;
    }
    const std::string out = f.File("export.csv");
    for (auto _ : state)
    {
        if (ExportOnce(out) != JVExportBase::Done)
        {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * yrk::test::FileSize(out));
}
BENCHMARK(BM_ExportCsvMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same export with every row made in the exporting thread, as on a single processor.
void BM_ExportCsvMillionRowsOneThread(benchmark::State& state)
{
    Fixture& f = Fixture::Get();
    if (!f.Ok())
    {
        state.SkipWithError("cannot write the recording");
        return;
    }
    const std::string out = f.File("export1.csv");
    for (auto _ : state)
    {
        if (ExportOnce(out, 1) != JVExportBase::Done)
        {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * yrk::test::FileSize(out));
    std::remove(out.c_str());
}
BENCHMARK(BM_ExportCsvMillionRowsOneThread)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Baseline: the exported file's own lines, written with fwrite one by one into a buffered
// stream in the same folder.
void BM_BaselineFwriteSameBytes(benchmark::State& state)
{
    Fixture& f = Fixture::Get();
    const std::string source = f.File("export.csv");
    if (!f.Ok() || (yrk::test::FileSize(source) <= 0 && ExportOnce(source) != JVExportBase::Done))
    {
        state.SkipWithError("no exported file to copy");
        return;
    }
    const std::vector<uint8_t> bytes = yrk::test::ReadBytes(source);
    std::vector<std::pair<size_t, size_t>> lines;
    for (size_t start = 0, i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            lines.emplace_back(start, i + 1 - start);
            start = i + 1;
        }
    }
    const std::string out = f.File("baseline.csv");
    for (auto _ : state)
    {
        FILE* file = std::fopen(out.c_str(), "wb");
        if (!file)
        {
            state.SkipWithError("cannot create the file");
            break;
        }
        for (const auto& line : lines)
        {
            std::fwrite(bytes.data() + line.first, 1, line.second, file);
        }
        if (std::fclose(file) != 0)
        {
            state.SkipWithError("cannot write the file");
            break;
        }
    }
    std::remove(out.c_str());
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BaselineFwriteSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
