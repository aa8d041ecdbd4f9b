/*
 * Holds the rules behind the trigger pages, apart from their controls. StartStopProgramming turns
 * checkbox and field changes into removals and additions in the trigger list; checking a stop time
 * removes the duration trigger, and the reverse. DigitalChoices keeps a chain of inputs filled
 * from the left, and FormulaFromChoices reads it up to the first gap. The free functions convert
 * typed text and list indices into what a trigger needs.
 */
#include "controller/recording/programming/programminglogic.h"

#include <wx/intl.h>

#include "controller/recording/sivalue.h"

namespace yrk
{

// The fields are days, hours, minutes and seconds. Text that is not a whole number counts as 0:
// "1", "2", "30" and an empty field give 26 hours 30 minutes.
wxTimeSpan DurationFromFields(const std::array<wxString, 4>& fields)
{
    long parts[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i)
    {
        long value = 0;
        if (fields[i].ToLong(&value, 10))
            parts[i] = value;
    }
    return wxTimeSpan::Hours(parts[0] * 24 + parts[1]) + wxTimeSpan::Minutes(parts[2]) +
           wxTimeSpan::Seconds(parts[3]);
}

std::array<wxString, 4> FieldsFromDuration(const wxTimeSpan& duration)
{
    // With %D present, %H holds just the hours left after whole days: 26 hours 30 minutes give 1,
    // 02, 30 and 00.
    const wxArrayString parts = wxSplit(duration.Format("%D:%H:%M:%S"), ':', '\0');
    std::array<wxString, 4> fields;
    for (size_t i = 0; i < 4 && i < parts.size(); ++i)
        fields[i] = parts[i];
    return fields;
}

void StartStopProgramming::StartChecked(bool checked, const wxDateTime& time)
{
    if (checked)
        m_triggers.SetTimeTrigger(time, TRIGGER_RECORD_START);
    else
        m_triggers.RemoveFirstByAction(RecordingTriggerList::KindTime, TRIGGER_RECORD_START);
}

void StartStopProgramming::StartTimeChanged(bool checked, const wxDateTime& time)
{
    if (!checked)
        return;
    // Found by kind and action, so the earlier time need not be known to replace its trigger.
    m_triggers.RemoveFirstByAction(RecordingTriggerList::KindTime, TRIGGER_RECORD_START);
    m_triggers.SetTimeTrigger(time, TRIGGER_RECORD_START);
}

void StartStopProgramming::StopTimeChanged(bool checked, const wxDateTime& time)
{
    if (!checked)
        return;
    m_triggers.RemoveFirstByAction(RecordingTriggerList::KindTime, TRIGGER_RECORD_STOP);
    m_triggers.SetTimeTrigger(time, TRIGGER_RECORD_STOP);
}

void StartStopProgramming::StopChecked(bool checked, const wxDateTime& time,
                                       const wxTimeSpan& fields)
{
    if (checked)
    {
        m_triggers.RemoveDurationTrigger(fields, TRIGGER_RECORD_STOP);
        m_triggers.SetTimeTrigger(time, TRIGGER_RECORD_STOP);
    }
    else
        m_triggers.RemoveFirstByAction(RecordingTriggerList::KindTime, TRIGGER_RECORD_STOP);
}

void StartStopProgramming::DurationChecked(bool checked, const wxTimeSpan& fields)
{
    if (checked)
    {
        // Kept because DurationFieldsChanged receives the new fields and needs the old duration to
        // remove its trigger.
        m_lastDuration = fields;
        m_triggers.RemoveFirstByAction(RecordingTriggerList::KindTime, TRIGGER_RECORD_STOP);
        m_triggers.SetDurationTrigger(m_lastDuration, TRIGGER_RECORD_STOP);
    }
    else
        m_triggers.RemoveDurationTrigger(fields, TRIGGER_RECORD_STOP);
}

// Takes no checked state, unlike the time handlers: each call sets a trigger, so the caller
// decides whether the duration applies.
void StartStopProgramming::DurationFieldsChanged(const wxTimeSpan& fields)
{
    m_triggers.RemoveDurationTrigger(m_lastDuration, TRIGGER_RECORD_STOP);
    m_lastDuration = fields;
    m_triggers.SetDurationTrigger(m_lastDuration, TRIGGER_RECORD_STOP);
}

std::optional<wxString> LimitFromTyped(const wxString& typed)
{
    wxString text = typed;
    // Inner spaces go too, so "1 000" is parsed as "1000".
    text.Replace(" ", "");
    const SIValue value(text);
    if (!value.IsValid())
        return std::nullopt;
    return wxString::FromUTF8(triggertext::FormatLimit(value.GetValue()));
}

JVRq RequestForIndex(const JVRq& request, long index)
{
    JVRq narrowed = request;
    // An index outside the list, or a request without one, leaves the copy unchanged; with a list
    // of 1 to 31, index 5 narrows it to 5 to 5.
    if (request.GetMinList() >= 0 && index >= request.GetMinList() && index <= request.GetMaxList())
        narrowed.SetList(static_cast<int32_t>(index), static_cast<int32_t>(index));
    return narrowed;
}

// Blanking an input clears and disables what lies to its right. With six inputs, blanking input 2
// clears operator 2, the loop clears inputs and operators 3 and 4, and input 5 follows separately
// because no operator shares its number. Input 2 itself stays enabled for a new choice.
void DigitalChoices::InputChanged(int n)
{
    if (n < 0 || n >= Inputs)
        return;
    if (input[n] <= 0)
    {
        if (n == Inputs - 1)
            return;
        logic[n] = 0;
        logicEnabled[n] = false;
        for (int k = n + 1; k < Operators; ++k)
        {
            input[k] = 0;
            inputEnabled[k] = false;
            logic[k] = 0;
            logicEnabled[k] = false;
        }
        input[Inputs - 1] = 0;
        inputEnabled[Inputs - 1] = false;
        return;
    }
    if (n < Operators)
        logicEnabled[n] = true;
}

void DigitalChoices::OperatorChanged(int n)
{
    if (n < 0 || n >= Operators)
        return;
    if (logic[n] <= 0)
    {
        for (int k = n + 1; k < Operators; ++k)
        {
            input[k] = 0;
            inputEnabled[k] = false;
            logic[k] = 0;
            logicEnabled[k] = false;
        }
        input[Inputs - 1] = 0;
        inputEnabled[Inputs - 1] = false;
        // Input n+1 sits right of operator n: it is cleared with the rest.
        input[n + 1] = 0;
        inputEnabled[n + 1] = false;
        return;
    }
    // Input n+1 exists for every valid n, as there is one more input than operators.
    inputEnabled[n + 1] = true;
}

std::optional<DigitalFormula> FormulaFromChoices(const DigitalChoices& choices)
{
    if (choices.input[0] <= 0)
        return std::nullopt;
    DigitalFormula formula;
    auto append = [&formula](int s)
    {
        // Position 3 ("D2=0") gives input (3+1)/2 = 2 and false; position 4 ("D2=1") gives 2 and
        // true.
        formula.inputs.push_back((s + s % 2) / 2);
        formula.values.push_back(s % 2 == 0);
    };
    append(choices.input[0]);
    for (int k = 0; k < DigitalChoices::Operators; ++k)
    {
        if (choices.logic[k] <= 0)
            break;
        // An operator with no input after it is dropped, so the formula has one operator fewer
        // than inputs.
        if (choices.input[k + 1] <= 0)
            break;
        formula.operators.push_back(choices.logic[k]);
        append(choices.input[k + 1]);
    }
    return formula;
}

wxString ConfirmationText(const wxString& messages)
{
    return messages + "\n" + _("Do you really want to continue?") + "\n";
}

} // namespace yrk
