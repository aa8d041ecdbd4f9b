// Evaluation of the triggers on every row of a triggered recording (fetch thread).
#include <wx/event.h>

#include <cmath>
#include <limits>

#include "controller/recording/recordingtriggerlist.h"
#include "controller/recording/triggerevent.h"

namespace yrk
{

namespace
{
// An invalid time is earlier than every valid one.
long long TimeKey(const wxDateTime& t)
{
    return t.IsValid() ? t.GetValue().GetValue() : std::numeric_limits<long long>::min();
}

wxString Stamp(const wxDateTime& t)
{
    // wxDateTime must be valid before it is formatted, so an invalid time is shown as a dash.
    return t.IsValid() ? t.Format("%y/%m/%d-%H:%M:%S") : wxString("-");
}

const char* Bool(bool b)
{
    return b ? "true" : "false";
}
} // namespace

bool RecordingTriggerList::DebugOn() const
{
    return m_debug.enabled && m_debug.write && m_debug.enabled();
}

// Calls the write function without checking it, so callers must have had true from DebugOn first.
void RecordingTriggerList::Debug(const wxString& line) const
{
    m_debug.write(line);
}

void RecordingTriggerList::EvaluateTime(const wxDateTime& now)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Stored before any trigger is tested, because Fire copies it into the start time.
    m_lastTime = now;
    const bool debug = DebugOn();
    for (auto& p : m_arrays[KindTime])
    {
        auto& t = static_cast<TimeTrigger&>(*p);
        // The comparison is strict: a trigger set to the current millisecond waits for a later
        // row, and two invalid times are not due.
        const bool due = TimeKey(now) > TimeKey(t.GetTime());
        if (due && t.IsFired())
        {
            continue;
        }
        if (debug)
        {
            Debug(wxString::Format("%s: %s; time: %s, trigger: %s", t.GetActionText(), Bool(due),
                                   Stamp(now), Stamp(t.GetTime())));
        }
        if (due)
        {
            Fire(t);
        }
    }
    if (!m_startTime.IsValid() || !now.IsValid())
    {
        return;
    }
    // Runs after the time triggers, so a start fired by one of them in this row is already the
    // base for the durations.
    for (auto& p : m_arrays[KindDuration])
    {
        auto& t = static_cast<DurationTrigger&>(*p);
        const long long d = t.GetDuration().GetMilliseconds().GetValue();
        // Read anew for each trigger, since a duration trigger with the start action may move the
        // start time in this loop.
        const long long start = TimeKey(m_startTime);
        const long long at = TimeKey(now);
        // Due once the clock is more than d away from the start in either direction. With start
        // 1000 and d 500, 1500 is not due, while 1501 and 499 are. A negative d leaves no time
        // inside the range, so it is due at once.
        const bool due = !(at >= start - d && at <= start + d);
        if (due && t.IsFired())
        {
            continue;
        }
        if (debug)
        {
            const wxTimeSpan elapsed = now.Subtract(m_startTime);
            Debug(wxString::Format("%s: %s; duration: %s, trigger: %s", t.GetActionText(),
                                   Bool(due), elapsed.Format("%H:%M:%S.%l"),
                                   t.GetDuration().Format("%H:%M:%S.%l")));
        }
        if (due)
        {
            Fire(t);
        }
    }
}

void RecordingTriggerList::EvaluateDigitalInputs(uint32_t word)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const bool debug = DebugOn();
    for (auto& p : m_arrays[KindDigitalInputs])
    {
        auto& t = static_cast<DigitalInputsTrigger&>(*p);
        const std::vector<bool> steps = t.EvaluateSteps(word);
        // The last element is the whole formula and is handled after the loop. With two operators
        // there are three steps, so one row can fire the trigger up to three times; the fired mark
        // does not hold it back.
        for (size_t k = 0; k + 1 < steps.size(); ++k)
        {
            if (debug)
            {
                Debug(wxString::Format("%s: %s;", t.GetActionText(), Bool(steps[k])));
            }
            if (steps[k])
            {
                Fire(t);
            }
        }
        if (steps.back())
        {
            Fire(t);
        }
    }
}

void RecordingTriggerList::EvaluateValues(const std::vector<double>& values)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const bool debug = DebugOn();
    Array& a = m_arrays[KindMeasuringValue];
    for (size_t i = 0; i < a.size(); ++i)
    {
        auto& t = static_cast<MeasuringValueTrigger&>(*a[i]);
        if (t.GetCompop() < TRIGGER_COMPOP_LT || t.GetCompop() > TRIGGER_COMPOP_GT)
        {
            continue;
        }
        // Values are matched to triggers by position, skipped triggers included. A missing value
        // becomes NaN, for which no operator holds.
        const double value = i < values.size() ? values[i] : std::nan("");
        const bool holds = t.Holds(value);
        if (debug)
        {
            Debug(wxString::Format("%s: %s; value: %s = %lf, trigger: %lf", t.GetActionText(),
                                   Bool(holds), t.GetRequest().GetDisplayName(), value,
                                   t.GetTriggerValue()));
        }
        if (holds)
        {
            Fire(t);
        }
    }
}

// Takes the lock: never called while it is held.
bool RecordingTriggerList::IsStopPosted() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_stopPosted;
}

// Runs with the lock held by the evaluating method. The event is only queued, so its handler does
// not run inside this call.
void RecordingTriggerList::Fire(RecordingTrigger& trigger)
{
    wxEventType type = wxEVT_NULL;
    switch (trigger.GetAction())
    {
    case TRIGGER_RECORD_START:
        // Only the first firing of this trigger sets the start time and allows a new stop; repeats
        // still post the start event.
        if (!trigger.IsFired())
        {
            m_startTime = m_lastTime;
            m_stopPosted = false;
        }
        type = JVEVT_TRIGGER_RECORD_START;
        break;
    case TRIGGER_RECORD_STOP:
        // A stop is posted only after a start, and once until another start or Reset clears the
        // flag.
        if (m_startTime.IsValid() && !m_stopPosted)
        {
            type = JVEVT_TRIGGER_RECORD_STOP;
            m_stopPosted = true;
        }
        break;
    default:
        type = TriggerEventTypeFor(trigger.GetAction());
        break;
    }
    if (type != wxEVT_NULL && m_owner)
    {
        wxQueueEvent(m_owner, new TriggerEvent(type));
    }
    // Set even when nothing was posted. Time and duration triggers are skipped by this mark once
    // they are due, until it is cleared.
    trigger.SetFired();
}

} // namespace yrk
