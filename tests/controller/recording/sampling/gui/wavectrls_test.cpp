// The two span controls as a user meets them: real entries under the test run's X server, text
// typed as the entries' own change events, keys as their own character events, Enter as the
// entry's enter event; what the entries show and what reaches the parent.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controller/recording/sampling/gui/freesamplingpanel.h"
#include "controller/recording/sampling/gui/samplingentries.h"
#include "controller/recording/sampling/gui/transientpanel.h"
#include "controller/recording/sampling/gui/wavemultiinputctrl.h"
#include "controller/recording/sampling/gui/waveselectorctrl.h"
#include "tests/support/wxtestapp.h"

#include <string>
#include <vector>

using namespace yrk;

namespace
{

// The tests drive real wx widgets. Each fixture puts one span control into a Parent frame, shows
// it and sets its limits, and the tests then type through Type and PressEnter. The handlers run
// inside those calls, so the entries and the ids Parent collected can be checked on the next line,
// without an event loop. The last test builds the controls and both pages in one frame and offers
// every key in a list to each entry's filter. All of this needs a running wx application, so the
// environment is registered here during static initialization, before the tests run.
[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

class Parent : public wxFrame
{
public:
    // Neither handler calls Skip, so the events end here. What is kept is the id the event
    // carries, which the tests compare with the id given to the control, 4321 or 5555.
    Parent() : wxFrame(nullptr, wxID_ANY, "spans")
    {
        Bind(wxEVT_COMMAND_ENTER, [this](wxCommandEvent& e) { changes.push_back(e.GetId()); });
        Bind(wxEVT_COMMAND_TEXT_UPDATED,
             [this](wxCommandEvent& e)
             {
                 // Only the control's own report, not the text events of its entries, which
                 // travel up to here as well.
                 if (e.GetEventObject() == FindWindow(e.GetId()))
                     rateRequests.push_back(e.GetId());
             });
    }
    std::vector<int> changes;
    std::vector<int> rateRequests;
};

// What a user's edit does: the entry's text changes and its change event runs.
void Type(wxTextCtrl* entry, const wxString& text)
{
    // SetValue sends the text change event as a key press would. ChangeValue would set the text
    // silently and the control would never recalculate.
    entry->SetValue(text);
}

// Sends the enter event by hand through the entry's own handler chain. ProcessEvent returns after
// the handlers have run, including any question they ask, so the answer has to be set before this
// call.
void PressEnter(wxTextCtrl* entry)
{
    wxCommandEvent enter(wxEVT_TEXT_ENTER, entry->GetId());
    enter.SetEventObject(entry);
    enter.SetString(entry->GetValue());
    entry->GetEventHandler()->ProcessEvent(enter);
}

// True when the entry's filter lets the key through.
bool Accepts(wxTextCtrl* entry, wxChar key)
{
    wxKeyEvent event(wxEVT_CHAR);
    // Both codes are set, so a filter gets the same character whether it reads the key code or the
    // Unicode key.
    event.m_keyCode = key;
    event.m_uniChar = key;
    event.SetEventObject(entry);
    // Rejected keys would otherwise beep, and the filter test rejects many. The switch is static
    // and stays on for the rest of the run.
    wxValidator::SuppressBellOnError(true);
    wxValidator* filter = entry->GetValidator();
    if (!filter)
        return true;
    // The filter sees the key first; what it does not pass on never reaches the entry.
    event.Skip(false);
    filter->ProcessEventLocally(event);
    // Skipped means the filter passed the key on, so it would reach the entry. A filter that
    // swallows the key leaves the flag false.
    return event.GetSkipped();
}

// Starts each test with at most 1000 samples before and 3000 after the event at 10000 samples/s,
// which is 0.1 s and 0.3 s.
class WaveSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent = new Parent;
        // The frame owns the control as its child window. TearDown therefore destroys only the
        // frame, and the control goes with it.
        m_ctrl = new JVWaveSelectorCtrl(m_parent, 4321);
        m_parent->Show();
        m_ctrl->SetLimits(1000, 3000, 10000.0);
    }
    void TearDown() override { m_parent->Destroy(); }

