// The transient page on g_device connected to the simulator over a pseudo-terminal, driven
// through its own controls: what a refresh reads, the lines the rate sends (the simulator's
// --log, compared with the model call it stands for, made again on the same instrument), rates
// that cannot be used refused with nothing sent, and an empty error queue at the end.
#include "controller/recording/sampling/gui/transientpanel.h"
#include "tests/controller/recording/sampling/gui/pagesim.h"

#include <algorithm>
#include <cmath>

namespace yrk::test
{
namespace
{

[[maybe_unused]] ::testing::Environment* const g_wx = RegisterWxTestApp();

using TransientPageOnSim = PageOnSim;

TEST_P(TransientPageOnSim, RefreshShowsTheTriggersSpansAndTheRateEntersTheInstrument)
{
    if (GetParam() == "VXM240")
        Dev().Send("TPRE 25;TREC 0.1");
    ASSERT_TRUE(m_setup->SetupTrigger());
    if (GetParam() == "VXM240")
        Params().m_transientParams.m_recordingRate = 10000.0f;
    const float rate = Params().m_transientParams.m_recordingRate;
    ASSERT_GT(rate, 0.0f);
    auto* page = new JVTransientPanel(Params(), m_door.Messages(), m_frame);
    m_frame->Show();
    m_sim->Mark();
    page->Refresh();
    EXPECT_TRUE(m_sim->Sent().empty()) << "the page reads only what the set-up holds";
    Screenshot(page, "transient");

    EXPECT_EQ(page->GetName(), "transientpanel");
    EXPECT_EQ(page->GetRateEntry()->GetValue(), wxString::FromCDouble(rate, 2));
    const uint32_t before = GetParam() == "VXM360" ? 131071u : 250u;
    const uint32_t after = GetParam() == "VXM360" ? 131073u : 750u;
    EXPECT_EQ(page->GetSamplesBefore(), before);
    EXPECT_EQ(page->GetSamplesAfter(), after);
    EXPECT_EQ(page->GetSpans()->GetTimeEntry(true)->GetValue(),
              wxString::FromCDouble(before / double(rate), 9));
    // Nothing chosen yet: what the trigger watches.
    std::vector<wxString> expected;
    for (const JVSamplingRq& rq :
         Params().m_transientParams.GetSignalRequests(Dev().GetDeviceData().GetModel()))
        if (std::find(expected.begin(), expected.end(), rq.GetShortName()) == expected.end())
            expected.push_back(rq.GetShortName());
    EXPECT_EQ(Lines(page->GetPicker()->GetSelectedList()), expected);
    EXPECT_EQ(page->GetSelectedRequests().size(), expected.size());
    EXPECT_EQ(Lines(page->GetPicker()->GetAvailableList()),
              (std::vector<wxString>{"i1", "i2", "i3", "u1", "u2", "u3", "p1", "p2", "p3"}));
    EXPECT_TRUE(page->IsContinuous());

    // Two values, 1000 before and 3000 after: four seconds over the link.
    while (page->GetSelectedRequests().size() > 2)
        DoubleClick(page->GetPicker()->GetSelectedList(), 0);
    while (page->GetSelectedRequests().size() < 2)
        DoubleClick(page->GetPicker()->GetAvailableList(),
                    int(page->GetPicker()->GetSelectedIndices().empty() ? 0 : 8));
    if (GetParam() == "VXM240")
    {
        // The VXM240's spans are shorter; at the rate of the VXM360 they are not.
        Params().m_transientParams.m_preCount = 131071;
        Params().m_transientParams.m_postCount = 131073;
        page->Refresh();
    }
    page->GetSpans()->GetSamplesEntry(true)->SetValue("1000");
    page->GetSpans()->GetSamplesEntry(false)->SetValue("3000");
    EXPECT_EQ(page->GetTransferLabel()->GetLabel(), "transfer of values requires ca. 00m 04s");
    EXPECT_EQ(page->GetSamplesBefore(), 1000u);
    EXPECT_EQ(page->GetSamplesAfter(), 3000u);
    page->GetStopChoice()->SetSelection(1);
    EXPECT_FALSE(page->IsContinuous());

    // A rate typed turns yellow; Enter sets it as the instrument can, in its sampling mode.
    Dev().SetSamplingMode();
    m_sim->Mark();
    page->GetRateEntry()->SetValue("20k");
    EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kYellow);
    PressEnter(page->GetRateEntry());
    const std::vector<std::string> sent = m_sim->Sent();
    float direct = 20000.0f;
    ASSERT_TRUE(Dev().ApplySamplingRate(direct));
    EXPECT_EQ(sent, m_sim->Sent()) << Joined(sent);
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(Params().m_transientParams.m_recordingRate, direct);
    EXPECT_EQ(page->GetRateEntry()->GetValue(), wxString::FromCDouble(direct, 2));
    EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kWhite);
    const auto [maxBefore, maxAfter] = Params().m_transientParams.GetSampleCounts();
    EXPECT_EQ(page->GetSamplesBefore(), uint32_t(maxBefore));
    EXPECT_EQ(page->GetSamplesAfter(), uint32_t(maxAfter));
    EXPECT_TRUE(m_door.errors.empty()) << m_door.errors.front();

