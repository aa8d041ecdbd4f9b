// The sampling dialog's spectrum page as a user meets it under the test run's X server: values
// chosen by double-click in the picker, the "auto" box and the channel choice, the inner pages,
// and what the page hands to the set-up (the wave requests, the fundamental, the entries).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <memory>

#include "controller/recording/sampling/gui/jvfftpanel.h"
#include "controller/recording/sampling/gui/valueselectionpanel.h"
#include "tests/support/wxtestapp.h"

using namespace yrk;

namespace
{

// The anonymous namespace keeps the name local, so another test source can define its own g_wx in
// the same program.
[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

// The panel works on the fixture's m_params and not on a snapshot: tests change the member, call
// Refresh and expect the controls to follow.
class FFTPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two lists run in parallel, so an index names a channel and its base frequency
        // together. The sync channel is given by number, not by index: channel 2 sits at index 1
        // and has 60 Hz.
        m_params.m_physicalChannels = {1, 2, 3};
        m_params.m_baseFrequencies = {50.0f, 60.0f, 49.5f};
        m_params.m_syncChannel = 2;
        m_frame = new wxFrame(nullptr, wxID_ANY, "owner");
        m_panel = new JVFFTPanel(m_params, m_frame);
        m_frame->Show();
        m_panel->Refresh();
    }
    // The panel is a child of the frame and goes with it, so it is not deleted separately.
    void TearDown() override { m_frame->Destroy(); }

    template <class T> T* Find(const char* name)
    {
        // The cast gives null for a control of another type as well as for a missing one, so
        // either case fails under the control's name.
        auto* found = dynamic_cast<T*>(wxWindow::FindWindowByName(name, m_panel));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // The picker's two lists: the available values, then the chosen ones.
    wxListBox* List(int which)
    {
        int n = 0;
        // The counter moves only when the child is a list box, because && skips n++ otherwise.
        // Other controls of the picker therefore don't shift the numbering, but the creation order
        // of the two lists matters.
        for (wxWindow* child : m_panel->GetPicker()->GetChildren())
            if (auto* list = dynamic_cast<wxListBox*>(child); list && n++ == which)
                return list;
        ADD_FAILURE() << "no list " << which;
        return nullptr;
    }
    void Choose(const wxString& name)
    {
        wxListBox* left = List(0);
        const int at = left->FindString(name, true);
        ASSERT_NE(at, wxNOT_FOUND) << name;
        // Selecting from code sends no event, so the double-click is built by hand with the list
        // as its source. ProcessEvent runs the handlers before it returns, so callers can check
        // the result straight away.
        left->SetSelection(at);
        wxCommandEvent click(wxEVT_LISTBOX_DCLICK, left->GetId());
        click.SetEventObject(left);
        click.SetInt(at);
        left->GetEventHandler()->ProcessEvent(click);
    }
    void Check(const char* name, bool on)
    {
        auto* box = Find<wxCheckBox>(name);
        // SetValue changes the box silently as well; the event has to follow it, and its integer
        // carries the new state for handlers that ask the event and not the box.
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on);
        box->GetEventHandler()->ProcessEvent(event);
    }

    JVWaveformParams m_params;
    wxFrame* m_frame = nullptr;
    JVFFTPanel* m_panel = nullptr;
};

wxString Names(const std::vector<JVSamplingRq>& requests)
{
    wxString all;
    for (const auto& rq : requests)
        all += rq.GetShortName() + " ";
    return all;
}