    // Collects the four entries in the order the expected lists use: the before pair first, then
    // the after pair, each with time ahead of samples.
    std::vector<wxString> Shown() const
    {
        return {m_ctrl->GetTimeEntry(true)->GetValue(), m_ctrl->GetSamplesEntry(true)->GetValue(),
                m_ctrl->GetTimeEntry(false)->GetValue(),
                m_ctrl->GetSamplesEntry(false)->GetValue()};
    }

    Parent* m_parent = nullptr;
    JVWaveSelectorCtrl* m_ctrl = nullptr;
};

TEST_F(WaveSelectorTest, TheLimitsFillAllFourEntriesWithoutAnEvent)
{
    // New limits put both spans at their maximum: 1000 / 10000 = 0.1 s and 3000 / 10000 = 0.3 s,
    // written with nine decimals.
    EXPECT_EQ(Shown(), (std::vector<wxString>{"0.100000000", "1000", "0.300000000", "3000"}));
    EXPECT_EQ(m_ctrl->GetSamplesBefore(), 1000u);
    EXPECT_EQ(m_ctrl->GetSamplesAfter(), 3000u);
    EXPECT_TRUE(m_parent->changes.empty());
    EXPECT_EQ(m_ctrl->GetName(), "samplingctrl");
    EXPECT_TRUE(m_ctrl->GetTimeEntry(true)->HasFlag(wxTE_RIGHT));
}

// The cases build on one another, because the control is not reset between them: the 2000 typed in
// the second case is still there as 0.2 s in the seventh. Adding or moving a case changes the
// expected texts of those after it.
TEST_F(WaveSelectorTest, EachTypedTextLeavesTheEntriesAndSendsOneEvent)
{
    struct Case
    {
        const char* what;
        bool before;
        bool time;
        const char* text;
        std::vector<wxString> shown; // time before, samples before, time after, samples after
    };
    // The typed entry keeps its text as long as the value fits, and only its partner is rewritten:
    // "20m" stays and gives 0.02 × 10000 = 200 samples. A value above the maximum replaces both
    // texts, as with "5", which is 5 s against a limit of 0.1 s.
    const Case cases[] = {
        {"above the maximum after",
         false,
         false,
         "5000",
         {"0.100000000", "1000", "0.300000000", "3000"}},
        {"a count within", false, false, "2000", {"0.100000000", "1000", "0.200000000", "2000"}},
        {"a time", true, true, "0.05", {"0.05", "500", "0.200000000", "2000"}},
        {"a time with a prefix", true, true, "20m", {"20m", "200", "0.200000000", "2000"}},
        {"a decimal comma", true, true, "0,01", {"0,01", "100", "0.200000000", "2000"}},
        {"the first key of 50m is too long already",
         true,
         true,
         "5",
         {"0.100000000", "1000", "0.200000000", "2000"}},
        {"no number yet counts as 0", true, true, ",", {",", "0", "0.200000000", "2000"}},
        {"an empty time", false, true, "", {",", "0", "", "0"}},
        {"a count of 0", true, false, "0", {"0.000000000", "0", "", "0"}},
        {"a count too large for 32 bits",
         true,
         false,
         "99999999999",
         {"0.100000000", "1000", "", "0"}},
    };
    for (const Case& c : cases)
    {
        // Cleared for every case, so the check below proves exactly one event per edit. Rewriting
        // the partner entry must not send a second one.
        m_parent->changes.clear();
        Type(c.time ? m_ctrl->GetTimeEntry(c.before) : m_ctrl->GetSamplesEntry(c.before), c.text);
        EXPECT_EQ(Shown(), c.shown) << c.what;
        EXPECT_EQ(m_parent->changes, (std::vector<int>{4321})) << c.what;
    }
    // The counts left by the last two edits: the oversized count fell back to 1000, and the
    // emptied time made the after span 0.
    EXPECT_EQ(m_ctrl->GetSamplesBefore(), 1000u);
    EXPECT_EQ(m_ctrl->GetSamplesAfter(), 0u);
}

