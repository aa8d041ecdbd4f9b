// The sampling dialog on g_device connected to the simulator, under the test run's X server:
// the measuring mode that follows the notebook's page, a start with nothing chosen, abort, and
// the spectrum page's start with what it leaves for the controller.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <memory>

#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/sampling/gui/jvfftpanel.h"
#include "controller/recording/sampling/gui/jvsamplingdialog.h"
#include "controller/recording/sampling/gui/valueselectionpanel.h"
#include "tests/controller/device/modelsim.h"
#include "tests/controller/recording/sampling/samplingsim.h"
#include "tests/support/wxtestapp.h"

using namespace yrk;
using yrk::test::ModelOnSim;

namespace
{

// The initialiser runs before main starts the tests, so the wx environment is registered by the
// time any fixture creates a window.
[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

// Runs each test once per model name given at the instantiation below. The windows are raw
// pointers because wx deletes them through their owner, while the simulator and the set-up are
// held by the fixture and outlive TearDown.
class DialogOnSim : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        m_sim = std::make_unique<ModelOnSim>(GetParam());
        // g_device has to point at the simulated instrument before the set-up is built from it,
        // and the memory set-up has to succeed before the dialog gets the set-up by reference.
        g_device = &m_sim->Dev();
        m_setup = std::make_unique<SamplingSetup>(g_device);
        ASSERT_EQ(m_setup->SetupMemory(), 0);
        m_frame = new wxFrame(nullptr, wxID_ANY, "owner");
        m_dialog = new JVSamplingDialog(*m_setup, m_frame, wxID_ANY, "sampling", wxDefaultPosition,
                                        wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
                                        "samplingdialog", m_door.Messages());
        // Drops what the set-up and the dialog's construction sent, so that the first Sent() of a
        // test shows only the test's own traffic.
        m_sim->Mark();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion in SetUp failed, and then there may be
        // no frame yet. Destroying the frame takes the dialog, its child, with it.
        if (m_frame)
            m_frame->Destroy();
        // Destroy() only queues a top-level window for deletion; this call carries it out while
        // g_device still points at a live instrument.
        wxTheApp->ProcessPendingEvents();
        g_device = nullptr;
    }
    // Looks for the button on the notebook's current page only, so the page has to be selected
    // first. The event is handled before Press returns, and its effects can be checked at once. A
    // missing button fails the test but ends only this helper, not its caller.
    void Press(const char* name)
    {
        auto* button = dynamic_cast<wxButton*>(
            wxWindow::FindWindowByName(name, m_dialog->GetNotebook()->GetCurrentPage()));
        ASSERT_TRUE(button) << name;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    std::unique_ptr<ModelOnSim> m_sim;
    std::unique_ptr<SamplingSetup> m_setup;
    yrk::test::Door m_door;
    wxFrame* m_frame = nullptr;
    JVSamplingDialog* m_dialog = nullptr;
};

TEST_P(DialogOnSim, ThePageSetsTheModeAndNothingChosenSendsNothing)
{
    m_dialog->Show();
    wxNotebook* tabs = m_dialog->GetNotebook();
    ASSERT_EQ(tabs->GetPageCount(), 3u);
    EXPECT_EQ(tabs->GetPageText(0), "Spectrum");
    EXPECT_EQ(tabs->GetPageText(1), "Transient");
    EXPECT_EQ(tabs->GetPageText(2), "samples only");
    EXPECT_EQ(tabs->GetPage(0)->GetName(), "fftpanel");
    EXPECT_EQ(tabs->GetPage(1)->GetName(), "transientpanel");

    // SetSelection sends the page-change events, which ChangeSelection would not. The second page
    // comes first because selecting the page already shown would change nothing.
    tabs->SetSelection(1);
    EXPECT_EQ(m_dialog->GetRecordingKind(), 2);
    tabs->SetSelection(0);
    EXPECT_EQ(m_dialog->GetRecordingKind(), 1);
    // The transient page's mode depends on the model: the VXM240 gets MODE 4 and then MODE 0 on
    // the way back to the spectrum page, the VXM360 gets MODE 0 both times.
    const std::string sampling = GetParam() == "VXM360" ? "MODE 0" : "MODE 4";
    EXPECT_EQ(m_sim->Sent(), (std::vector<std::string>{sampling, "MODE 0"}));

    Press("startsampling");
    Press("starttransient");
    EXPECT_EQ(m_door.errors,
              (std::vector<wxString>{"You must select at least one sampling value type.",
                                     "You must select at least one sampling value type."}));
    EXPECT_TRUE(m_dialog->IsShown());
    Press("abortsampling");
    EXPECT_EQ(m_dialog->GetReturnCode(), 5101);
    // Sent() returns what came since the last Mark() or Sent(), so this covers both refused starts
    // and the abort.
    EXPECT_TRUE(m_sim->Sent().empty());
    EXPECT_EQ(yrk::test::ErrorQueue(*m_sim), "0,\"No error\"");
}

// Entries the spectrum set-up cannot divide by are refused before the instrument hears
// anything, the dialog open; good ones start, and the dialog hands over what the capture needs.
TEST_P(DialogOnSim, BadSpectrumEntriesSendNothingAndAGoodStartLeavesTheSetUp)
{
    m_dialog->Show();
    JVFFTPanel* page = m_dialog->GetSpectrumPanel();
    page->Refresh();
    wxListBox* left = page->GetPicker()->GetAvailableList();
    const int at = left->FindString("HUAM1", true);
    ASSERT_NE(at, wxNOT_FOUND);
    // The picker takes the line from the list's selection, so it is set before the event is
    // delivered.
    left->SetSelection(at);
    wxCommandEvent click(wxEVT_LISTBOX_DCLICK, left->GetId());
    click.SetEventObject(left);
    left->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(m_dialog->GetRequests().size(), 1u);

    auto type = [&](const char* name, const char* text)
    { dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(name, page))->SetValue(text); };
    auto* automatic = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName("autocheck", page));
    automatic->SetValue(false);
    // SetValue on a check box sends no event, so the one a user's click would cause is delivered
    // by hand.
    wxCommandEvent off(wxEVT_CHECKBOX, automatic->GetId());
    off.SetEventObject(automatic);
    automatic->GetEventHandler()->ProcessEvent(off);
    auto* inner = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("tabs", page));

    const char* fundamental = "The fundamental frequency must be above 0 Hz.";
    const char* band = "The step size must be above 0 Hz and the end above the start frequency.";
    // Each row spoils one entry on the inner page that uses it. A start frequency of 200 is a
    // valid number but lies above the end of 100 set before each row; "abc", "k" and "," hold no
    // number at all.
    const struct
    {
        int innerPage;
        const char* entry;
        const char* text;
        const char* error;
    } bad[] = {
        {0, "fundamental", "abc", fundamental},
        {0, "fundamental", "0", fundamental},
        {0, "fundamental", "", fundamental},
        {0, "fundamental", "-50", fundamental},
        {1, "stepsize", "0", band},
        {1, "stepsize", "k", band},
        {1, "fromfrequency", "200", band},
        {1, "tofrequency", ",", band},
    };
    for (const auto& b : bad)
    {
        SCOPED_TRACE(std::string(b.entry) + " " + b.text);
        // All four entries are made good again first, so that a row's error can come only from its
        // own entry and not from the row before.
        type("fundamental", "50.0");
        type("fromfrequency", "50.0");
        type("stepsize", "1.0");
        type("tofrequency", "100.0");
        inner->SetSelection(size_t(b.innerPage));
        type(b.entry, b.text);
        m_door.errors.clear();
        Press("startsampling");
        EXPECT_EQ(m_door.errors, std::vector<wxString>{b.error});
        EXPECT_TRUE(m_dialog->IsShown());
        EXPECT_TRUE(m_sim->Sent().empty());
    }

    // The last row left "," as the end frequency. The start succeeds all the same, because on the
    // first inner page only the fundamental counts.
    inner->SetSelection(0);
    type("fundamental", "50.0");
    m_door.errors.clear();
    Press("startsampling");
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(m_door.errors.empty()) << m_door.errors.front();
    EXPECT_EQ(m_dialog->GetReturnCode(), 5100);
    EXPECT_EQ(m_dialog->GetRecordingKind(), 1);
    EXPECT_GT(m_dialog->GetSampleCount(), 20u);
    const JVWaveformParams& params = m_setup->GetWaveformParams();
    // One value was chosen, yet two requests are handed over: the start puts one of its own in
    // front, and HUAM1 follows at index 1.
    ASSERT_EQ(params.m_spectrumRequests.size(), 2u);
    EXPECT_EQ(params.m_spectrumRequests[1].GetName(), "HUAM1");
    EXPECT_FLOAT_EQ(params.m_fundamentalFrequency, 50.0f);
    EXPECT_EQ(params.m_maximumHarmonic, 40);
    EXPECT_FALSE(params.m_useTransientRecording);
    EXPECT_EQ(yrk::test::ErrorQueue(*m_sim), "0,\"No error\"");
}

INSTANTIATE_TEST_SUITE_P(Models, DialogOnSim, ::testing::Values("VXM240", "VXM360"));

} // namespace
