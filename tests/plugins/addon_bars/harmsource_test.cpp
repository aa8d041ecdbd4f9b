// The harmonics chart's bar source over the plug-in's real data sources, without a window: the
// newest row's columns as magnitudes (0 at the axis' floor, negative by magnitude, NaN and what
// a short row lacks no bar, never read past the row), a spectrum recording's rows, and an
// ordinary recording after it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/addon_bars/core/jvharmsource.h"
#include "src/plugin/jvplugin.h"
#include "src/plugin/sources/jvplugfifosrc.h"
#include "tests/plugins/addon_bars/harmfixture.h"

using namespace yrk;
using namespace harmtest;

namespace
{

const double NaN = std::numeric_limits<double>::quiet_NaN();

void AddRow(JVPlugApp& app, const std::vector<double>& values)
{
    auto* fifo = dynamic_cast<JVPlugFifoSrc*>(app.GetSource());
    ASSERT_NE(fifo, nullptr);
    fifo->Lock();
    const uint32_t row = fifo->AddRows(1);
    fifo->SetTimeStamp(row, 1000 + row);
    fifo->SetRowValues(row, values.data(), values.size());
    fifo->Unlock();
}

std::vector<double> Points(JVHarmSource& source)
{
    std::vector<double> out(source.GetCount());
    if (!out.empty())
        source.GetValues(0, unsigned(out.size()), out.data());
    return out;
}

void ExpectPoints(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << "point " << i << ": " << got[i];
        else
            EXPECT_DOUBLE_EQ(got[i], want[i]) << "point " << i;
    }
}

} // namespace

TEST(HarmSource, WithoutDataThereAreNoBars)
{
    JVPlugApp app;
    JVHarmSource source(app);
    source.Update();
    EXPECT_EQ(source.GetCount(), 0u);
    EXPECT_FALSE(source.IsSpectrum());
    EXPECT_EQ(source.GetMaximum(), JVHarmSource::Floor);
    app.SetRequests({HarmonicsRq(4)});
    app.SwitchToSharedMode();
    source.Update();
    // Columns, but no row yet: every bar is missing.
    ASSERT_EQ(source.GetCount(), 5u);
    EXPECT_TRUE(std::isnan(source.GetValue(0)));
    EXPECT_STREQ(source.GetLabel(4), "4");
}

TEST(HarmSource, TheNewestRowGivesMagnitudesAndNaNOrAShortRowNoBar)
{
    JVPlugApp app;
    app.SetRequests({HarmonicsRq(4)});
    app.SwitchToSharedMode();
    JVHarmSource source(app);
    AddRow(app, {100, 200, 300, 400, 500});
    AddRow(app, {0.0, -3.0, NaN, 7.0, 0.5});
    const uint64_t revision = source.GetRevision();
    source.Update();
    EXPECT_GT(source.GetRevision(), revision) << "the points change with every row";
    EXPECT_EQ(source.GetLastRow(), 1);
    ExpectPoints(Points(source), {1e-6, 3.0, NaN, 7.0, 0.5});
    EXPECT_EQ(source.GetMaximum(), 7.0);
    EXPECT_EQ(source.GetValue(1), 3.0);
}

namespace
{

// A data source whose rows have the lengths the test gives them, and which notes every read
// past a row's end.
class ShortRowSource : public JVPlugSrc
{
public:
    explicit ShortRowSource(JVPlugApp* app) : JVPlugSrc(app) {}
    std::vector<std::vector<double>> m_rows;
    int m_readsPastTheRow = 0;

    void CopyRow(uint32_t row, double* values) override
    {
        std::copy(m_rows.at(row).begin(), m_rows.at(row).end(), values);
    }
    double GetValue(uint32_t row, uint32_t column) override
    {
        if (column >= m_rows.at(row).size())
        {
            ++m_readsPastTheRow;
            return 1e300;
        }
        return m_rows[row][column];
    }
    uint32_t GetNumRows() override { return uint32_t(m_rows.size()); }
    uint32_t GetNumValues(uint32_t row) override { return uint32_t(m_rows.at(row).size()); }
    uint64_t GetTimeStamp(uint32_t) override { return 0; }
    int GetRecordedValueText(uint32_t, uint32_t, wxString&) override { return 0; }
    int GetRecordedNumberText(uint32_t, uint32_t, wxString&) override { return 0; }
    wxString GetSourceName() const override { return "SHARED_MEMORY"; }
};

class TestHarmSource : public JVHarmSource
{
public:
    TestHarmSource(JVPlugApp& app, JVPlugSrc* data) : JVHarmSource(app), m_data(data) {}

protected:
    JVPlugSrc* GetDataSource() const override { return m_data; }

private:
    JVPlugSrc* m_data;
};

} // namespace

