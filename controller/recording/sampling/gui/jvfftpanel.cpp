/*
 * Builds the spectrum page and answers the dialog's questions from the state of its controls.
 * Refresh() turns the waveform parameters into the value list, the channel lines and the
 * maximum-frequency label; the constructor leaves these empty, so Refresh() must run before the
 * page is read. From then on the controls' events only adjust which entries are enabled and the
 * label, while the getters and GetSettings() read the controls when called. Besides the controls,
 * the page keeps just the lists behind the picker and the channel choice and the user's last click
 * on "auto".
 */
#include "controller/recording/sampling/gui/jvfftpanel.h"

#include "controller/recording/sampling/gui/valueselectionpanel.h"
#include "controller/recording/sampling/samplingnumbers.h"
#include "controller/recording/sampling/samplingstart.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace yrk
{

// Leading blanks are skipped and reading stops at the first character that cannot belong to the
// number, so "20k" gives 20, not 20000. Empty text, text that starts with a letter such as "k",
// and a number too large for a double such as "1e999" give nullopt.
std::optional<double> ReadFrequencyEntry(const wxString& text)
{
    // The page understands a decimal point only, whatever the user's locale says; the stream's
    // own locale keeps the threads' C locale untouched.
    std::istringstream in(std::string(text.utf8_str()));
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

namespace
{

wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text);
}

wxTextCtrl* Entry(wxWindow* parent, const wxString& text, const wxString& name)
{
    return new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_RIGHT,
                          wxDefaultValidator, name);
}

constexpr int kCentred = wxALIGN_CENTER_VERTICAL | wxALL;

} // namespace

JVFFTPanel::JVFFTPanel(JVWaveformParams& params, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), m_params(params)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(5, 5);
    column->Add(new wxStaticLine(this), 0, wxEXPAND);
    m_tabs = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "tabs");
    column->Add(m_tabs, 2, wxEXPAND);

    // Harmonic analysis.
    auto* harmonic = new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL, "harmonicpage");
    auto* hcol = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Label(harmonic, _("fundamental frequency")), 0, kCentred, 5);
    m_auto = new wxCheckBox(harmonic, wxID_ANY, _("auto"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "autocheck");
    // Agrees with the initial m_automatic and with the disabled fundamental entry below;
    // SetValue() sends no event, so the three have to be set to match by hand.
    m_auto->SetValue(true);
    row->Add(m_auto, 0, kCentred, 5);
    m_channel = new wxChoice(harmonic, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                             wxDefaultValidator, "autofreq");
    row->Add(m_channel, 0, kCentred, 5);
    m_fundamental = Entry(harmonic, "50.0", "fundamental");
    m_fundamental->Disable();
    row->Add(m_fundamental, 0, kCentred, 5);
    row->Add(Label(harmonic, _("Hz")), 0, kCentred, 5);
    hcol->Add(row);
    hcol->Add(new wxStaticLine(harmonic), 0, wxEXPAND);
    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Label(harmonic, _("up to the")), 0, kCentred, 5);
    // The control keeps the harmonic between 1 and 100000, so GetHarmonics() cannot return 0 or a
    // negative number.
    m_harmonics = new wxSpinCtrl(harmonic, wxID_ANY, "40", wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 1, 100000, 40, "harmonics");
    row->Add(m_harmonics, 0, kCentred, 5);
    row->Add(Label(harmonic, _("th harmonic")), 0, kCentred, 5);
    hcol->Add(row);
    row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Label(harmonic, _("number of interharmonics")), 0, kCentred, 5);
    m_interharmonics = new wxSpinCtrl(harmonic, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize,
                                      wxSP_ARROW_KEYS, 0, 10000, 0, "interharmonics");
    row->Add(m_interharmonics, 0, kCentred, 5);
    hcol->Add(row);
    m_maximum = new wxStaticText(harmonic, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 0, "maximumfrequency");
    hcol->Add(m_maximum, 0, wxALL, 10);
    harmonic->SetSizer(hcol);
    // Must stay the first page: IsHarmonicAnalysis() recognises it by index 0.
    m_tabs->AddPage(harmonic, _("Harmonic analysis"), true);

    // Frequency analysis.
    auto* frequency = new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL, "frequencypage");
    auto* fcol = new wxBoxSizer(wxVERTICAL);
    const auto frequencyRow = [frequency, fcol](const wxString& label, wxTextCtrl* entry)
    {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(Label(frequency, label), 0, kCentred, 5);
        r->Add(entry, 0, kCentred, 5);
        r->Add(Label(frequency, _("Hz")), 0, kCentred, 5);
        fcol->Add(r);
    };
    // These defaults use a decimal point and are not translated, because ReadFrequencyEntry()
    // reads them back with the classic locale.
    m_from = Entry(frequency, "50.0", "fromfrequency");
    m_step = Entry(frequency, "1.0", "stepsize");
    m_to = Entry(frequency, "100.0", "tofrequency");
    frequencyRow(_("from"), m_from);
    frequencyRow(_("step size"), m_step);
    frequencyRow(_("up to"), m_to);
    frequency->SetSizer(fcol);
    m_tabs->AddPage(frequency, _("Frequency analysis"), false);

    column->Add(new wxStaticLine(this), 0, wxEXPAND);
    column->Add(Label(this, _("Additional options")), 0, wxALL, 5);
    m_noFilter =
        new wxCheckBox(this, wxID_ANY, _("use no filter (causes aliasing effects)"),
                       wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "nofilter");
    column->Add(m_noFilter, 0, wxALL, 5);
    m_maximumRate = new wxCheckBox(
        this, wxID_ANY, _("always record with maximum recording rate (even if not required)"),
        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "maximumrate");
    column->Add(m_maximumRate, 0, wxALL, 5);
    column->Add(new wxStaticLine(this), 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // No handler is bound to the buttons here: their click events travel up the window tree to the
    // dialog, which tells them apart by identifier.
    buttons->Add(new wxButton(this, kSamplingStart, _("start recording"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "startsampling"),
                 0, wxALL, 5);
    buttons->Add(new wxButton(this, kSamplingWaitForTransient, _("wait for transient"),
                              wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                              "starttransient"),
                 0, wxALL, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, kSamplingAbort, _("abort"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "abortsampling"),
                 0, wxALL, 5);
    column->Add(buttons, 0, wxEXPAND);
    column->Add(new wxStaticLine(this), 0, wxEXPAND);

    auto* whole = new wxBoxSizer(wxHORIZONTAL);
    whole->Add(column, 0, wxEXPAND);
    whole->AddStretchSpacer();
    m_picker = new JVValueSelectionPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL, "valueselectionpanel");
    whole->Add(m_picker, 0, wxEXPAND);
    SetSizer(whole);

    m_auto->Bind(wxEVT_CHECKBOX,
                 [this](wxCommandEvent&)
                 {
                     // Records what the user wants, apart from what the box shows. Only a real
                     // click gets here, so when Refresh() clears the box from code the wish
                     // survives.
                     m_automatic = m_auto->IsChecked();
                     m_channel->Enable(m_automatic);
                     m_fundamental->Enable(!m_automatic);
                     UpdateMaximumFrequency();
                 });
    m_channel->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateMaximumFrequency(); });
    m_fundamental->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateMaximumFrequency(); });
    m_harmonics->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { UpdateMaximumFrequency(); });
    // Typing in the spin control is followed through the text event as well, so the label does not
    // wait for the arrows.
    m_harmonics->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateMaximumFrequency(); });
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
                 [this](wxBookCtrlEvent& event)
                 {
                     OnInnerPage();
                     // Skipped so that the event goes on to the notebook's own handling and to the
                     // windows above.
                     event.Skip();
                 });
}