TEST_F(WaveSelectorTest, NewLimitsClampWhatWasTyped)
{
    // 700 fits the first limit of 1000 but not the next one of 250, so it is cut to 250. The after
    // span goes from 3000 to 750, which is 0.075 s at 10000 samples/s.
    Type(m_ctrl->GetSamplesEntry(true), "700");
    m_ctrl->SetLimits(250, 750, 10000.0);
    EXPECT_EQ(Shown(), (std::vector<wxString>{"0.025000000", "250", "0.075000000", "750"}));
    // At a rate of 0 nothing is divided by it: every span is 0 seconds long.
    m_ctrl->SetLimits(250, 750, 0.0);
    // With no usable rate the longest span is 0 s, so a typed 1 s is too long and the entry is
    // rewritten as zero.
    Type(m_ctrl->GetTimeEntry(false), "1");
    EXPECT_EQ(m_ctrl->GetSamplesAfter(), 0u);
    EXPECT_EQ(m_ctrl->GetTimeEntry(false)->GetValue(), "0.000000000");
}

// Starts each test with room for 100000 samples at 10000 samples/s, a longest duration of 10 s.
// Questions are answered by the fixture instead of a dialog.
class MultiInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent = new Parent;
        m_ctrl = new JVWaveMultiInputCtrl(m_parent, 5555, "recording duration", "in samples");
        // Only the third callback, the question, is supplied. It reads m_yes at the moment it is
        // asked, so a test can choose the answer just before pressing Enter, and it logs caption
        // and text as one string.
        m_ctrl->SetMessages({nullptr, nullptr,
                             [this](const wxString& text, const wxString& caption)
                             {
                                 m_questions.push_back(caption + ": " + text);
                                 return m_yes;
                             }});
        m_parent->Show();
        m_ctrl->SetLimits(100000, 10000.0);
    }
    void TearDown() override { m_parent->Destroy(); }

    wxTextCtrl* Duration() const { return m_ctrl->GetDurationEntry(); }
    wxTextCtrl* Samples() const { return m_ctrl->GetSamplesEntry(); }

    Parent* m_parent = nullptr;
    JVWaveMultiInputCtrl* m_ctrl = nullptr;
    std::vector<wxString> m_questions;
    bool m_yes = false;
};

TEST_F(MultiInputTest, ANewControlShowsTheLongestDuration)
{
    EXPECT_EQ(Duration()->GetValue(), "10.000000000");
    EXPECT_EQ(Samples()->GetValue(), "100000");
    EXPECT_EQ(m_ctrl->GetMaximumLabel()->GetLabel(), "(maximum 10.000000000s)");
    EXPECT_EQ(m_ctrl->GetValue(), 100000u);
    EXPECT_DOUBLE_EQ(m_ctrl->GetDuration(), 10.0);
    EXPECT_EQ(m_ctrl->GetName(), "wavemultiinputctrl");
}

// A duration that is too long is only marked while it is being typed. The decision falls on Enter,
// and No goes back to the longest duration of 10 s, not to the 5 s typed before.
TEST_F(MultiInputTest, ATooLongDurationTurnsYellowAndNoKeepsTheRate)
{
    Type(Duration(), "5");
    EXPECT_EQ(Samples()->GetValue(), "50000");
    EXPECT_EQ(Duration()->GetBackgroundColour(), wxColour(255, 255, 255));

    Type(Duration(), "20");
    EXPECT_EQ(Duration()->GetBackgroundColour(), wxColour(255, 255, 0));
    EXPECT_EQ(Samples()->GetValue(), "50000") << "a duration that does not fit changes nothing";

    m_yes = false;
    PressEnter(Duration());
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0], "Maximum duration exceeded: Should the recording rate be reduced "
                              "to allow this recording duration?");
    EXPECT_EQ(Duration()->GetValue(), "10.000000000");
    EXPECT_EQ(Samples()->GetValue(), "100000");
    EXPECT_EQ(Duration()->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_TRUE(m_parent->rateRequests.empty());

    // Enter on a duration that fits asks nothing.
    Type(Duration(), "2");
    PressEnter(Duration());
    EXPECT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(Samples()->GetValue(), "20000");
}

