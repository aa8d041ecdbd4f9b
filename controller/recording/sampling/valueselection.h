// What a value picker holds: the names it offers and the positions chosen, in the order they
// were chosen, each position at most a given number of times. Plain data, so the picker's
// window only mirrors it.
#pragma once

#include <wx/arrstr.h>

#include <vector>

namespace yrk
{

class ValueSelection
{
public:
    const wxArrayString& GetNames() const { return m_names; }
    const std::vector<unsigned>& GetSelected() const { return m_selected; }
    int GetMaxPerValue() const { return m_maxPerValue; }

    // false when the position is no name's or is chosen as often as allowed already.
    bool Add(int index);
    // false when there is no such position in the selection.
    bool Remove(int position);
    // The new names; every chosen name that the new names hold again stays chosen, at the
    // first position with that name, in its old order. The maximum is not applied to what is
    // kept.
    void SetValues(const wxArrayString& names, int maxPerValue);
    // Every name of the list, in the list's order, is chosen where it may still be.
    void SelectValues(const wxArrayString& names);
    // The chosen names, in the order they were chosen.
    wxArrayString SelectedNames() const;

private:
    int TimesChosen(unsigned index) const;

    wxArrayString m_names;
    std::vector<unsigned> m_selected;
    int m_maxPerValue = 1;
};

} // namespace yrk