// Several chosen values may rest on the same sampled wave. HPAM2 brings in i2 and u2, HIAM2 needs
// i2 again without adding it twice, and HUPH3 adds u3, which leaves three wave requests.
TEST_F(FFTPanelTest, ChosenValuesNeedTheirSampledQuantitiesOnceEach)
{
    EXPECT_EQ(List(0)->GetString(0), "HIAM1");
    EXPECT_NE(List(0)->FindString("HUPH2", true), wxNOT_FOUND);
    EXPECT_TRUE(m_panel->GetWaveRequests().empty());
    EXPECT_EQ(m_panel->GetHarmonicRequests().size(), 1u) << "the frequency comes first by itself";

    Choose("HPAM2");
    Choose("HIAM2");
    Choose("HIAM2"); // chosen already: nothing changes
    Choose("HUPH3");
    EXPECT_EQ(Names(m_panel->GetWaveRequests()), "i2 u2 u3 ");
    const std::vector<JVSpectrumRq> spectra = m_panel->GetHarmonicRequests();
    // Three chosen values plus the leading HFRQ make four spectrum requests, while the settings
    // count only the three the user chose.
    ASSERT_EQ(spectra.size(), 4u);
    EXPECT_EQ(spectra[0].GetName(), "HFRQ");
    EXPECT_EQ(spectra[1].GetName(), "HPAM2");
    EXPECT_EQ(spectra[3].GetName(), "HUPH3");
    EXPECT_EQ(m_panel->GetSettings().chosen.size(), 3u);

    // A refill keeps the choice where the names are still there.
    m_panel->Refresh();
    EXPECT_EQ(List(1)->GetCount(), 3u);
}

TEST_F(FFTPanelTest, TheFundamentalIsTheChosenChannelsOrTheEntrysNumber)
{
    auto* choice = Find<wxChoice>("autofreq");
    ASSERT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetString(1), "channel 2 (60.0000 Hz)");
    EXPECT_EQ(choice->GetSelection(), 1) << "the sync channel";
    EXPECT_TRUE(Find<wxCheckBox>("autocheck")->IsChecked());
    EXPECT_FALSE(Find<wxTextCtrl>("fundamental")->IsEnabled());
    EXPECT_DOUBLE_EQ(m_panel->GetFundamental(), 60.0);
    EXPECT_EQ(m_panel->GetAutoChannel(), 2);
    // The limit is 40 times the fundamental: 60 Hz gives 2400 Hz here, and 50 Hz gives 2000 Hz
    // once "auto" is off.
    EXPECT_EQ(Find<wxStaticText>("maximumfrequency")->GetLabel(),
              "maximum analyzed frequency: 2400.00 Hz");

    Check("autocheck", false);
    EXPECT_TRUE(Find<wxTextCtrl>("fundamental")->IsEnabled());
    EXPECT_FALSE(choice->IsEnabled());
    // With "auto" off the number comes from the text entry, no longer from channel 2 with its 60
    // Hz, and the channel is reported as -1.
    EXPECT_DOUBLE_EQ(m_panel->GetFundamental(), 50.0);
    EXPECT_EQ(m_panel->GetAutoChannel(), -1);
    EXPECT_EQ(Find<wxStaticText>("maximumfrequency")->GetLabel(),
              "maximum analyzed frequency: 2000.00 Hz");

    // Only a decimal point is understood; a text without a number is no fundamental at all.
    const struct
    {
        const char* typed;
        double read;
        bool number;
    } entries[] = {{"50,5", 50.0, true},
                   {"49.75", 49.75, true},
                   {"abc", 0.0, false},
                   {"", 0.0, false},
                   {"1e2", 100.0, true}};
    for (const auto& e : entries)
    {
        // Reading stops at the first character that doesn't fit, so "50,5" gives 50 and still
        // counts as a number. For "abc" the getter returns 0.0, and only the empty optional in the
        // settings tells that apart from a typed zero.
        Find<wxTextCtrl>("fundamental")->SetValue(e.typed);
        EXPECT_DOUBLE_EQ(m_panel->GetFundamental(), e.read) << e.typed;
        EXPECT_EQ(m_panel->GetSettings().fundamental.has_value(), e.number) << e.typed;
    }
    // The automatic flag stays off through a refresh.
    m_panel->Refresh();
    EXPECT_FALSE(Find<wxCheckBox>("autocheck")->IsChecked());
}

