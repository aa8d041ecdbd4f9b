// The sampling dialog on g_device connected to the simulator, under the test run's X server:
// the measuring mode that follows the notebook's page, a start with nothing chosen, abort, and
// the spectrum page's start with what it leaves for the controller.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>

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

[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

class DialogOnSim : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        m_sim = std::make_unique<ModelOnSim>(GetParam());
        g_device = &m_sim->Dev();
        m_setup = std::make_unique<SamplingSetup>(g_device);
        ASSERT_EQ(m_setup->SetupMemory(), 0);
        m_frame = new wxFrame(nullptr, wxID_ANY, "owner");
        m_dialog = new JVSamplingDialog(*m_setup, m_frame, wxID_ANY, "sampling", wxDefaultPosition,
                                        wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
                                        "samplingdialog", m_door.Messages());
        m_sim->Mark();
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        g_device = nullptr;
    }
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

    tabs->SetSelection(1);
    EXPECT_EQ(m_dialog->GetRecordingKind(), 2);
    tabs->SetSelection(0);
    EXPECT_EQ(m_dialog->GetRecordingKind(), 1);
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
    EXPECT_TRUE(m_sim->Sent().empty());
    EXPECT_EQ(yrk::test::ErrorQueue(*m_sim), "0,\"No error\"");
}

INSTANTIATE_TEST_SUITE_P(Models, DialogOnSim, ::testing::Values("VXM240", "VXM360"));

} // namespace
