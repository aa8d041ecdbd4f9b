/*
 * Holds the recording triggers in one array per kind, together with the state of the running
 * recording: the last row time, the start time and whether a stop was posted. One mutex guards all
 * of it, because the evaluating methods change the same data from the fetch thread. The mutex is
 * not recursive, so a method that holds it may call only the helpers that do not lock: CopyFrom,
 * ClearLocked and ForEach. Order within the arrays matters: it decides which trigger fires first,
 * which value belongs to which measuring-value trigger and what an index means. Reset prepares the
 * same triggers for another run.
 */
#include "controller/recording/recordingtriggerlist.h"

#include <tinyxml2.h>
#include <wx/intl.h>

#include <cstring>

namespace yrk
{

namespace
{
bool SameTime(const wxDateTime& a, const wxDateTime& b)
{
    // Two invalid times count as equal, so a trigger without a valid time can still be found and
    // removed.
    if (!a.IsValid() || !b.IsValid())
    {
        return a.IsValid() == b.IsValid();
    }
    return a.GetValue() == b.GetValue();
}

// Reads every child of that name into a new trigger of type T; false at the first failure.
template <typename T>
bool LoadChildren(const tinyxml2::XMLElement* element, const char* name,
                  std::vector<std::unique_ptr<RecordingTrigger>>& array)
{
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(name); child;
         child = child->NextSiblingElement(name))
    {
        // LoadXml is not virtual in the base class, so it has to be called on the concrete type to
        // read more than the action.
        auto trigger = std::make_unique<T>();
        if (!trigger->LoadXml(child))
        {
            return false;
        }
        array.push_back(std::move(trigger));
    }
    return true;
}
} // namespace

// Only the source is locked, as no other thread can know the new object yet.
RecordingTriggerList::RecordingTriggerList(const RecordingTriggerList& other)
{
    std::lock_guard<std::mutex> hold(other.m_lock);
    CopyFrom(other);
}

RecordingTriggerList& RecordingTriggerList::operator=(const RecordingTriggerList& other)
{
    // Besides saving work, this keeps the same mutex from being locked twice below.
    if (this != &other)
    {
        // Takes both locks without risk of deadlock when two threads assign a pair of lists to
        // each other in opposite directions.
        std::scoped_lock hold(m_lock, other.m_lock);
        ClearLocked();
        CopyFrom(other);
    }
    return *this;
}

// Appends clones, so the target must be empty, and the caller must hold the source's lock. The
// clones keep their fired marks and the run state comes along, so the copy stands at the same
// point of the recording. The owner and the debug log are not taken over.
void RecordingTriggerList::CopyFrom(const RecordingTriggerList& other)
{
    // The 4 is the number of trigger kinds and has to grow with them.
    for (int k = 0; k < 4; ++k)
    {
        for (const auto& t : other.m_arrays[k])
        {
            m_arrays[k].emplace_back(t->Clone());
        }
    }
    m_lastTime = other.m_lastTime;
    m_startTime = other.m_startTime;
    m_stopPosted = other.m_stopPosted;
}

// With a null owner the triggers are still evaluated and marked, but no event is queued. Since
// firing happens under the same lock, nothing more is queued to the old owner once this returns.
void RecordingTriggerList::SetOwner(wxEvtHandler* owner)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_owner = owner;
}

// The log's functions are called while the lock is held, so they must not call a locking method of
// this list.
void RecordingTriggerList::SetDebugLog(const DebugLog& log)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_debug = log;
}

// Removes the triggers only; the start time and the stop flag stay until Reset.
void RecordingTriggerList::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    ClearLocked();
}

void RecordingTriggerList::ClearLocked()
{
    for (auto& a : m_arrays)
    {
        a.clear();
    }
}

// The caller holds the lock, and f must not call a method that takes it. Visits the arrays in the
// order in which RemoveAt counts.
template <typename F> void RecordingTriggerList::ForEach(F f) const
{
    for (const auto& a : m_arrays)
    {
        for (const auto& t : a)
        {
            f(*t);
        }
    }
}

// ---------------------------------------------------------------------------

bool RecordingTriggerList::SaveXml(tinyxml2::XMLElement* element) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The file's order differs from the arrays': digital inputs come before measuring values.
    static const std::pair<Kind, const char*> order[] = {
        {KindTime, "timetrigger"},
        {KindDuration, "durationtrigger"},
        {KindDigitalInputs, "digitalinputstrigger"},
        {KindMeasuringValue, "measuringvaluetrigger"}};
    for (const auto& [kind, name] : order)
    {
        for (const auto& t : m_arrays[kind])
        {
            // Each child is added at the end, so triggers of one kind keep their order through
            // saving and loading.
            tinyxml2::XMLElement* child = element->InsertNewChildElement(name);
            t->SaveXml(child);
        }
    }
    return true;
}

