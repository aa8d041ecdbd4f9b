/*
 * Holds the rules that link entries to value columns, working on plain vectors without a window.
 * Columns are counted through the plug-in's request list, rows are then read from each entry's
 * first column on, and a value no column supplies becomes NaN, which the text function shows as
 * "----". Removing and keeping entries leave the first columns as they were, so these must be
 * worked out again before the next row is taken.
 */
#include "plugins/addon_readout/values/jvdisplayentry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/common/vxmdataformatter.h"
#include "src/plugin/sources/jvplugsrc.h"

namespace yrk
{

namespace
{
// NaN keeps a missing value apart from a real 0, which is also what cleared values hold.
constexpr double Missing = std::numeric_limits<double>::quiet_NaN();
} // namespace

wxString JVDisplayLabel(const JVRq& request)
{
    return request.GetDisplayName(-1) + ": ";
}

// With a line height of 16, one value gives 21 and three values give 4 * 16 + 5 = 69.
int JVDisplayItemHeight(size_t valueCount, int lineHeight)
{
    if (valueCount < 2)
        return lineHeight + 5;
    return int(valueCount + 1) * lineHeight + 5;
}

// The same count JVDisplayUpdateColumns adds up, so an entry has as many values as its request has
// columns.
size_t JVDisplayValueCount(const JVRq& request)
{
    return size_t(JVPlugColumnCount(request));
}

// Requests with 1, 3 and 2 values start at columns 0, 1 and 4. If a request is listed twice, the
// first place counts.
void JVDisplayUpdateColumns(std::vector<DisplayEntry>& entries, const std::vector<JVRq>& requests)
{
    for (DisplayEntry& e : entries)
    {
        e.m_firstColumn = -1;
        int base = 0;
        for (const JVRq& r : requests)
        {
            if (r == e.m_rq)
            {
                e.m_firstColumn = base;
                break;
            }
            base += JVPlugColumnCount(r);
        }
    }
}

void JVDisplayTakeRow(std::vector<DisplayEntry>& entries, const double* row, size_t rowLength)
{
    for (DisplayEntry& e : entries)
    {
        for (size_t i = 0; i < e.m_values.size(); ++i)
        {
            // Wraps for a first column of -1, but is used only once that has been ruled out.
            const size_t column = size_t(e.m_firstColumn) + i;
            e.m_values[i] = e.m_firstColumn >= 0 && column < rowLength ? row[column] : Missing;
        }
    }
}

void JVDisplayClearValues(std::vector<DisplayEntry>& entries)
{
    for (DisplayEntry& e : entries)
        std::fill(e.m_values.begin(), e.m_values.end(), 0.0);
}

std::vector<size_t> JVDisplayRemove(std::vector<DisplayEntry>& entries,
                                    const std::vector<JVRq>& pairs)
{
    std::vector<size_t> changed;
    // The collected indexes are positions in entries, so each insertion or removal has to move
    // those behind it.
    const auto shift = [&changed](size_t from, std::ptrdiff_t by)
    {
        for (size_t& i : changed)
            if (i >= from)
                i = size_t(std::ptrdiff_t(i) + by);
    };
    // Goes pair by pair; a last request without a partner is ignored.
    for (size_t p = 0; p + 1 < pairs.size(); p += 2)
    {
        const JVRq& held = pairs[p];
        const JVRq& rest = pairs[p + 1];
        size_t at = 0;
        while (at < entries.size() && !(entries[at].m_rq == held))
            ++at;
        if (at == entries.size())
            continue;
        // Only when both sides have a list range is the entry cut down; otherwise it is removed
        // below.
        if (held.GetMinList() >= 0 && rest.GetMinList() >= 0)
        {
            DisplayEntry& e = entries[at];
            e.m_rq.SetList(rest.GetMinList(), rest.GetMaxList());
            e.m_values.resize(JVDisplayValueCount(e.m_rq), 0.0);
            changed.push_back(at);
            // The same request again: the part behind the cut.
            if (p + 3 < pairs.size() && pairs[p + 2] == held && pairs[p + 3].GetMinList() >= 0)
            {
                DisplayEntry copy = entries[at];
                copy.m_rq.SetList(pairs[p + 3].GetMinList(), pairs[p + 3].GetMaxList());
                copy.m_values.assign(JVDisplayValueCount(copy.m_rq), 0.0);
                // Done before the new index is recorded, or that one would be moved too.
                shift(at + 1, 1);
                entries.insert(entries.begin() + std::ptrdiff_t(at) + 1, copy);
                changed.push_back(at + 1);
                p += 2;
            }
            continue;
        }
        // An earlier pair may have recorded this entry; its index must go before the shift, or it
        // would stand for the entry that moves up.
        changed.erase(std::remove(changed.begin(), changed.end(), at), changed.end());
        shift(at + 1, -1);
        entries.erase(entries.begin() + std::ptrdiff_t(at));
    }
    return changed;
}

void JVDisplayKeep(std::vector<DisplayEntry>& entries, const std::vector<JVRq>& requests)
{
    // Cleared first: every entry is marked when it is made, and a mark left from then would
    // keep an entry whose request has gone.
    for (DisplayEntry& e : entries)
        e.m_keep = false;
    // Entries keep their order, and a listed request without an entry gets none here.
    for (DisplayEntry& e : entries)
        for (const JVRq& r : requests)
            if (r == e.m_rq)
                e.m_keep = true;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const DisplayEntry& e) { return !e.m_keep; }),
                  entries.end());
}

wxString JVDisplayValueText(VXMDataFormatter* formatter, double value)
{
    // Infinite values count as missing too, not just NaN.
    if (!formatter || !std::isfinite(value))
        return "----";
    if (formatter->GetDataType() == 2)
    {
        // Without a unit nothing stands behind the number's separating space.
        wxString text = formatter->FormatNumber(value);
        return text.Trim();
    }
    return formatter->Format(value);
}

} // namespace yrk