TEST(HarmSource, ColumnsPastTheNewestRowsLengthHaveNoBarAndAreNeverRead)
{
    JVPlugApp app;
    app.SetRequests({HarmonicsRq(6)});
    ShortRowSource data(&app);
    // Rows stored before more orders were requested are shorter than the column list.
    data.m_rows = {{9, 9, 9, 9, 9, 9, 9}, {0.0, -3.0, NaN, 7.0, 0.5}};
    TestHarmSource source(app, &data);
    source.Update();
    ASSERT_EQ(source.GetCount(), 7u);
    ExpectPoints(Points(source), {1e-6, 3.0, NaN, 7.0, 0.5, NaN, NaN});
    for (unsigned i = 0; i < 7; ++i)
        source.GetValue(i);
    EXPECT_TRUE(std::isnan(source.GetValue(1000)));
    EXPECT_EQ(data.m_readsPastTheRow, 0);
    EXPECT_EQ(source.GetMaximum(), 7.0);
    data.m_rows.push_back({1, 2, 3, 4, 5, 6, -70});
    source.Update();
    ExpectPoints(Points(source), {1, 2, 3, 4, 5, 6, 70});
    EXPECT_EQ(source.GetMaximum(), 70.0);
    data.m_rows.push_back({});
    source.Update();
    ExpectPoints(Points(source), {NaN, NaN, NaN, NaN, NaN, NaN, NaN});
    EXPECT_EQ(data.m_readsPastTheRow, 0);
}

TEST(HarmSource, ASpectrumRecordingGivesOneBarPerRowAndAnOrdinaryOneTheNewestRowAgain)
{
    yrk::test::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string spectrum = dir.File("bins.jvh");
    ASSERT_TRUE(WriteSpectrum(spectrum, 50));
    const std::string ordinary = dir.File("orders.jvr");
    ASSERT_TRUE(WriteHarmonics(ordinary, 4, {0.0, -1.5, 2.0, 3.0, 4.0}));

    JVPlugApp app;
    app.SetRequests({SpectrumAmplitude().ToRq()});
    ASSERT_TRUE(app.SwitchToViewRecordMode(wxString::FromUTF8(spectrum)));
    JVHarmSource source(app);
    source.Update();
    EXPECT_TRUE(source.IsSpectrum());
    ASSERT_EQ(source.GetCount(), 50u);
    const std::vector<double> points = Points(source);
    for (unsigned k = 0; k < 50; ++k)
    {
        const double want = BinAmplitude(k) == 0.0 ? 1e-6 : std::fabs(BinAmplitude(k));
        EXPECT_NEAR(points[k], want, want * 1e-6) << "bin " << k;
    }
    EXPECT_NEAR(source.GetMaximum(), 230.0, 1e-4);
    // The hint's frequency: the recording's column 0.
    wxString frequency;
    app.GetSource()->GetRecordedValueText(7, 0, frequency);
    EXPECT_NE(frequency.Find("87.5"), wxNOT_FOUND) << frequency;

    app.SetRequests({HarmonicsRq(4)});
    ASSERT_TRUE(app.SwitchToViewRecordMode(wxString::FromUTF8(ordinary)));
    source.Update();
    EXPECT_FALSE(source.IsSpectrum());
    EXPECT_EQ(source.GetLastRow(), 1);
    ExpectPoints(Points(source), {1e-6, 1.5, 2.0, 3.0, 4.0});
}

// A viewed spectrum recording brings its requests in column order, the frequency axis first:
// the bars are the first column that is not the frequency axis; with only that, none.
TEST(HarmSource, ASpectrumsFrequencyAxisIsNeverABar)
{
    yrk::test::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string spectrum = dir.File("bins.jvh");
    ASSERT_TRUE(WriteSpectrum(spectrum, 50));
    const JVRq frequency = JVSpectrumRq('F', 'F', 1).ToRq();
    struct Case
    {
        const char* what;
        std::vector<JVRq> requests;
        int barColumn;
    };
    const Case cases[] = {
        {"the recording's requests", {frequency, SpectrumAmplitude().ToRq()}, 1},
        {"the amplitude first", {SpectrumAmplitude().ToRq(), frequency}, 0},
        {"the frequency alone", {frequency}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JVPlugApp app;
        app.SetRequests(c.requests);
        ASSERT_TRUE(app.SwitchToViewRecordMode(wxString::FromUTF8(spectrum)));
        JVHarmSource source(app);
        source.Update();
        EXPECT_TRUE(source.IsSpectrum());
        EXPECT_EQ(source.GetBarColumn(), c.barColumn);
        if (c.barColumn < 0)
        {
            EXPECT_EQ(source.GetCount(), 0u);
            continue;
        }
        ASSERT_EQ(source.GetCount(), 50u);
        const std::vector<double> points = Points(source);
        for (unsigned k = 0; k < 50; ++k)
        {
            const double want = BinAmplitude(k) == 0.0 ? 1e-6 : std::fabs(BinAmplitude(k));
            EXPECT_NEAR(points[k], want, want * 1e-6) << "bin " << k;
        }
    }
}
