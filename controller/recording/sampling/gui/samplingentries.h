// What the sampling pages' entries share: their colours, their character filters, reading a
// time or a count, and writing an entry without running its own change handling.
#pragma once

#include <wx/colour.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cstdint>
#include <optional>

namespace yrk
{

// A value typed but not yet applied or not valid.
inline wxColour PendingEntryColour()
{
    return wxColour(255, 255, 0);
}
inline wxColour AppliedEntryColour()
{
    return wxColour(255, 255, 255);
}

// Times may carry the prefixes milli, micro and nano; counts are digits only; rates may carry
// kilo and mega. The validators keep no buffer of their own: a dialog's transfer of data to
// its windows would otherwise overwrite every entry with it.
wxTextValidator TimeFilter();
wxTextValidator CountFilter();
wxTextValidator RateFilter();

// An entry read as an SI number; nullopt when the text is none.
std::optional<double> ReadNumberEntry(const wxTextCtrl* entry);
uint32_t ReadCountEntry(const wxTextCtrl* entry);
wxString CountText(uint32_t samples); // "%u"
wxString SecondsText(double seconds); // "%.9lf", always with a point

// The entry's text replaced while `handler` is detached from its text-changed event.
template <class Owner>
void WriteSilently(wxTextCtrl* entry, const wxString& text, void (Owner::*handler)(wxCommandEvent&),
                   Owner* owner)
{
    entry->Unbind(wxEVT_TEXT, handler, owner);
    entry->ChangeValue(text);
    entry->Bind(wxEVT_TEXT, handler, owner);
}

void PaintEntry(wxTextCtrl* entry, const wxColour& colour);
// Wide enough for a time written with nine decimals.
void FitTimeEntry(wxTextCtrl* entry);

// A compound control's report: a command event of `type` with the control's identifier,
// processed by its parent at once. Without a parent nothing is sent.
void TellParent(wxWindow* control, wxEventType type);

} // namespace yrk
