/*
 * Holds the three sampling pages in one notebook and turns a button press into a start attempt.
 * Each way out, including Escape and the close box, ends in Start(), which collects the shown
 * page's entries into a request, hands it to StartSampling() and closes the dialog only if the
 * result says so. The pages share the set-up's waveform parameters by reference, so the set-up
 * must outlive the dialog. ShowModal() refreshes all pages first, which lets one dialog object be
 * shown repeatedly.
 */
#include "controller/recording/sampling/gui/jvsamplingdialog.h"

#include "controller/device/models/jvvxmbase.h"
#include "controller/device/sampling/samplingsetup.h"
#include "controller/recording/sampling/gui/freesamplingpanel.h"
#include "controller/recording/sampling/gui/jvfftpanel.h"
#include "controller/recording/sampling/gui/transientpanel.h"
#include "controller/recording/sampling/samplingstart.h"

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace yrk
{

JVSamplingDialog::JVSamplingDialog(SamplingSetup& setup, wxWindow* parent, wxWindowID id,
                                   const wxString& title, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name, SamplingMessages messages,
                                   BusyMessage busy)
    : wxDialog(parent, id, title, pos, size, style, name), m_setup(setup),
      m_messages(std::move(messages)), m_busy(std::move(busy))
{
    // The transient page offers what the instrument's trigger set-up gives; a set-up that
    // cannot be read leaves the last one.
    m_setup.SetupTrigger();
    JVWaveformParams& params = m_setup.GetWaveformParams();

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(5, 5);
    m_tabs = new wxNotebook(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "tabs");
    sizer->Add(m_tabs, 2, wxEXPAND | wxALL, 5);
    // The pages must be added in the order of the SAMPLING_PAGE_ constants, since the selected
    // index is compared with them throughout.
    m_spectrum = new JVFFTPanel(params, m_tabs, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL, "fftpanel");
    m_tabs->AddPage(m_spectrum, _("Spectrum"), false);
    m_transient = new JVTransientPanel(params, m_messages, m_tabs, wxID_ANY, wxDefaultPosition,
                                       wxDefaultSize, wxTAB_TRAVERSAL, "transientpanel");
    m_tabs->AddPage(m_transient, _("Transient"), false);
    m_free = new JVFreeSamplingPanel(params, m_messages, m_tabs, wxID_ANY, wxDefaultPosition,
                                     wxDefaultSize, wxTAB_TRAVERSAL, "freesamplingpanel");
    m_tabs->AddPage(m_free, _("samples only"), false);
    // Unlike SetSelection(), ChangeSelection() sends no page-change event.
    m_tabs->ChangeSelection(SAMPLING_PAGE_SPECTRUM);
    panel->SetSizer(sizer);
    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(panel, 1, wxEXPAND);
    SetSizer(whole);
    whole->SetSizeHints(this);
    // GTK sizes a notebook's pages only once it shows them: laid out at the size a page starts
    // with (20x20), their lists would reach GTK with scroll bars of a negative height.
    for (size_t i = 0; i < m_tabs->GetPageCount(); ++i)
    {
        wxWindow* page = m_tabs->GetPage(i);
        page->SetSize(page->GetBestSize());
        page->Layout();
    }

    // Bound without an identifier, so the start and abort buttons of all pages arrive here. The
    // handler does not skip the event, which keeps wxDialog's own treatment of the Cancel
    // identifier from closing the window past Start().
    Bind(wxEVT_BUTTON, &JVSamplingDialog::OnButton, this);
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
                 [this](wxBookCtrlEvent& event)
                 {
                     // The spectrum page's own notebook reports its changes here too.
                     if (event.GetEventObject() == m_tabs)
                         OnPageChanged();
                     event.Skip();
                 });
    // "abort" carries the Cancel identifier on every page, but only one page is shown: the
    // close box and Escape abort whichever page it is.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Start(kSamplingAbort); });
    Bind(wxEVT_CHAR_HOOK,
         [this](wxKeyEvent& event)
         {
             if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
             {
                 Start(kSamplingAbort);
                 return;
             }
             // Without this the other keys would not reach the entries.
             event.Skip();
         });
}

