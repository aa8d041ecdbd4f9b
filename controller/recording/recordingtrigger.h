// One condition of an event-driven recording each: a clock time, a duration since the recording
// started, a formula over the instrument's digital inputs, or a measuring value against a limit.
// Each trigger carries the action it asks for when its condition holds.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

#include "src/common/jvcommon.h"

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

// Actions of a trigger.
enum
{
    TRIGGER_NO_ACTION = 0,
    TRIGGER_RECORD_START = 1,
    TRIGGER_RECORD_STOP = 2,
    TRIGGER_FETCH_SAMPLING = 3
};

// Comparison operators of a measuring-value trigger; 0 and unknown values never hold.
enum
{
    TRIGGER_COMPOP_NONE = 0,
    TRIGGER_COMPOP_LT = 1,
    TRIGGER_COMPOP_LE = 2,
    TRIGGER_COMPOP_EQ = 3,
    TRIGGER_COMPOP_GE = 4,
    TRIGGER_COMPOP_GT = 5
};

// Logic operators between the terms of a digital-inputs formula.
enum
{
    TRIGGER_LOGIC_AND = 1,
    TRIGGER_LOGIC_OR = 2
};

class RecordingTrigger
{
public:
    virtual ~RecordingTrigger() = default;
    // Writes the trigger's attributes into an element the caller created.
    virtual bool SaveXml(tinyxml2::XMLElement* element) const;
    virtual wxString GetDescription() const = 0;
    virtual RecordingTrigger* Clone() const = 0;

    int GetAction() const { return m_action; }
    bool IsFired() const { return m_fired; }
    void SetFired() { m_fired = true; }
    void ClearFired() { m_fired = false; }
    wxString GetActionText() const { return ActionText(m_action); }
    wxString GetActionName() const { return ActionName(m_action); }
    // The four XML names give 0 to 3; any other text sets 0 and reports false.
    bool ParseActionName(const wxString& name);

    // Reads the common part ("action"); clears the fired mark.
    bool LoadXml(const tinyxml2::XMLElement* element);

    static wxString ActionText(int action);
    static wxString ActionName(int action);

protected:
    RecordingTrigger() = default;
    explicit RecordingTrigger(int action) : m_action(action) {}
    RecordingTrigger(const RecordingTrigger&) = default;
    RecordingTrigger& operator=(const RecordingTrigger&) = default;

    int m_action = TRIGGER_NO_ACTION;
    bool m_fired = false;
};

class TimeTrigger : public RecordingTrigger
{
public:
    TimeTrigger() = default;
    TimeTrigger(const wxDateTime& time, int action) : RecordingTrigger(action), m_time(time) {}
    TimeTrigger(const TimeTrigger&) = default;

    bool SaveXml(tinyxml2::XMLElement* element) const override;
    bool LoadXml(const tinyxml2::XMLElement* element);
    wxString GetDescription() const override;
    RecordingTrigger* Clone() const override { return new TimeTrigger(*this); }

    const wxDateTime& GetTime() const { return m_time; }

private:
    wxDateTime m_time; // invalid by default
};

class DurationTrigger : public RecordingTrigger
{
public:
    DurationTrigger() = default;
    DurationTrigger(const wxTimeSpan& duration, int action)
        : RecordingTrigger(action), m_duration(duration)
    {
    }
    DurationTrigger(const DurationTrigger&) = default;

    bool SaveXml(tinyxml2::XMLElement* element) const override;
    bool LoadXml(const tinyxml2::XMLElement* element);
    wxString GetDescription() const override;
    RecordingTrigger* Clone() const override { return new DurationTrigger(*this); }

    const wxTimeSpan& GetDuration() const { return m_duration; }

private:
    wxTimeSpan m_duration;
};

class DigitalInputsTrigger : public RecordingTrigger
{
public:
    DigitalInputsTrigger() = default;
    DigitalInputsTrigger(const std::vector<int>& inputs, const std::vector<bool>& values,
                         const std::vector<int>& operators, int action)
        : RecordingTrigger(action), m_inputs(inputs), m_values(values), m_operators(operators)
    {
    }
    DigitalInputsTrigger(const DigitalInputsTrigger&) = default;

    bool SaveXml(tinyxml2::XMLElement* element) const override;
    bool LoadXml(const tinyxml2::XMLElement* element);
    wxString GetDescription() const override;
    RecordingTrigger* Clone() const override { return new DigitalInputsTrigger(*this); }

    // The formula over the word (bit n-1 is input n), AND before OR, read left to right. One
    // element per operator: whether some group before it held (each true one is a firing), and
    // a last element: whether the whole formula holds. Terms beyond the stored inputs or values
    // count as false.
    std::vector<bool> EvaluateSteps(uint32_t word) const;

    const std::vector<int>& GetInputs() const { return m_inputs; }
    const std::vector<bool>& GetValues() const { return m_values; }
    const std::vector<int>& GetOperators() const { return m_operators; }

private:
    bool Term(size_t k, uint32_t word) const;

    std::vector<int> m_inputs;
    std::vector<bool> m_values;
    std::vector<int> m_operators;
};

class MeasuringValueTrigger : public RecordingTrigger
{
public:
    MeasuringValueTrigger() = default;
    // The limit text may use "," as decimal mark; the number at its start is the limit, 0 when
    // it does not start with one.
    MeasuringValueTrigger(const JVRq& request, int compop, const wxString& limit, int action);
    MeasuringValueTrigger(const MeasuringValueTrigger&) = default;

    bool SaveXml(tinyxml2::XMLElement* element) const override;
    bool LoadXml(const tinyxml2::XMLElement* element);
    wxString GetDescription() const override;
    RecordingTrigger* Clone() const override { return new MeasuringValueTrigger(*this); }

    // False for operator 0, unknown operators and any NaN.
    bool Holds(double value) const;

    const JVRq& GetRequest() const { return m_request; }
    int GetCompop() const { return m_compop; }
    double GetTriggerValue() const { return m_triggerValue; }

    static wxString CompopXmlText(int compop);
    static wxString CompopText(int compop);

private:
    JVRq m_request;
    int m_compop = TRIGGER_COMPOP_NONE;
    double m_triggerValue = 0.0;
};

// Texts of times and numbers as the triggers write and read them.
namespace triggertext
{
// The C library's "%c" form in the "C" locale ("Tue Dec 15 03:42:32 2026"), whatever locale the
// program runs in, so a project reads back under every language.
wxString FormatTime(const wxDateTime& time);
// Reads what FormatTime wrote, the running locale's "%c", and month/day/two-digit year with
// hours:minutes:seconds; an invalid time when none fits.
wxDateTime ParseTime(const wxString& text);
// The shortest text that reads back as the same double.
std::string FormatLimit(double value);
// True when the whole text is a decimal number (no blanks, no "inf" or "nan").
bool ParseWholeDouble(const char* text, double* value);
} // namespace triggertext

} // namespace yrk