void JVFFTPanel::RebuildValues()
{
    // Chosen() passes m_values back to the picker, so the list and the names shown must come from
    // the same rebuild and keep the same order.
    m_values = SpectrumValues(m_params);
    m_picker->SetValues(Names(m_values), 1);
}

void JVFFTPanel::Refresh()
{
    RebuildValues();
    const ChannelChoice choice = SpectrumChannelChoice(m_params);
    m_channel->Clear();
    m_channel->Append(choice.lines);
    // Entry n belongs to line n of the choice; Fundamental() and GetAutoChannel() use the selected
    // line as an index here.
    m_channels = choice.channels;
    // Clear() has dropped the old selection, so a negative index leaves no line selected, and
    // automatic mode then yields no fundamental.
    if (choice.selected >= 0)
        m_channel->SetSelection(choice.selected);
    // Without a known frequency there is nothing automatic to take.
    if (!choice.frequencyKnown)
    {
        // m_automatic is left alone on purpose: if the user wanted "auto" and a later Refresh()
        // finds a known frequency, the branch below ticks the box again.
        m_auto->SetValue(false);
        m_fundamental->Enable(IsHarmonicAnalysis());
        m_channel->Disable();
    }
    else if (m_automatic)
    {
        // Reached only while the user's wish is "auto". With a known frequency and "auto" switched
        // off by the user, neither branch runs and the manual entry stays as it was.
        m_auto->SetValue(true);
        m_fundamental->Disable();
        m_channel->Enable(IsHarmonicAnalysis());
    }
    // Last, because the label is computed from the box, the selected channel and the entry set
    // above.
    UpdateMaximumFrequency();
}

