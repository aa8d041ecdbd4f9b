// The free-sampling page on g_device connected to the simulator over a pseudo-terminal, driven
// through its own controls: the lines that opening it, a choice, a rate and a duration send
// (the simulator's --log, compared with the model calls each stands for, made again on the
// same instrument), rates that cannot be used refused with nothing sent, and an empty error
// queue at the end.
#include "controller/recording/sampling/gui/freesamplingpanel.h"
#include "tests/controller/recording/sampling/gui/pagesim.h"

#include <algorithm>
#include <cmath>

namespace yrk::test
{
namespace
{

[[maybe_unused]] ::testing::Environment* const g_wx = RegisterWxTestApp();

using FreePageOnSim = PageOnSim;

// What the free page's refresh stands for, made on the model directly.
void RefreshByHand(JVVXMBase& dev)
{
    float rate = 0.0f;
    dev.QueryFloat("GFRQ?", rate);
    dev.QuerySamplingMemory();
    dev.GetMaxSamplingRate();
}

TEST_P(FreePageOnSim, ChoiceRateAndDurationProgramTheInstrumentAsTheyAreEdited)
{
    Dev().Send("MODE 0");
    m_sim->Mark();
    auto* page = new JVFreeSamplingPanel(Params(), m_door.Messages(), m_frame);
    m_frame->Show();
    const std::vector<std::string> opened = m_sim->Sent();
    Dev().SetSampledValues(wxArrayString());
    RefreshByHand(Dev());
    EXPECT_EQ(opened, m_sim->Sent()) << "the empty choice programmed, then one refresh";
    Screenshot(page, "samplesonly");
    EXPECT_EQ(Lines(page->GetPicker()->GetAvailableList()),
              (std::vector<wxString>{"i1", "i2", "i3", "u1", "u2", "u3", "p1", "p2", "p3"}));
    float reported = 0.0f;
    ASSERT_EQ(Dev().QueryFloat("GFRQ?", reported), 0);
    EXPECT_EQ(Params().m_recordRate, reported);
    EXPECT_EQ(page->GetRateEntry()->GetValue(), wxString::FromCDouble(reported, 2));
    EXPECT_EQ(page->GetDuration()->GetName(), "wavemultiinputctrl");

    // A rate with nothing chosen: only the error.
    m_sim->Mark();
    page->GetRateEntry()->SetValue("20.5k");
    PressEnter(page->GetRateEntry());
    EXPECT_TRUE(m_sim->Sent().empty());
    EXPECT_EQ(m_door.errors,
              (std::vector<wxString>{"You must select at least one value type first."}));
    m_door.errors.clear();

    // Choosing u1 programs it at once.
    m_sim->Mark();
    DoubleClick(page->GetPicker()->GetAvailableList(), 3);
    const std::vector<std::string> chosen = m_sim->Sent();
    Dev().SetSampledValues(wxArrayString(1, std::vector<wxString>{"u1"}.data()));
    RefreshByHand(Dev());
    EXPECT_EQ(chosen, m_sim->Sent());
    ASSERT_EQ(page->GetSelectedRequests().size(), 1u);
    EXPECT_EQ(page->GetSelectedRequests()[0].GetShortName(), "u1");

    // 20.5k snaps to the next whole decimation of the fastest rate; the page shows what the
    // instrument reports and the longest duration at it.
    page->GetRateEntry()->SetValue("20.5k");
    EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kYellow);
    const float fastest = float(Dev().GetMaxSamplingRate());
    const double kept = page->GetDuration()->GetDuration();
    ASSERT_GT(kept, 0.0);
    m_sim->Mark();
    PressEnter(page->GetRateEntry());
    const std::vector<std::string> rateLines = m_sim->Sent();
    ASSERT_TRUE(m_door.errors.empty()) << m_door.errors.front();
    Dev().GetMaxSamplingRate();
    float snapped = SnappedRate(fastest, 20500.0f);
    ASSERT_TRUE(Dev().ApplySamplingRate(snapped));
    RefreshByHand(Dev());
    EXPECT_EQ(rateLines, m_sim->Sent()) << Joined(rateLines);
    ASSERT_EQ(Dev().QueryFloat("GFRQ?", reported), 0);
    EXPECT_GE(SnappedRate(fastest, 20500.0f), 20500.0f);
    EXPECT_EQ(Params().m_recordRate, reported);
    EXPECT_EQ(page->GetRateEntry()->GetValue(), wxString::FromCDouble(reported, 2));
    EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kWhite);
    const float longest = page->GetMaxDuration(reported, false);
    ASSERT_GT(longest, 0.0f);
    const uint32_t maximum = SaturatedCount(double(reported) * double(longest));
    // The duration chosen before stays, as far as the new maximum allows.
    const double seconds = std::min(kept, maximum / double(reported));
    EXPECT_NEAR(double(page->GetSampleCount()), std::floor(seconds * reported), 1.0);
    EXPECT_LE(page->GetSampleCount(), maximum);
    EXPECT_EQ(page->GetDuration()->GetMaximumLabel()->GetLabel(),
              wxString::Format("(maximum %.9fs)", maximum / double(reported)));