TEST_F(MultiInputTest, YesAsksTheParentForALowerRateAndKeepsTheDuration)
{
    Type(Duration(), "20");
    m_yes = true;
    PressEnter(Duration());
    // The control does not change the rate itself. It reports its own id once and leaves the typed
    // 20 in place until the parent answers with new limits.
    EXPECT_EQ(m_parent->rateRequests, (std::vector<int>{5555}));
    EXPECT_EQ(Duration()->GetValue(), "20");
    EXPECT_EQ(Duration()->GetBackgroundColour(), wxColour(255, 255, 255));
    // The parent found half the rate: the duration it asked for now fits.
    m_ctrl->SetLimits(100000, 5000.0);
    EXPECT_EQ(Duration()->GetValue(), "20.000000000");
    EXPECT_EQ(Samples()->GetValue(), "100000");
    EXPECT_EQ(m_ctrl->GetMaximumLabel()->GetLabel(), "(maximum 20.000000000s)");
    // A shorter maximum shortens the duration.
    m_ctrl->SetLimits(10000, 5000.0);
    EXPECT_EQ(Duration()->GetValue(), "2.000000000");
    EXPECT_EQ(Samples()->GetValue(), "10000");
}

// Unlike a duration, a count above the maximum is cut at once, without yellow or a question:
// 200000 becomes 100000, which is 10 s. An emptied entry stays empty and counts as 0, so the user
// can go on typing.
TEST_F(MultiInputTest, ATypedCountSetsTheDurationAndIsKeptWithinTheMaximum)
{
    struct Case
    {
        const char* typed;
        const char* samples;
        const char* duration;
    };
    const Case cases[] = {
        {"25000", "25000", "2.500000000"},
        {"200000", "100000", "10.000000000"},
        {"", "", "0.000000000"},
        {"99999999999", "100000", "10.000000000"},
    };
    for (const Case& c : cases)
    {
        Type(Samples(), c.typed);
        EXPECT_EQ(Samples()->GetValue(), c.samples) << c.typed;
        EXPECT_EQ(Duration()->GetValue(), c.duration) << c.typed;
    }
    EXPECT_TRUE(m_parent->changes.empty());
}

TEST(SamplingFilters, OnlyTheirCharactersGetThrough)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "filters");
    auto* selector = new JVWaveSelectorCtrl(frame, wxID_ANY);
    auto* multi = new JVWaveMultiInputCtrl(frame, wxID_ANY, "a", "b");
    // The pages' rate entries, without an instrument (they report that through their door).
    JVWaveformParams params;
    auto* free = new JVFreeSamplingPanel(params, SamplingMessages{}, frame);
    auto* transient = new JVTransientPanel(params, SamplingMessages{}, frame);
    const std::string tried = "0123456789.,munkMsaxz-+e ;\"";
    struct Filter
    {
        wxTextCtrl* entry;
        std::string accepted;
    };
    // The time entries take the prefixes m, u and n, while the free page's rate entry takes k and
    // M. The transient page's rate entry lets through every character tried.
    const Filter filters[] = {
        {selector->GetTimeEntry(true), "0123456789.,mun"},
        {selector->GetTimeEntry(false), "0123456789.,mun"},
        {selector->GetSamplesEntry(true), "0123456789"},
        {selector->GetSamplesEntry(false), "0123456789"},
        {multi->GetDurationEntry(), "0123456789.,mun"},
        {multi->GetSamplesEntry(), "0123456789"},
        {free->GetRateEntry(), "0123456789.,kM"},
        {transient->GetRateEntry(), tried},
    };
    // Each key is checked both ways: the listed ones must pass and the others must be stopped.
    for (const Filter& f : filters)
        for (char key : tried)
            EXPECT_EQ(Accepts(f.entry, key), f.accepted.find(key) != std::string::npos)
                << f.entry->GetName() << " '" << key << "'";
    frame->Destroy();
}

} // namespace