bool RecordingTriggerList::LoadXml(const tinyxml2::XMLElement* element)
{
    if (!element)
    {
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // Adds to the triggers already present. The first kind that fails ends the loading, and what
    // was read up to then stays in the arrays; a kind with no children counts as success.
    return LoadChildren<TimeTrigger>(element, "timetrigger", m_arrays[KindTime]) &&
           LoadChildren<DurationTrigger>(element, "durationtrigger", m_arrays[KindDuration]) &&
           LoadChildren<DigitalInputsTrigger>(element, "digitalinputstrigger",
                                              m_arrays[KindDigitalInputs]) &&
           LoadChildren<MeasuringValueTrigger>(element, "measuringvaluetrigger",
                                               m_arrays[KindMeasuringValue]);
}

// ---------------------------------------------------------------------------

void RecordingTriggerList::SetTimeTrigger(const wxDateTime& time, int action)
{
    // Setting the same start or stop twice leaves one trigger, while other actions may repeat. The
    // removal takes the lock itself, so it has to come before the lock below.
    if (action == TRIGGER_RECORD_START || action == TRIGGER_RECORD_STOP)
    {
        RemoveTimeTrigger(time, action);
    }
    std::lock_guard<std::mutex> hold(m_lock);
    Array& a = m_arrays[KindTime];
    auto trigger = std::make_unique<TimeTrigger>(time, action);
    // Starts go to the front because evaluation follows the array order and a stop is ignored
    // until a start has fired. If both are already past on the first row, the start fires first
    // and the stop is then posted in the same row.
    if (action == TRIGGER_RECORD_START)
    {
        a.insert(a.begin(), std::move(trigger));
    }
    else
    {
        a.push_back(std::move(trigger));
    }
}

// Removes the first trigger with this action and exactly this time, to the millisecond; without a
// match nothing happens.
void RecordingTriggerList::RemoveTimeTrigger(const wxDateTime& time, int action)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Array& a = m_arrays[KindTime];
    for (auto it = a.begin(); it != a.end(); ++it)
    {
        const auto& t = static_cast<const TimeTrigger&>(**it);
        if (t.GetAction() == action && SameTime(t.GetTime(), time))
        {
            a.erase(it);
            return;
        }
    }
}

void RecordingTriggerList::SetDurationTrigger(const wxTimeSpan& duration, int action)
{
    // As for time triggers, an equal start or stop is replaced, and the removal must finish before
    // the lock is taken here.
    if (action == TRIGGER_RECORD_START || action == TRIGGER_RECORD_STOP)
    {
        RemoveDurationTrigger(duration, action);
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_arrays[KindDuration].push_back(std::make_unique<DurationTrigger>(duration, action));
}

void RecordingTriggerList::RemoveDurationTrigger(const wxTimeSpan& duration, int action)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Array& a = m_arrays[KindDuration];
    for (auto it = a.begin(); it != a.end(); ++it)
    {
        const auto& t = static_cast<const DurationTrigger&>(**it);
        if (t.GetAction() == action && t.GetDuration() == duration)
        {
            a.erase(it);
            return;
        }
    }
}

// Removes one trigger per call, the one nearest the front; further ones with the same action stay.
void RecordingTriggerList::RemoveFirstByAction(Kind kind, int action)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Array& a = m_arrays[kind];
    for (auto it = a.begin(); it != a.end(); ++it)
    {
        if ((*it)->GetAction() == action)
        {
            a.erase(it);
            return;
        }
    }
}

// Appended without a check for duplicates, so the positions of the existing triggers, by which
// their values are matched, do not change.
void RecordingTriggerList::AddMeasuringValueTrigger(const JVRq& request, int compop,
                                                    const wxString& limit, int action)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_arrays[KindMeasuringValue].push_back(
        std::make_unique<MeasuringValueTrigger>(request, compop, limit, action));
}

// The lengths of the three vectors are not compared here; evaluation treats missing terms as
// false.
void RecordingTriggerList::AddDigitalInputsTrigger(const std::vector<int>& inputs,
                                                   const std::vector<bool>& values,
                                                   const std::vector<int>& operators, int action)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_arrays[KindDigitalInputs].push_back(
        std::make_unique<DigitalInputsTrigger>(inputs, values, operators, action));
}

// Returns a copy, which stays usable after the lock is released. As starts are inserted at the
// front, the one set last is found first.
std::optional<TimeTrigger> RecordingTriggerList::GetStartTimeTrigger() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& t : m_arrays[KindTime])
    {
        if (t->GetAction() == TRIGGER_RECORD_START)
        {
            return static_cast<const TimeTrigger&>(*t);
        }
    }
    return std::nullopt;
}

// Stops are appended, so among several the one added earliest is returned.
std::optional<TimeTrigger> RecordingTriggerList::GetStopTimeTrigger() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& t : m_arrays[KindTime])
    {
        if (t->GetAction() == TRIGGER_RECORD_STOP)
        {
            return static_cast<const TimeTrigger&>(*t);
        }
    }
    return std::nullopt;
}

// Returns the first duration trigger whatever its action, or nothing when there is none.
std::optional<DurationTrigger> RecordingTriggerList::GetDurationTrigger() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_arrays[KindDuration].empty())
    {
        return std::nullopt;
    }
    return static_cast<const DurationTrigger&>(*m_arrays[KindDuration].front());
}