    // A shorter duration gives its count; nothing goes to the instrument.
    m_sim->Mark();
    page->GetDuration()->GetDurationEntry()->SetValue("10m");
    EXPECT_EQ(page->GetSampleCount(), SaturatedCount(0.01 * reported));
    EXPECT_TRUE(m_sim->Sent().empty());

    // Rates that cannot be divided by are refused with nothing sent.
    for (const char* bad : {"0", "", "k", ","})
    {
        m_door.errors.clear();
        m_sim->Mark();
        page->GetRateEntry()->SetValue(bad);
        PressEnter(page->GetRateEntry());
        EXPECT_TRUE(m_sim->Sent().empty()) << bad;
        EXPECT_EQ(m_door.errors, (std::vector<wxString>{"The recording rate must be above 0."}))
            << bad;
        EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kYellow) << bad;
        EXPECT_EQ(Params().m_recordRate, reported);
    }

    // The dialog's refresh before it is shown again: the entry white with what the instrument
    // reports, the duration kept, the choice kept.
    page->Refresh();
    EXPECT_EQ(page->GetRateEntry()->GetValue(), wxString::FromCDouble(reported, 2));
    EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kWhite);
    EXPECT_EQ(page->GetSampleCount(), SaturatedCount(0.01 * reported));
    ASSERT_EQ(page->GetSelectedRequests().size(), 1u);
    EXPECT_EQ(page->GetSelectedRequests()[0].GetShortName(), "u1");
    EXPECT_EQ(ErrorQueue(*m_sim), "0,\"No error\"");
}

TEST_P(FreePageOnSim, ALongerDurationLowersTheRateWhenTheUserAgrees)
{
    auto* page = new JVFreeSamplingPanel(Params(), m_door.Messages(), m_frame);
    m_frame->Show();
    DoubleClick(page->GetPicker()->GetAvailableList(), 0);
    page->GetRateEntry()->SetValue("20.5k");
    PressEnter(page->GetRateEntry());
    ASSERT_TRUE(m_door.errors.empty()) << m_door.errors.front();
    const float before = Params().m_recordRate;
    const float longest = page->GetMaxDuration(before, false);
    ASSERT_GT(longest, 0.0f);

    wxTextCtrl* duration = page->GetDuration()->GetDurationEntry();
    duration->SetValue(wxString::FromCDouble(3.0 * longest, 6));
    EXPECT_EQ(duration->GetBackgroundColour(), kYellow);
    m_door.yes = true;
    PressEnter(duration);
    ASSERT_EQ(m_door.questions.size(), 1u);
    EXPECT_EQ(m_door.questions[0], "Maximum duration exceeded: Should the recording rate be "
                                   "reduced to allow this recording duration?");
    EXPECT_TRUE(m_door.errors.empty()) << m_door.errors.front();
    EXPECT_LT(Params().m_recordRate, before);
    float reported = 0.0f;
    ASSERT_EQ(Dev().QueryFloat("GFRQ?", reported), 0);
    EXPECT_EQ(Params().m_recordRate, reported);
    EXPECT_GE(page->GetMaxDuration(reported, false), 3.0f * longest * 0.999f);
    EXPECT_EQ(page->GetSampleCount(), SaturatedCount(3.0 * longest * reported));
    EXPECT_EQ(duration->GetBackgroundColour(), kWhite);

    // No rate reaches a duration of years: the loop ends with its error.
    m_door.questions.clear();
    duration->SetValue("100000000");
    PressEnter(duration);
    EXPECT_EQ(m_door.errors,
              (std::vector<wxString>{"The required recording rate is too low to be set."}));
    EXPECT_EQ(Params().m_recordRate, reported);
    EXPECT_EQ(ErrorQueue(*m_sim), "0,\"No error\"");
}

