// What the record-programming pages decide, apart from their windows: the duration fields, the
// start/stop page's edits of the trigger list, the limit a typed text gives, the element an
// index choice picks, and the digital-inputs formula with its left-to-right chain.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "controller/recording/recordingtriggerlist.h"
#include "src/common/jvcommon.h"

class wxWindow;

namespace yrk
{

// How the pages ask the user; the main window passes its message-box door, so tests can answer.
using ProgrammingMessageBox =
    std::function<int(const wxString& text, const wxString& caption, long style, wxWindow* parent)>;

// Days, hours, minutes, seconds, each read as a decimal integer (0 when it is not one).
wxTimeSpan DurationFromFields(const std::array<wxString, 4>& fields);
// The duration as "%D:%H:%M:%S" split into its four parts.
std::array<wxString, 4> FieldsFromDuration(const wxTimeSpan& duration);

// The start/stop page's edits: start and stop time, and a stop duration that excludes the stop
// time. Remembers the duration it last set, so it finds that trigger again.
class StartStopProgramming
{
public:
    explicit StartStopProgramming(RecordingTriggerList& triggers) : m_triggers(triggers) {}

    void StartChecked(bool checked, const wxDateTime& time);
    void StartTimeChanged(bool checked, const wxDateTime& time);
    void StopTimeChanged(bool checked, const wxDateTime& time);
    // Checked: the duration the fields show gives way to the stop time.
    void StopChecked(bool checked, const wxDateTime& time, const wxTimeSpan& fields);
    // Checked: the stop time gives way to the duration.
    void DurationChecked(bool checked, const wxTimeSpan& fields);
    void DurationFieldsChanged(const wxTimeSpan& fields);
    // After the fields were loaded from a programmed duration.
    void SetLastDuration(const wxTimeSpan& duration) { m_lastDuration = duration; }
    const wxTimeSpan& GetLastDuration() const { return m_lastDuration; }

private:
    RecordingTriggerList& m_triggers;
    wxTimeSpan m_lastDuration;
};

// The limit of a measuring-value trigger from the typed text: blanks dropped, read as an SI
// number, and handed on as the shortest decimal text of that number, so the trigger compares
// with what the user meant (1k is 1000). Empty when the text is no SI number.
std::optional<wxString> LimitFromTyped(const wxString& typed);

// The request narrowed to the one list element the user picked; unchanged for a value that is
// no list or an index outside its range.
JVRq RequestForIndex(const JVRq& request, long index);

// The operator choice's position gives the operator: "<", "<=", "=", ">=", ">" are 1 to 5.
inline int CompopFromChoice(int selection)
{
    return selection >= 0 && selection <= 4 ? selection + 1 : TRIGGER_COMPOP_NONE;
}

// The digital-inputs page: six input choices (entry 0 empty, entry 2n-1 "Dn=0", entry 2n
// "Dn=1") with five operator choices between them (entry 0 empty, 1 AND, 2 OR).
struct DigitalChoices
{
    static constexpr int Inputs = 6;
    static constexpr int Operators = 5;
    // wxNOT_FOUND (-1) for no selection.
    std::array<int, Inputs> input{{-1, -1, -1, -1, -1, -1}};
    std::array<int, Operators> logic{{-1, -1, -1, -1, -1}};
    std::array<bool, Inputs> inputEnabled{{true, false, false, false, false, false}};
    std::array<bool, Operators> logicEnabled{{false, false, false, false, false}};

    // After the user set input n (or operator n) to its new selection: clearing a place clears
    // and locks everything right of it, choosing one unlocks the next place.
    void InputChanged(int n);
    void OperatorChanged(int n);
};

struct DigitalFormula
{
    std::vector<int> inputs;
    std::vector<bool> values;
    std::vector<int> operators;
};

// The formula the choices spell from the left; none when the first input is empty or unchosen
// (an empty entry would otherwise become input 0, which no instrument has).
std::optional<DigitalFormula> FormulaFromChoices(const DigitalChoices& choices);

// The text of OK's question: the validation messages, a blank line and the question.
wxString ConfirmationText(const wxString& messages);

} // namespace yrk
