/*
 * Keeps an index range and a parity filter for one indexed value and expands them into the values
 * to export. The setters hold the range in order and inside the value's own limits, so the
 * expansion needs no checks of its own.
 */
#include "controller/recording/export/settings/jvharmonicselection.h"

#include <wx/arrstr.h>
#include <wx/intl.h>

#include <algorithm>

namespace yrk
{

JVHarmonicSelection::JVHarmonicSelection(const JVRq& value)
    : m_value(value), m_from(value.GetMinList()), m_to(value.GetMaxList())
{
}

int32_t JVHarmonicSelection::Clamp(int32_t index) const
{
    return std::max(GetMin(), std::min(index, GetMax()));
}

void JVHarmonicSelection::SetFrom(int32_t from)
{
    m_from = Clamp(from);
    // With From 3 and To 5, SetFrom(8) moves both to 8, provided the value reaches that far.
    if (m_to < m_from)
    {
        m_to = m_from;
    }
}

void JVHarmonicSelection::SetTo(int32_t to)
{
    m_to = Clamp(to);
    if (m_to < m_from)
    {
        m_from = m_to;
    }
}

std::vector<JVRq> JVHarmonicSelection::GetSelectedValues() const
{
    std::vector<JVRq> result;
    if (m_filter == AllHarmonics)
    {
        JVRq rq = m_value;
        rq.SetList(m_from, m_to);
        result.push_back(rq);
        return result;
    }
    const bool odd = m_filter == OddHarmonics;
    // The counter has 64 bits because a 32-bit one would overflow past an upper end of INT32_MAX.
    for (int64_t i = m_from; i <= m_to; ++i)
    {
        // Compared with 0, not 1, since -3 % 2 is -1.
        if ((i % 2 != 0) == odd)
        {
            JVRq rq = m_value;
            rq.SetList(static_cast<int32_t>(i), static_cast<int32_t>(i));
            result.push_back(rq);
        }
    }
    return result;
}

wxString JVHarmonicSelection::GetLabel() const
{
    return _("Select harmonics:") + " " + m_value.GetDisplayName();
}

wxArrayString JVHarmonicSelection::GetFilterChoices()
{
    wxArrayString choices;
    choices.Add(_("all harmonics"));
    choices.Add(_("odd harmonics"));
    choices.Add(_("even harmonics"));
    return choices;
}

} // namespace yrk
