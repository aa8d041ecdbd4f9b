// What the sampling pages' tests against the simulator share: the instrument as the controller
// holds it while the dialog is open (g_device), a frame for the page, and the controls used as
// a user would.
#pragma once

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/sampling/gui/valueselectionpanel.h"
#include "controller/recording/sampling/gui/wavemultiinputctrl.h"
#include "controller/recording/sampling/gui/waveselectorctrl.h"
#include "tests/controller/device/modelsim.h"
#include "tests/controller/recording/sampling/samplingsim.h"
#include "tests/support/wxtestapp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace yrk::test
{

const wxColour kYellow(255, 255, 0);
const wxColour kWhite(255, 255, 255);

inline std::vector<wxString> Lines(const wxListBox* list)
{
    std::vector<wxString> out;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetString(i));
    return out;
}

inline void DoubleClick(wxListBox* list, int line)
{
    list->SetSelection(line);
    wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, list->GetId());
    dclick.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(dclick);
}

inline void PressEnter(wxTextCtrl* entry)
{
    wxCommandEvent enter(wxEVT_TEXT_ENTER, entry->GetId());
    enter.SetEventObject(entry);
    entry->GetEventHandler()->ProcessEvent(enter);
}

// The instrument as the controller holds it while the dialog is open.
class PageOnSim : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        m_sim = std::make_unique<ModelOnSim>(GetParam());
        g_device = &m_sim->Dev();
        m_setup = std::make_unique<SamplingSetup>(&m_sim->Dev());
        Params().m_physicalChannels = {1, 2, 3};
        m_frame = new wxFrame(nullptr, wxID_ANY, "page");
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        g_device = nullptr;
    }
    JVWaveformParams& Params() { return m_setup->GetWaveformParams(); }
    JVVXMBase& Dev() { return m_sim->Dev(); }

    std::unique_ptr<ModelOnSim> m_sim;
    std::unique_ptr<SamplingSetup> m_setup;
    wxFrame* m_frame = nullptr;
    Door m_door;
};

} // namespace yrk::test