    // Rates that cannot be divided by are refused before anything is sent; the entry keeps
    // the typed text, yellow.
    for (const char* bad : {"0", "", "k", ","})
    {
        m_door.errors.clear();
        m_sim->Mark();
        page->GetRateEntry()->SetValue(bad);
        PressEnter(page->GetRateEntry());
        EXPECT_TRUE(m_sim->Sent().empty()) << bad;
        EXPECT_EQ(m_door.errors, (std::vector<wxString>{"The recording rate must be above 0."}))
            << bad;
        EXPECT_EQ(page->GetRateEntry()->GetValue(), bad);
        EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kYellow);
        EXPECT_EQ(Params().m_transientParams.m_recordingRate, direct);
    }
    Dev().Send("MODE 0");
    EXPECT_EQ(ErrorQueue(*m_sim), "0,\"No error\"");
}

INSTANTIATE_TEST_SUITE_P(Models, TransientPageOnSim, ::testing::Values("VXM240", "VXM360"));

// The dialog is built once and outlives a reconnection: after it, the page works on the
// instrument the controller holds now, never on the one it was built with.
TEST(TransientPageOnTwoInstruments, ARateAfterAReconnectionGoesToTheNewInstrument)
{
    auto first = std::make_unique<ModelOnSim>("VXM360");
    g_device = &first->Dev();
    SamplingSetup setup(&first->Dev());
    ASSERT_TRUE(setup.SetupTrigger());
    Door door;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "page");
    auto* page = new JVTransientPanel(setup.GetWaveformParams(), door.Messages(), frame);
    page->Refresh();
    const float rate = setup.GetWaveformParams().m_transientParams.m_recordingRate;

    // A rate the instrument refuses (here its fastest, with the filters it has): the error,
    // and the entry keeps the typed text, yellow.
    first->Mark();
    page->GetRateEntry()->SetValue(wxString::FromCDouble(rate, 2));
    PressEnter(page->GetRateEntry());
    EXPECT_EQ(door.errors, (std::vector<wxString>{"Error setting the recording rate."}));
    EXPECT_EQ(page->GetRateEntry()->GetValue(), wxString::FromCDouble(rate, 2));
    EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kYellow);
    EXPECT_EQ(setup.GetWaveformParams().m_transientParams.m_recordingRate, rate);
    door.errors.clear();
    first->Dev().SetSamplingMode();
    page->GetRateEntry()->SetValue("20k");
    PressEnter(page->GetRateEntry());
    ASSERT_TRUE(door.errors.empty()) << door.errors.front();
    EXPECT_EQ(page->GetRateEntry()->GetBackgroundColour(), kWhite);
    first->Dev().Send("MODE 0");
    EXPECT_EQ(ErrorQueue(*first), "0,\"No error\"");

    // The first instrument goes away; the controller connects another one.
    g_device = nullptr;
    first.reset();
    ModelOnSim second("VXM360");
    g_device = &second.Dev();
    second.Dev().SetSamplingMode();
    second.Mark();
    page->Refresh();
    page->GetRateEntry()->SetValue("20k");
    PressEnter(page->GetRateEntry());
    const std::vector<std::string> sent = second.Sent();
    float direct = 20000.0f;
    ASSERT_TRUE(second.Dev().ApplySamplingRate(direct));
    EXPECT_EQ(sent, second.Sent()) << Joined(sent);
    EXPECT_EQ(page->GetRateEntry()->GetValue(), wxString::FromCDouble(direct, 2));
    EXPECT_TRUE(door.errors.empty()) << door.errors.front();
    second.Dev().Send("MODE 0");
    EXPECT_EQ(ErrorQueue(second), "0,\"No error\"");
    frame->Destroy();
    wxTheApp->ProcessIdle();
    g_device = nullptr;
}

} // namespace
} // namespace yrk::test
