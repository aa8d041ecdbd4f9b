/*
 * Keeps the choice as positions into m_names, in the order chosen, and limits how often a position
 * may be added. SelectedNames indexes m_names unchecked, so the names must not be replaced without
 * translating the positions, which SetValues does.
 */
#include "controller/recording/sampling/valueselection.h"

#include <algorithm>

namespace yrk
{

int ValueSelection::TimesChosen(unsigned index) const
{
    // Counted afresh each time, so Add and Remove have no tally to keep in step.
    return static_cast<int>(std::count(m_selected.begin(), m_selected.end(), index));
}

bool ValueSelection::Add(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_names.size())
        return false;
    if (TimesChosen(static_cast<unsigned>(index)) >= m_maxPerValue)
        return false;
    m_selected.push_back(static_cast<unsigned>(index));
    return true;
}

bool ValueSelection::Remove(int position)
{
    if (position < 0 || static_cast<size_t>(position) >= m_selected.size())
        return false;
    // Removes this one occurrence; the same value chosen elsewhere stays, and later entries move
    // up.
    m_selected.erase(m_selected.begin() + position);
    return true;
}

void ValueSelection::SetValues(const wxArrayString& names, int maxPerValue)
{
    m_maxPerValue = maxPerValue;
    std::vector<unsigned> kept;
    // Must run before m_names is replaced, since the old positions mean nothing in the new list.
    // With B chosen from A, B, the new names B, C turn position 1 into 0.
    for (const wxString& name : SelectedNames())
    {
        const int found = names.Index(name, true);
        if (found != wxNOT_FOUND)
            kept.push_back(static_cast<unsigned>(found));
    }
    m_names = names;
    m_selected = kept;
}

void ValueSelection::SelectValues(const wxArrayString& names)
{
    // Appends to the present choice without clearing it. A name that stands at several positions
    // is chosen at each of them.
    for (const wxString& name : names)
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name && TimesChosen(static_cast<unsigned>(i)) < m_maxPerValue)
                m_selected.push_back(static_cast<unsigned>(i));
}

wxArrayString ValueSelection::SelectedNames() const
{
    wxArrayString out;
    for (unsigned index : m_selected)
        out.Add(m_names[index]);
    return out;
}

} // namespace yrk
