// What the harmonics export selection dialog decides, without its window: the index range
// chosen within an indexed value, and all, odd or even indices of it.
#pragma once

#include "src/common/jvcommon.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace yrk
{

class JVHarmonicSelection
{
public:
    // The choices of the "Filter selection" radio box, in its order.
    enum Filter
    {
        AllHarmonics = 0,
        OddHarmonics = 1,
        EvenHarmonics = 2
    };

    // "From:" and "To:" start at the value's first and last index, the filter at all harmonics.
    explicit JVHarmonicSelection(const JVRq& value);

    const JVRq& GetValue() const { return m_value; }
    // The range of both spin controls: the value's index range.
    int32_t GetMin() const { return m_value.GetMinList(); }
    int32_t GetMax() const { return m_value.GetMaxList(); }
    int32_t GetFrom() const { return m_from; }
    int32_t GetTo() const { return m_to; }
    // A new value of one control, kept within the range; the control that changed wins, so
    // "To:" never stays below "From:".
    void SetFrom(int32_t from);
    void SetTo(int32_t to);
    void SetFilter(Filter filter) { m_filter = filter; }
    Filter GetFilter() const { return m_filter; }

    // All harmonics: one copy of the value over From to To. Odd or even: one single-index copy
    // per index of that parity, in rising order (possibly none).
    std::vector<JVRq> GetSelectedValues() const;

    // "Select harmonics:", a blank and the value's display name with its index range.
    wxString GetLabel() const;
    // The radio box's choices, translated.
    static wxArrayString GetFilterChoices();

private:
    int32_t Clamp(int32_t index) const;

    JVRq m_value;
    int32_t m_from;
    int32_t m_to;
    Filter m_filter = AllHarmonics;
};

} // namespace yrk