int JVSamplingDialog::ShowModal()
{
    // The notebook keeps its page between showings, and reopening on the transient page sends no
    // page change, so the sampling mode is set here, before the pages are refreshed.
    if (m_tabs->GetSelection() == SAMPLING_PAGE_TRANSIENT && g_device)
        g_device->SetSamplingMode();
    m_spectrum->Refresh();
    m_transient->Refresh();
    m_free->Refresh();
    return wxDialog::ShowModal();
}

int JVSamplingDialog::GetRecordingKind() const
{
    return RecordingKindOf(m_tabs->GetSelection());
}

std::vector<JVSamplingRq> JVSamplingDialog::GetRequests() const
{
    switch (m_tabs->GetSelection())
    {
    case SAMPLING_PAGE_SPECTRUM:
        // Only the wave requests are returned here; the full choice, from which harmonic requests
        // can be derived, travels in the settings' chosen list.
        return m_spectrum->GetWaveRequests();
    case SAMPLING_PAGE_TRANSIENT:
        return m_transient->GetSelectedRequests();
    case SAMPLING_PAGE_FREE:
        return m_free->GetSelectedRequests();
    default:
        return {};
    }
}

void JVSamplingDialog::OnPageChanged()
{
    FollowPage(g_device, m_tabs->GetSelection());
}

void JVSamplingDialog::OnButton(wxCommandEvent& event)
{
    Start(event.GetId());
}

// Abort takes the same path but carries only the page and the button: no entries are read and no
// busy notice appears.
void JVSamplingDialog::Start(int button)
{
    SamplingStartRequest request;
    request.page = m_tabs->GetSelection();
    request.button = button;
    if (button != kSamplingAbort)
    {
        request.requests = GetRequests();
        // Only the shown page's fields are filled; the rest of the request keeps its defaults.
        switch (request.page)
        {
        case SAMPLING_PAGE_SPECTRUM:
            request.spectrum = m_spectrum->GetSettings();
            break;
        case SAMPLING_PAGE_TRANSIENT:
            request.samplesBefore = m_transient->GetSamplesBefore();
            request.samplesAfter = m_transient->GetSamplesAfter();
            request.continuous = m_transient->IsContinuous();
            break;
        case SAMPLING_PAGE_FREE:
            request.freeSampleCount = m_free->GetSampleCount();
            break;
        default:
            break;
        }
    }
    // Type-erased so that it can hold either the caller's notice or a wxBusyInfo; releasing the
    // pointer still runs the right destructor.
    std::shared_ptr<void> busy;
    // With nothing chosen there is no notice, but the request still goes to StartSampling(), which
    // decides what follows.
    if (button != kSamplingAbort && !request.requests.empty())
    {
        const wxString text = _("Configuring sampling values recording");
        if (m_busy)
            busy = m_busy(text, this);
        else
        {
            busy = std::make_shared<wxBusyInfo>(text, this);
            // Lets the notice paint before the configuration occupies this thread. User input is
            // disabled during the yield, so a second click cannot enter Start() again from here.
            wxSafeYield(nullptr, true);
        }
    }
    const SamplingStartResult result =
        StartSampling(g_device, m_setup.GetWaveformParams(), request, m_messages);
    // The notice was created with this dialog as its parent, so it goes before the dialog closes.
    busy.reset();
    // Zero keeps the dialog open with its entries untouched.
    if (result.endWith == 0)
        return;
    // Any other ending leaves the count of the last successful start in place.
    if (result.endWith == kSamplingStart)
        m_sampleCount = result.sampleCount;
    // EndModal() is valid only while a modal loop runs; a dialog shown otherwise records the code
    // and hides.
    if (IsModal())
        EndModal(result.endWith);
    else
    {
        SetReturnCode(result.endWith);
        Hide();
    }
}

} // namespace yrk