void JVFFTPanel::OnInnerPage()
{
    if (!IsHarmonicAnalysis())
    {
        m_auto->Disable();
        m_channel->Disable();
        m_fundamental->Disable();
        return;
    }
    // Follows the box as shown, not m_automatic: if Refresh() cleared it for want of a frequency,
    // coming back to this tab enables the manual entry and leaves the channel choice disabled.
    m_auto->Enable();
    m_channel->Enable(m_auto->IsChecked());
    m_fundamental->Enable(!m_auto->IsChecked());
}

void JVFFTPanel::UpdateMaximumFrequency()
{
    m_maximum->SetLabel(MaxAnalysedFrequencyText(float(GetFundamental()), GetHarmonics()));
    Layout();
    // The qualification matters: the page's own Refresh() ends by calling this method, so an
    // unqualified call would recurse without end.
    wxPanel::Refresh();
}

bool JVFFTPanel::IsHarmonicAnalysis() const
{
    return m_tabs->GetSelection() == 0;
}

int32_t JVFFTPanel::GetHarmonics() const
{
    return m_harmonics->GetValue();
}

int32_t JVFFTPanel::GetInterharmonics() const
{
    return m_interharmonics->GetValue();
}

// The one place where the fundamental is determined; nullopt stands for every way it can be
// missing, from no selected line to an unreadable entry.
std::optional<double> JVFFTPanel::Fundamental() const
{
    if (m_auto->IsChecked())
    {
        const int line = m_channel->GetSelection();
        // An empty selection is -1, so it has to be caught before the conversion to size_t turns
        // it into a huge index.
        if (line < 0 || size_t(line) >= m_channels.size())
            return std::nullopt;
        const int32_t channel = m_channels[size_t(line)];
        if (channel < 1 || size_t(channel) > m_params.m_baseFrequencies.size())
            return std::nullopt;
        const double f = m_params.m_baseFrequencies[size_t(channel - 1)];
        // NaN marks a frequency that is not known; passed on as a number it would spread through
        // later calculations.
        return std::isnan(f) ? std::nullopt : std::optional<double>(f);
    }
    return ReadFrequencyEntry(m_fundamental->GetValue());
}

double JVFFTPanel::GetFundamental() const
{
    return Fundamental().value_or(0.0);
}

// Returns the channel number, not the line, and -1 when "auto" is off or no line is selected. It
// does not look at the base frequency, so a channel can be returned while Fundamental() is
// nullopt.
int32_t JVFFTPanel::GetAutoChannel() const
{
    const int line = m_channel->GetSelection();
    if (!m_auto->IsChecked() || line < 0 || size_t(line) >= m_channels.size())
        return -1;
    return m_channels[size_t(line)];
}

double JVFFTPanel::GetStepSize() const
{
    return ReadFrequencyEntry(m_step->GetValue()).value_or(0.0);
}

double JVFFTPanel::GetFromFrequency() const
{
    return ReadFrequencyEntry(m_from->GetValue()).value_or(0.0);
}

double JVFFTPanel::GetToFrequency() const
{
    return ReadFrequencyEntry(m_to->GetValue()).value_or(0.0);
}

bool JVFFTPanel::UseNoFilter() const
{
    return m_noFilter->IsChecked();
}

bool JVFFTPanel::UseMaximumRate() const
{
    return m_maximumRate->IsChecked();
}

std::vector<JVSpectrumRq> JVFFTPanel::Chosen() const
{
    return m_picker->Chosen(m_values);
}

std::vector<JVSpectrumRq> JVFFTPanel::GetHarmonicRequests() const
{
    // The qualifier reaches the free function; unqualified, the name would find this member, which
    // takes no argument.
    return yrk::GetHarmonicRequests(Chosen());
}

std::vector<JVSamplingRq> JVFFTPanel::GetWaveRequests() const
{
    return yrk::GetWaveRequests(Chosen());
}

// Takes one snapshot of both tabs, whichever is shown; harmonicAnalysis tells the receiver which
// half applies.
SpectrumSettings JVFFTPanel::GetSettings() const
{
    SpectrumSettings s;
    s.harmonicAnalysis = IsHarmonicAnalysis();
    s.autoChannel = GetAutoChannel();
    s.fundamental = Fundamental();
    s.harmonics = GetHarmonics();
    s.interharmonics = GetInterharmonics();
    // Read directly rather than through GetFromFrequency() and its siblings, which turn an
    // unreadable entry into 0: for the text "abc" GetStepSize() gives 0.0, while the settings
    // carry nullopt.
    s.fromFrequency = ReadFrequencyEntry(m_from->GetValue());
    s.stepSize = ReadFrequencyEntry(m_step->GetValue());
    s.toFrequency = ReadFrequencyEntry(m_to->GetValue());
    s.noFilter = UseNoFilter();
    s.useMaximumRate = UseMaximumRate();
    s.chosen = Chosen();
    return s;
}

} // namespace yrk
