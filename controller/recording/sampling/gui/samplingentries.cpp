/*
 * Supplies the sampling controls with character filters, number reading and formatting, and a way
 * to report to the parent; no state is kept between calls.
 */
#include "controller/recording/sampling/gui/samplingentries.h"

#include "controller/recording/sampling/samplingnumbers.h"
#include "controller/recording/sivalue.h"

namespace yrk
{

namespace
{

// The filter tests characters, not their order: "1..m" passes TimeFilter, so whoever reads the
// entry must still judge the whole text.
wxTextValidator Only(const char* characters)
{
    wxTextValidator filter(wxFILTER_INCLUDE_CHAR_LIST);
    filter.SetCharIncludes(characters);
    return filter;
}

} // namespace

wxTextValidator TimeFilter()
{
    return Only("0123456789.,mun");
}

wxTextValidator CountFilter()
{
    return Only("0123456789");
}

wxTextValidator RateFilter()
{
    return Only("0123456789.,kM");
}

std::optional<double> ReadNumberEntry(const wxTextCtrl* entry)
{
    const SIValue value(entry->GetValue());
    if (!value.IsValid())
        return std::nullopt;
    return value.GetValue();
}

uint32_t ReadCountEntry(const wxTextCtrl* entry)
{
    return ReadCountEntry(entry->GetValue());
}

wxString CountText(uint32_t samples)
{
    return wxString::Format("%u", unsigned(samples));
}

wxString SecondsText(double seconds)
{
    // FromCDouble formats independently of the user's locale: 0.5 becomes "0.500000000" even where
    // the decimal sign is a comma.
    return wxString::FromCDouble(seconds, 9);
}

void PaintEntry(wxTextCtrl* entry, const wxColour& colour)
{
    entry->SetBackgroundColour(colour);
    entry->Refresh();
}

void FitTimeEntry(wxTextCtrl* entry)
{
    entry->SetMinSize(wxSize(entry->GetTextExtent("0000.000000000").x + 20, -1));
}

void TellParent(wxWindow* control, wxEventType type)
{
    wxWindow* parent = control->GetParent();
    if (!parent)
        return;
    wxCommandEvent change(type, control->GetId());
    change.SetEventObject(control);
    // The parent's handler runs before this returns, so a control must bring its own state up to
    // date before it reports.
    parent->GetEventHandler()->ProcessEvent(change);
}

} // namespace yrk
