/*
 * Turns a template group into one table of label and value pairs, then goes down into its
 * subgroups, each under its own heading. Entry values are the queries to send; the entry keys
 * carry the label, a sort prefix and a map from raw answers to words. Subgroups whose names hold a
 * channel or group marker are expanded just before they are printed, which changes the tree while
 * it is being walked. Process therefore alters the template it is given, and a second run would
 * find the groups already expanded. A failed query only puts the read error into its cell; a
 * requested stop is what ends the walk.
 */
#include "controller/device/report/template/reportengine.h"

#include <wx/intl.h>

#include <cmath>
#include <set>

namespace yrk
{

namespace
{

// The first two mark a group for expansion, and "$!>8" limits a channel group to channels up to 8.
// "$#" ends the part of a name that serves sorting only, and the last two enclose the answer map.
const char* const kChannelTemplate = "Channel $X";
const char* const kGroupTemplate = "Group $X";
const char* const kFirstEightOnly = "$!>8";
const char* const kSortPrefixEnd = "$#";
const char* const kMapStart = "$(";
const char* const kMapEnd = ")$";
// Measuring groups are named by letter; an instrument has at most four.
const char kGroupLetters[] = {'A', 'B', 'C', 'D'};
constexpr int kGroupLetterCount = 4;

wxString Replaced(wxString text, const wxString& from, const wxString& to)
{
    text.Replace(from, to, true);
    return text;
}

// The last marker counts: "01$#Input" gives "Input", and "1$#2$#Input" gives "Input" too.
wxString WithoutSortPrefix(const wxString& name)
{
    const size_t end = name.rfind(kSortPrefixEnd);
    return end == wxString::npos ? name : name.Mid(end + 2);
}

// The positions of the answer map: from the first "$(" to the last ")$"; false when there is
// none (an unclosed "$(" included).
bool FindAnswerMap(const wxString& key, size_t& start, size_t& end)
{
    // Requiring end to be at least start + 2 turns down markers that overlap, as in ")$(", where
    // the end is found before the start. "$()$" passes as an empty map.
    start = key.find(kMapStart);
    end = key.rfind(kMapEnd);
    return start != wxString::npos && end != wxString::npos && end >= start + 2;
}

// The leading zero keeps the groups in numeric order when they are sorted as text: "Channel 02"
// comes before "Channel 10".
wxString ChannelName(int c)
{
    return c < 10 ? wxString::Format("Channel 0%d", c) : wxString::Format("Channel %d", c);
}

std::vector<double> TableWidths()
{
    std::vector<double> widths;
    for (int i = 0; i < ReportEngine::kPairsPerRow; ++i)
    {
        widths.push_back(2.0);
        widths.push_back(10.0);
    }
    return widths;
}

} // namespace

ReportEngine::ReportEngine(ReportQueries& queries, ReportSink& sink, const wxString& language)
    : m_queries(queries), m_sink(sink), m_language(language), m_readError(_("read error"))
{
}

wxString ReportEngine::ReplaceKeySyntax(const wxString& key)
{
    // The parser cuts a line at its first "=" and a group path at each "/", so names must write
    // both differently. "0::Off|1::On" becomes "0=Off/1=On".
    return Replaced(Replaced(key, "::", "="), "|", "/");
}

wxString ReportEngine::PrintedLabel(const wxString& key)
{
    wxString label = key;
    size_t start = 0, end = 0;
    // The map is cut out first, so that a "$#" inside it cannot be taken for the sort prefix:
    // "02$#Filter$(0=Off/1=On)$" gives "Filter: ".
    if (FindAnswerMap(label, start, end))
        label.erase(start, end + 2 - start);
    return WithoutSortPrefix(label) + ": ";
}

wxString ReportEngine::PrintedHeading(const wxString& name)
{
    return WithoutSortPrefix(ReplaceKeySyntax(name));
}

// For a key ending in "$(0=Off`Aus/1=On`An)$" the answer "1" gives "On", or "An" when the language
// is "de". The first matching item wins, and an answer the map does not list is printed as it
// came.
wxString ReportEngine::TranslateAnswer(const wxString& key, const wxString& answer,
                                       const wxString& language)
{
    size_t start = 0, end = 0;
    if (!FindAnswerMap(key, start, end))
        return answer;
    const wxString map = key.Mid(start + 2, end - start - 2);
    // The escape character '\0' switches off wxSplit's backslash escaping, so backslashes in the
    // map stay ordinary text.
    const wxArrayString items = wxSplit(map, '/', '\0');
    for (const wxString& item : items)
    {
        const wxString itemAnswer = item.BeforeFirst('=');
        if (itemAnswer != answer)
            continue;
        wxString text = item.AfterLast('=');
        if (text.Contains('`'))
        {
            const bool german = language == "de" || language.Contains("de_");
            text = german ? text.AfterLast('`') : text.BeforeFirst('`');
        }
        return text;
    }
    return answer;
}

double ReportEngine::HeadingSize(int depth)
{
    const double size = (11 - depth) * 2.0;
    return size < 2.0 ? 2.0 : size;
}

int ReportEngine::Percent(double counter, double total)
{
    // Written as a negation so that a NaN total is caught here as well as zero and negative ones,
    // before the division.
    if (!(total > 0.0))
        return 100;
    const double percent = std::floor(counter / total * 100.0 + 0.5);
    if (percent < 0.0)
        return 0;
    // The estimate of the entries can fall short of the template; the display never passes 100.
    return percent > 100.0 ? 100 : static_cast<int>(percent);
}

bool ReportEngine::Process(ReportTemplate& tpl)
{
    return ProcessGroup(tpl.Root(), kTopDepth);
}

// Prints the group's own entries first and then its subgroups, one depth further down. False means
// that a stop was requested, and it is handed up through all levels at once.
bool ReportEngine::ProcessGroup(TemplateGroup& group, int depth)
{
    if (StopRequested())
        return false;

    wxArrayString cells;
    int pairs = 0;
    auto addPair = [&](const wxString& label, const wxString& value)
    {
        cells.Add(label);
        cells.Add(value);
        ++pairs;
    };
    for (const TemplateEntry& entry : group.SortedEntries())
    {
        if (progress)
            progress(Percent(m_counter, m_total));
        // Breaks and entries without a value count too, since this stands before the tests that
        // skip them.
        m_counter += 1.0;
        const wxString key = ReplaceKeySyntax(entry.key);
        if (key.Contains("$BREAK"))
        {
            // A break fills the current row with empty pairs: after 5 pairs it adds 3, and the
            // next entry starts a new row. At the start of a row it adds nothing.
            if (pairs % kPairsPerRow != 0)
                while (pairs % kPairsPerRow != 0)
                    addPair(wxString(), wxString());
            continue;
        }
        if (entry.value.empty())
            continue;
        wxString valueCell;
        // A verbatim entry sends no query and prints its label beside an empty cell.
        if (!entry.value.Contains("$VERBATIM"))
        {
            wxString answer;
            if (m_queries.Query(entry.value, answer) < 0)
                answer = m_readError;
            valueCell = TranslateAnswer(key, answer, m_language) + " ";
        }
        addPair(PrintedLabel(key), valueCell);
    }
    while (pairs % kPairsPerRow != 0)
        addPair(wxString(), wxString());
    m_sink.PrintTable(cells, 2 * kPairsPerRow, TableWidths(), kLineHeight);
    m_sink.LineBreak();

    // Subgroups in name order; the groups an expansion adds are taken up in their turn.
    std::set<const TemplateGroup*> done;
    // The sorted list is fetched anew in each round because an expansion adds, renames or merges
    // groups. The pointers in done stay usable because the groups are held by unique_ptr and do
    // not move when the list grows.
    while (true)
    {
        TemplateGroup* sub = nullptr;
        for (TemplateGroup* g : group.SortedGroups())
            if (done.count(g) == 0)
            {
                sub = g;
                break;
            }
        if (sub == nullptr)
            break;
        if (StopRequested())
            return false;
        // Both expansions take sub by reference, since renaming may merge it into another group
        // and destroy the old one. From here on only the updated pointer may be used.
        if (sub->GetName().Contains(kChannelTemplate))
            ExpandChannels(group, sub);
        if (sub->GetName().Contains(kGroupTemplate))
            ExpandMeasuringGroups(group, sub);
        done.insert(sub);
        m_sink.Heading(PrintedHeading(sub->GetName()), HeadingSize(depth));
        if (!ProcessGroup(*sub, depth + 1))
            return false;
    }
    return true;
}

// Makes one copy of the group per further channel and turns the group itself into channel 1. With
// channels 1, 2 and 3 the value "Q$X" becomes "Q2" and "Q3" in the copies and "Q1" in the
// original. Only entries are copied; subgroups stay with the original.
void ReportEngine::ExpandChannels(TemplateGroup& parent, TemplateGroup*& group)
{
    wxString name = group->GetName();
    const bool firstEightOnly = name.Contains(kFirstEightOnly);
    if (firstEightOnly)
    {
        name = Replaced(name, kFirstEightOnly, "");
        group = parent.RenameGroup(group, name);
    }
    const std::vector<int> channels = m_queries.QueryChannels();
    const std::vector<TemplateEntry> entries = group->Entries();
    for (size_t e = 0; e < entries.size(); ++e)
    {
        // The list's first place is passed over because the original group stands for channel 1.
        // An empty list therefore still leaves "Channel 01".
        for (size_t k = 1; k < channels.size(); ++k)
        {
            const int c = channels[k];
            if (firstEightOnly && c > 8)
                continue;
            TemplateGroup& copy = parent.AddGroup(Replaced(name, kChannelTemplate, ChannelName(c)));
            copy.SetEntry(entries[e].key,
                          Replaced(entries[e].value, "$X", wxString::Format("%d", c)));
        }
        group->SetEntry(entries[e].key, Replaced(entries[e].value, "$X", "1"));
    }
    group = parent.RenameGroup(group, Replaced(name, kChannelTemplate, ChannelName(1)));
}

// "$X" becomes the group's number counted from 0 and "$Y" its reference channel. With references 1
// and 5 and two groups, "G$X:$Y" gives "G0:1" in Group A and "G1:5" in Group B.
void ReportEngine::ExpandMeasuringGroups(TemplateGroup& parent, TemplateGroup*& group)
{
    const wxString name = group->GetName();
    const std::vector<int> references = m_queries.GetGroupChannels();
    // A group without a reference channel of its own (more groups than the instrument named)
    // gets an empty "$Y": its queries fail visibly as read errors instead of asking another
    // group's channel.
    auto reference = [&](size_t i)
    { return i < references.size() ? wxString::Format("%d", references[i]) : wxString(); };
    const std::vector<TemplateEntry> entries = group->Entries();
    for (const TemplateEntry& entry : entries)
    {
        // Group A is the original, so copies start at 1. A count of 0, 1 or a negative one makes
        // no copies, and the letter table limits the loop to Group D.
        for (int i = 1; i < m_queries.GetGroupCount() && i < kGroupLetterCount; ++i)
        {
            const wxString letter = wxString::Format("Group %c", kGroupLetters[i]);
            TemplateGroup& copy = parent.AddGroup(Replaced(name, kGroupTemplate, letter));
            const wxString value = Replaced(entry.value, "$X", wxString::Format("%d", i));
            copy.SetEntry(entry.key, Replaced(value, "$Y", reference(size_t(i))));
        }
        group->SetEntry(entry.key, Replaced(Replaced(entry.value, "$X", "0"), "$Y", reference(0)));
    }
    group = parent.RenameGroup(group, Replaced(name, kGroupTemplate, "Group A"));
}

} // namespace yrk