// The index runs through all arrays as if they were joined, in the order of GetDescriptions. With
// sizes 2, 1, 0 and 3, index 4 becomes 2, then 1, and removes the second trigger of the fourth
// array. Returns 0 on success and -1 for an index out of range.
int RecordingTriggerList::RemoveAt(int index)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (index < 0)
    {
        return -1;
    }
    size_t i = static_cast<size_t>(index);
    for (auto& a : m_arrays)
    {
        if (i < a.size())
        {
            a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
            return 0;
        }
        // Cannot wrap below zero, because i is at least the size here.
        i -= a.size();
    }
    return -1;
}

size_t RecordingTriggerList::GetCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    size_t n = 0;
    for (const auto& a : m_arrays)
    {
        n += a.size();
    }
    return n;
}

// ---------------------------------------------------------------------------

wxArrayString RecordingTriggerList::GetDescriptions() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    wxArrayString lines;
    // The position of a line is the index that RemoveAt expects, as long as the list is unchanged.
    ForEach([&lines](const RecordingTrigger& t) { lines.Add(t.GetDescription()); });
    return lines;
}

wxArrayString RecordingTriggerList::KindDescriptions(Kind kind) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    wxArrayString lines;
    for (const auto& t : m_arrays[kind])
    {
        lines.Add(t->GetDescription());
    }
    return lines;
}

// Lines of other actions are left out, so positions here are not indexes for RemoveAt.
wxArrayString RecordingTriggerList::GetDescriptionsByAction(int action) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    wxArrayString lines;
    ForEach(
        [&lines, action](const RecordingTrigger& t)
        {
            if (t.GetAction() == action)
            {
                lines.Add(t.GetDescription());
            }
        });
    return lines;
}

bool RecordingTriggerList::HasDigitalInputsTrigger() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_arrays[KindDigitalInputs].empty();
}

// Keeps the triggers and the last row time. The invalid start time holds back stops and duration
// triggers until a start fires again, and clearing the marks lets time triggers fire once more.
void RecordingTriggerList::Reset()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_startTime = wxDateTime();
    m_stopPosted = false;
    for (auto& a : m_arrays)
    {
        for (auto& t : a)
        {
            t->ClearFired();
        }
    }
}

// Returns one line per objection, each ended by a newline, or an empty string when there is none.
// A start or stop of any kind counts as defined.
wxString RecordingTriggerList::Validate() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    bool hasStart = false, hasStop = false;
    ForEach(
        [&](const RecordingTrigger& t)
        {
            hasStart = hasStart || t.GetAction() == TRIGGER_RECORD_START;
            hasStop = hasStop || t.GetAction() == TRIGGER_RECORD_STOP;
        });
    wxString messages;
    if (!hasStart)
    {
        messages += _("No start trigger defined") + "\n";
    }
    if (!hasStop)
    {
        messages += _("No stop trigger defined") + "\n";
    }
    if (hasStart && hasStop)
    {
        const TimeTrigger* start = nullptr;
        const TimeTrigger* stop = nullptr;
        // Later matches overwrite earlier ones, so the last start and the last stop in the array
        // are compared.
        for (const auto& t : m_arrays[KindTime])
        {
            if (t->GetAction() == TRIGGER_RECORD_START)
            {
                start = static_cast<const TimeTrigger*>(t.get());
            }
            else if (t->GetAction() == TRIGGER_RECORD_STOP)
            {
                stop = static_cast<const TimeTrigger*>(t.get());
            }
        }
        // Equal times pass, and an invalid time skips the comparison.
        if (start && stop && start->GetTime().IsValid() && stop->GetTime().IsValid() &&
            stop->GetTime().GetValue() < start->GetTime().GetValue())
        {
            messages += _("Stop time lies before start time") + "\n";
        }
    }
    for (const auto& t : m_arrays[KindDuration])
    {
        // Only stops are checked, and a duration of zero passes.
        if (t->GetAction() == TRIGGER_RECORD_STOP &&
            static_cast<const DurationTrigger&>(*t).GetDuration().IsNegative())
        {
            messages += _("Duration of recording is negative") + "\n";
        }
    }
    return messages;
}

// Gives one request per trigger, duplicates included, in array order. EvaluateValues expects its
// values in this same order, so the list must not change in between.
std::vector<JVRq> RecordingTriggerList::GetValueRequests() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<JVRq> requests;
    for (const auto& t : m_arrays[KindMeasuringValue])
    {
        requests.push_back(static_cast<const MeasuringValueTrigger&>(*t).GetRequest());
    }
    return requests;
}

// Invalid until a start trigger has fired, and again after Reset.
wxDateTime RecordingTriggerList::GetStartTime() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_startTime;
}

// The time of the latest EvaluateTime call, whether or not a trigger fired.
wxDateTime RecordingTriggerList::GetLastTime() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lastTime;
}

} // namespace yrk