INSTANTIATE_TEST_SUITE_P(Models, FreePageOnSim, ::testing::Values("VXM240", "VXM360", "VXM12"));

// The page opened on an instrument of its own (a model and simulator options of the test's).
struct FreePageOn
{
    FreePageOn(const std::string& model, std::vector<std::string> simArgs = {})
        : sim(model, true, std::move(simArgs)), setup(&sim.Dev())
    {
        g_device = &sim.Dev();
        setup.GetWaveformParams().m_physicalChannels = {1, 2, 3};
        frame = new wxFrame(nullptr, wxID_ANY, "page");
    }
    ~FreePageOn()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        g_device = nullptr;
    }
    JVFreeSamplingPanel* Open()
    {
        auto* page = new JVFreeSamplingPanel(setup.GetWaveformParams(), door.Messages(), frame);
        frame->Show();
        return page;
    }

    ModelOnSim sim;
    SamplingSetup setup;
    wxFrame* frame;
    Door door;
};

TEST(FreePageOnVXM360, ARateAboveWhatTheFilterAllowsAsksForAWiderFilterFirst)
{
    FreePageOn on("VXM360");
    JVVXMBase& dev = on.sim.Dev();
    dev.Send(FilterLine(dev, 10));
    ASSERT_TRUE(dev.WaitOperationComplete(3000));
    const float limited = float(dev.GetMaxSamplingRate());
    JVFreeSamplingPanel* page = on.Open();
    DoubleClick(page->GetPicker()->GetAvailableList(), 3);

    struct Case
    {
        bool yes;
        bool filterSent;
    };
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        on.door.questions.clear();
        on.door.yes = c.yes;
        page->GetRateEntry()->SetValue("200k");
        on.sim.Mark();
        PressEnter(page->GetRateEntry());
        const std::vector<std::string> sent = on.sim.Sent();
        ASSERT_EQ(on.door.questions.size(), 1u) << c.yes;
        EXPECT_EQ(on.door.questions[0],
                  "Filter selection: The selected recording rate cannot be used, because a "
                  "filter is set on the VXM. Should a filter with higher frequency be set?");
        const std::string filter = FilterLine(dev, dev.GetFilterIndex(200000.0f));
        EXPECT_EQ(HasLine(sent, filter), c.filterSent) << Joined(sent);
        float reported = 0.0f;
        ASSERT_EQ(dev.QueryFloat("GFRQ?", reported), 0);
        EXPECT_EQ(page->GetRateEntry()->GetValue(), wxString::FromCDouble(reported, 2));
        if (c.yes)
            EXPECT_GT(reported, limited);
        else
            EXPECT_NEAR(reported, limited, 0.001 * limited);
    }
    EXPECT_TRUE(on.door.errors.empty()) << on.door.errors.front();
    EXPECT_EQ(ErrorQueue(on.sim), "0,\"No error\"");
}

TEST(FreePageOnVXM240, ASilentRateQueryKeepsTheRateItHadAndSaysSo)
{
    FreePageOn on("VXM240", {"--hide", "GFRQ"});
    on.setup.GetWaveformParams().m_recordRate = 1234.5f;
    JVFreeSamplingPanel* page = on.Open();
    ASSERT_FALSE(on.door.errors.empty());
    EXPECT_EQ(on.door.errors[0], "Error communicating with VXM.");
    EXPECT_EQ(on.setup.GetWaveformParams().m_recordRate, 1234.5f);
    EXPECT_EQ(page->GetRateEntry()->GetValue(), "1234.50");
    EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kWhite);
}

} // namespace
} // namespace yrk::test
