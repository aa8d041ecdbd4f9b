// The programming of one event-driven recording: its triggers, the moment the recording started
// as the triggers saw it, and the window that receives the trigger events. The GUI thread edits,
// copies and saves the list; the fetch thread evaluates it on every row. One lock guards it, so
// the two never meet half-way.
#pragma once

#include <wx/arrstr.h>
#include <wx/datetime.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "controller/recording/recordingtrigger.h"

class wxEvtHandler;

namespace yrk
{

class RecordingTriggerList
{
public:
    // The kinds as the arrays hold them.
    enum Kind
    {
        KindTime = 0,
        KindDuration = 1,
        KindMeasuringValue = 2,
        KindDigitalInputs = 3
    };

    // Where the evaluation's debug lines go: `enabled` is asked before a line is built.
    struct DebugLog
    {
        std::function<bool()> enabled;
        std::function<void(const wxString&)> write;
    };

    RecordingTriggerList() = default;
    RecordingTriggerList(const RecordingTriggerList& other);
    // Copies triggers (with their fired marks) and both times; the owner stays.
    RecordingTriggerList& operator=(const RecordingTriggerList& other);
    ~RecordingTriggerList() = default;

    void SetOwner(wxEvtHandler* owner);
    void SetDebugLog(const DebugLog& log);
    void Clear();

    // XML inside the project's "recordingtriggerlist" element.
    bool SaveXml(tinyxml2::XMLElement* element) const;
    // Appends; stops at the first child that cannot be read (those read before it stay).
    bool LoadXml(const tinyxml2::XMLElement* element);

    // Editing.
    void SetTimeTrigger(const wxDateTime& time, int action);
    void RemoveTimeTrigger(const wxDateTime& time, int action);
    void SetDurationTrigger(const wxTimeSpan& duration, int action);
    void RemoveDurationTrigger(const wxTimeSpan& duration, int action);
    void RemoveFirstByAction(Kind kind, int action);
    void AddMeasuringValueTrigger(const JVRq& request, int compop, const wxString& limit,
                                  int action);
    void AddDigitalInputsTrigger(const std::vector<int>& inputs, const std::vector<bool>& values,
                                 const std::vector<int>& operators, int action);
    // Copies, so nothing points into the list while the fetch thread evaluates it.
    std::optional<TimeTrigger> GetStartTimeTrigger() const;
    std::optional<TimeTrigger> GetStopTimeTrigger() const;
    std::optional<DurationTrigger> GetDurationTrigger() const;
    // Index in list order (time, duration, measuring value, digital inputs); 0, or -1 when out
    // of range.
    int RemoveAt(int index);
    size_t GetCount() const;

    wxArrayString GetDescriptions() const;
    wxArrayString GetTimeDescriptions() const { return KindDescriptions(KindTime); }
    wxArrayString GetDurationDescriptions() const { return KindDescriptions(KindDuration); }
    wxArrayString GetMeasuringValueDescriptions() const
    {
        return KindDescriptions(KindMeasuringValue);
    }
    wxArrayString GetDigitalInputsDescriptions() const
    {
        return KindDescriptions(KindDigitalInputs);
    }
    wxArrayString GetDescriptionsByAction(int action) const;
    bool HasDigitalInputsTrigger() const;

    // Before every event-driven recording: start time unset, no trigger fired.
    void Reset();
    // Messages each followed by "\n"; empty when the programming is complete.
    wxString Validate() const;
    std::vector<JVRq> GetValueRequests() const;

    // Evaluation, for every row of a triggered recording (fetch thread).
    void EvaluateTime(const wxDateTime& now);
    void EvaluateDigitalInputs(uint32_t word);
    // One value per entry of GetValueRequests, in that order; missing values count as NaN.
    void EvaluateValues(const std::vector<double>& values);

    wxDateTime GetStartTime() const;
    // A stop has been posted since the last start.
    bool IsStopPosted() const;
    wxDateTime GetLastTime() const;

private:
    using Array = std::vector<std::unique_ptr<RecordingTrigger>>;

    void ClearLocked();
    void CopyFrom(const RecordingTriggerList& other);
    wxArrayString KindDescriptions(Kind kind) const;
    // Every trigger in list order.
    template <typename F> void ForEach(F f) const;
    void Fire(RecordingTrigger& trigger);
    bool DebugOn() const;
    void Debug(const wxString& line) const;

    mutable std::mutex m_lock;
    Array m_arrays[4];
    wxDateTime m_lastTime;
    wxDateTime m_startTime;
    wxEvtHandler* m_owner = nullptr;
    DebugLog m_debug;
    // A stop is posted once per start: measuring-value and digital-inputs triggers fire on every
    // row on which they hold, and each stop event would end the acquisition once more.
    bool m_stopPosted = false;
};

} // namespace yrk