// NaN marks a frequency as unknown. The selection falls back from the sync channel to the first
// line, and only if that is unknown too does "auto" go off.
TEST_F(FFTPanelTest, AnUnknownBaseFrequencyTurnsTheAutomaticOff)
{
    // The sync channel's frequency unknown: the first line; it is known, so "auto" stays.
    m_params.m_baseFrequencies = {50.0f, std::nanf(""), 49.5f};
    m_panel->Refresh();
    EXPECT_EQ(Find<wxChoice>("autofreq")->GetSelection(), 0);
    EXPECT_TRUE(Find<wxCheckBox>("autocheck")->IsChecked());
    EXPECT_DOUBLE_EQ(m_panel->GetFundamental(), 50.0);

    // The first line's unknown as well: the entry is typed in.
    m_params.m_baseFrequencies = {std::nanf(""), std::nanf(""), 49.5f};
    m_panel->Refresh();
    // Channel 3 still has 49.5 Hz, but the fallback doesn't look beyond the first line. The 50 Hz
    // below is therefore the entry's own value.
    EXPECT_FALSE(Find<wxCheckBox>("autocheck")->IsChecked());
    EXPECT_TRUE(Find<wxTextCtrl>("fundamental")->IsEnabled());
    EXPECT_FALSE(Find<wxChoice>("autofreq")->IsEnabled());
    EXPECT_DOUBLE_EQ(m_panel->GetFundamental(), 50.0);

    // No channel at all: nothing to select, nothing read past the list.
    m_params.m_physicalChannels.clear();
    m_params.m_baseFrequencies.clear();
    m_panel->Refresh();
    EXPECT_EQ(Find<wxChoice>("autofreq")->GetCount(), 0u);
    EXPECT_FALSE(Find<wxCheckBox>("autocheck")->IsChecked());
    EXPECT_EQ(m_panel->GetAutoChannel(), -1);
}

TEST_F(FFTPanelTest, TheFrequencyPageTakesTheBandAndDisablesTheFundamental)
{
    auto* tabs = Find<wxNotebook>("tabs");
    EXPECT_TRUE(m_panel->IsHarmonicAnalysis());
    tabs->SetSelection(1);
    // Works off events the page change may have queued, so that the enabled states are settled
    // before they are checked.
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(m_panel->IsHarmonicAnalysis());
    EXPECT_FALSE(Find<wxCheckBox>("autocheck")->IsEnabled());
    EXPECT_FALSE(Find<wxChoice>("autofreq")->IsEnabled());
    EXPECT_FALSE(Find<wxTextCtrl>("fundamental")->IsEnabled());
    Find<wxTextCtrl>("fromfrequency")->SetValue("40");
    Find<wxTextCtrl>("stepsize")->SetValue("0.5");
    Find<wxTextCtrl>("tofrequency")->SetValue("k");
    Check("nofilter", true);
    const SpectrumSettings s = m_panel->GetSettings();
    EXPECT_FALSE(s.harmonicAnalysis);
    EXPECT_EQ(s.fromFrequency, 40.0);
    EXPECT_EQ(s.stepSize, 0.5);
    EXPECT_FALSE(s.toFrequency.has_value()) << "refused by the set-up, never divided by";
    EXPECT_TRUE(s.noFilter);
    EXPECT_FALSE(s.useMaximumRate);
    // The plain getter turns the missing number into 0.0; code that has to notice the refusal must
    // look at the optional in the settings.
    EXPECT_DOUBLE_EQ(m_panel->GetToFrequency(), 0.0);

    tabs->SetSelection(0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(Find<wxCheckBox>("autocheck")->IsEnabled());
    EXPECT_TRUE(Find<wxChoice>("autofreq")->IsEnabled());
    // Coming back doesn't enable every control: "auto" is still ticked, so the entry stays locked.
    EXPECT_FALSE(Find<wxTextCtrl>("fundamental")->IsEnabled());
}

} // namespace
