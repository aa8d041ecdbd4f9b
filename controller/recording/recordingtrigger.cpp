/*
 * Implements the triggers of a programmed recording: the condition each one tests, its XML form
 * and the sentence that describes it. Each subclass's SaveXml and LoadXml call the base first,
 * which handles the action and, on loading, rejects a null element and clears the fired mark; the
 * subclass then deals with its own attributes. A LoadXml that returns false may already have
 * changed part of the object. Descriptions are translated, while the XML is written from fixed
 * words and numbers. The triggertext functions convert times and limits to and from that form.
 */
#include "controller/recording/recordingtrigger.h"

#include <tinyxml2.h>
#include <wx/intl.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "src/xml/jvxml.h"

namespace yrk
{

namespace
{

// The class library's time span gives its minutes, hours and days as an int: a longer duration
// (beyond 4000 years) would be described wrongly, and from 9.2e15 seconds on its
// milliseconds do not even fit 64 bits. Such a text is no duration, as any other bad number.
constexpr long MaxDurationSeconds = std::numeric_limits<int32_t>::max() * 60L + 59;

// The position is the action's number, and the texts are what saved files hold: after a renaming,
// older files would load that action as "do nothing".
const char* const ActionNames[] = {"NoAction", "RecordStart", "RecordStop", "FetchSamplingValues"};

// Splits at every ","; an empty text has no field, but empty fields between separators count.
std::vector<std::string> SplitFields(const char* text)
{
    std::vector<std::string> fields;
    if (!*text)
    {
        return fields;
    }
    const char* start = text;
    for (const char* p = text;; ++p)
    {
        // The end of the text closes a field just as a comma does, so the last one is not lost:
        // "1,,3" gives "1", "" and "3", and "1," gives "1" and "".
        if (*p == ',' || *p == '\0')
        {
            fields.emplace_back(start, p);
            if (*p == '\0')
            {
                break;
            }
            start = p + 1;
        }
    }
    return fields;
}

// An empty list becomes an empty text, which SplitFields turns back into no fields.
template <typename T, typename F> std::string JoinFields(const std::vector<T>& items, F format)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i)
        {
            out += ',';
        }
        out += format(items[i]);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------

wxString RecordingTrigger::ActionText(int action)
{
    switch (action)
    {
    case TRIGGER_NO_ACTION:
        return _("do nothing");
    case TRIGGER_RECORD_START:
        return _("start recording");
    case TRIGGER_RECORD_STOP:
        return _("stop recording");
    case TRIGGER_FETCH_SAMPLING:
        return _("fetch sampling values");
    default:
        return _("unknown action");
    }
}

wxString RecordingTrigger::ActionName(int action)
{
    if (action >= 0 && action <= 3)
    {
        return ActionNames[action];
    }
    return "UnknownAction";
}

bool RecordingTrigger::ParseActionName(const wxString& name)
{
    for (int i = 0; i <= 3; ++i)
    {
        if (name == ActionNames[i])
        {
            m_action = i;
            return true;
        }
    }
    // The old action does not survive an unknown name; the return value is the one sign that the
    // name did not fit.
    m_action = TRIGGER_NO_ACTION;
    return false;
}

bool RecordingTrigger::SaveXml(tinyxml2::XMLElement* element) const
{
    // The UTF-8 buffer lives until the end of this statement, which is long enough because
    // tinyxml2 copies the text.
    element->SetAttribute("action", ActionName(m_action).utf8_str().data());
    return true;
}

bool RecordingTrigger::LoadXml(const tinyxml2::XMLElement* element)
{
    const char* action = element ? element->Attribute("action") : nullptr;
    if (!action)
    {
        return false;
    }
    // An unknown name is accepted as "do nothing".
    ParseActionName(wxString::FromUTF8(action));
    // The fired mark is not part of the XML, so a loaded trigger starts as not yet fired.
    m_fired = false;
    return true;
}

// ---------------------------------------------------------------------------

bool TimeTrigger::SaveXml(tinyxml2::XMLElement* element) const
{
    RecordingTrigger::SaveXml(element);
    element->SetAttribute("time", triggertext::FormatTime(m_time).utf8_str().data());
    return true;
}

bool TimeTrigger::LoadXml(const tinyxml2::XMLElement* element)
{
    if (!RecordingTrigger::LoadXml(element))
    {
        return false;
    }
    const char* time = element->Attribute("time");
    if (!time)
    {
        return false;
    }
    // A text no form fits leaves the time invalid, which is due at once.
    const wxDateTime parsed = triggertext::ParseTime(FromLatin1(time, std::strlen(time)));
    // Loading succeeds either way: with a text that cannot be read, m_time keeps the value it had.
    if (parsed.IsValid())
    {
        m_time = parsed;
    }
    return true;
}

wxString TimeTrigger::GetDescription() const
{
    // An invalid time must not be formatted, as wxDateTime asserts on it; date and clock then stay
    // empty in the sentence.
    wxString date, clock;
    if (m_time.IsValid())
    {
        date = m_time.Format("%Y-%m-%d");
        clock = m_time.Format("%H:%M:%S");
    }
    return _("at time ") + date + " " + clock + " " + GetActionText();
}

// ---------------------------------------------------------------------------

bool DurationTrigger::SaveXml(tinyxml2::XMLElement* element) const
{
    RecordingTrigger::SaveXml(element);
    // Whole seconds; the milliseconds are dropped.
    const long long ms = m_duration.GetMilliseconds().GetValue();
    const long long seconds = ms / 1000;
    std::string text = FormatC("%lld", seconds);
    // Division truncates towards zero, so -500 ms gives 0 seconds and would lose its sign; "-0"
    // keeps it in the text. -1500 ms gives "-1" without this help.
    if (ms < 0 && seconds == 0)
    {
        text = "-0";
    }
    element->SetAttribute("duration", text.c_str());
    return true;
}

bool DurationTrigger::LoadXml(const tinyxml2::XMLElement* element)
{
    if (!RecordingTrigger::LoadXml(element))
    {
        return false;
    }
    // The limit of 128849018879 seconds is 2147483647 minutes and 59 seconds; one second more
    // would need a minute count beyond an int. The range test comes before the multiplication,
    // which wxLongLong does in 64 bits.
    const char* duration = element->Attribute("duration");
    long seconds = 0;
    if (!duration || !StringToLong(wxString::FromUTF8(duration), &seconds) ||
        seconds > MaxDurationSeconds || seconds < -MaxDurationSeconds)
    {
        return false;
    }
    m_duration = wxTimeSpan::Milliseconds(wxLongLong(seconds) * 1000);
    return true;
}

wxString DurationTrigger::GetDescription() const
{
    // Each unit shows the rest the larger one leaves: 90061 seconds read as 1 days, 01 hours, 01
    // minutes, 01 seconds. The format is itself translated, so a translation has to keep the four
    // specifiers.
    return _("after timespan of ") +
           m_duration.Format(_("%D days, %H hours, %M minutes, %S seconds ")) + GetActionText();
}

// ---------------------------------------------------------------------------

bool DigitalInputsTrigger::SaveXml(tinyxml2::XMLElement* element) const
{
    // The formula is saved as three parallel lists. D1=1 AND D3=0 gives "1,3" as inputs, "1,0" as
    // values and the single code for AND as operators, one fewer than there are terms.
    RecordingTrigger::SaveXml(element);
    auto number = [](int v) { return FormatC("%d", v); };
    element->SetAttribute("digitalinputs", JoinFields(m_inputs, number).c_str());
    element->SetAttribute(
        "digitalinputsvalues",
        JoinFields(m_values, [](bool v) { return std::string(v ? "1" : "0"); }).c_str());
    element->SetAttribute("logicoperators", JoinFields(m_operators, number).c_str());
    return true;
}

bool DigitalInputsTrigger::LoadXml(const tinyxml2::XMLElement* element)
{
    if (!RecordingTrigger::LoadXml(element))
    {
        return false;
    }
    const char* inputs = element->Attribute("digitalinputs");
    const char* values = element->Attribute("digitalinputsvalues");
    const char* operators = element->Attribute("logicoperators");
    if (!inputs || !values || !operators)
    {
        return false;
    }
    // The fields are added to what the lists already hold, so the trigger has to be without terms
    // before it is loaded. The lengths of the three lists are not compared; Term and
    // GetDescription cope with lists that do not match.
    for (const std::string& f : SplitFields(inputs))
    {
        m_inputs.push_back(ClampToInt32(LeadingInteger(f.c_str())));
    }
    for (const std::string& f : SplitFields(values))
    {
        // Anything but "0" counts as 1, an empty field included.
        m_values.push_back(f != "0");
    }
    for (const std::string& f : SplitFields(operators))
    {
        m_operators.push_back(ClampToInt32(LeadingInteger(f.c_str())));
    }
    return true;
}

wxString DigitalInputsTrigger::GetDescription() const
{
    // A term missing from a list is shown with 0 in its place, so uneven lists can still be
    // described. Inputs 1 and 3 with values 1 and 0 joined by AND read "D1=1 AND D3=0 ".
    auto term = [this](size_t k)
    {
        wxString t = "D";
        t << (k < m_inputs.size() ? m_inputs[k] : 0) << "="
          << ((k < m_values.size() && m_values[k]) ? "1" : "0") << " ";
        return t;
    };
    wxString text = _("if digital inputs satisfy formula ");
    if (!m_inputs.empty())
    {
        text += term(0);
    }
    for (size_t k = 0; k < m_operators.size(); ++k)
    {
        if (m_operators[k] == TRIGGER_LOGIC_AND)
        {
            text += "AND ";
        }
        else if (m_operators[k] == TRIGGER_LOGIC_OR)
        {
            text += "OR ";
        }
        text += term(k + 1);
    }
    return text + GetActionText();
}

bool DigitalInputsTrigger::Term(size_t k, uint32_t word) const
{
    if (k >= m_inputs.size() || k >= m_values.size())
    {
        return false;
    }
    // Input 0 reads bit 31: the bit index is taken modulo 32.
    const unsigned bit = static_cast<unsigned>(m_inputs[k] - 1) % 32u;
    // Input 3 looks at bit 2: in the word 4 that bit is set, so D3=1 holds and D3=0 does not.
    return ((word >> bit) & 1u) == (m_values[k] ? 1u : 0u);
}

// AND binds tighter than OR: group is the AND chain still being read, any tells whether a chain
// already closed by an OR held. Each operator adds one step with the closed chains alone; the last
// step adds the open chain and is the formula's result. For D1=1 OR D2=1 AND D3=0 and the word 2,
// the steps are false, false, true. Without operators there is one step, the first term.
std::vector<bool> DigitalInputsTrigger::EvaluateSteps(uint32_t word) const
{
    std::vector<bool> steps;
    bool group = Term(0, word);
    bool any = false;
    for (size_t k = 0; k < m_operators.size(); ++k)
    {
        if (m_operators[k] == TRIGGER_LOGIC_AND)
        {
            group = group && Term(k + 1, word);
        }
        else if (m_operators[k] == TRIGGER_LOGIC_OR)
        {
            any = any || group;
            group = Term(k + 1, word);
        }
        steps.push_back(any);
    }
    steps.push_back(any || group);
    return steps;
}

// ---------------------------------------------------------------------------

MeasuringValueTrigger::MeasuringValueTrigger(const JVRq& request, int compop, const wxString& limit,
                                             int action)
    : RecordingTrigger(action), m_request(request), m_compop(compop)
{
    // A decimal comma is taken as a point, so "2,5" gives 2.5. A text that does not parse gives
    // the limit 0.
    wxString text = limit;
    text.Replace(",", ".");
    double value = 0.0;
    if (!ParseLeadingDouble(text.utf8_str().data(), &value))
    {
        value = 0.0;
    }
    m_triggerValue = value;
}

wxString MeasuringValueTrigger::CompopXmlText(int compop)
{
    // The position is the operator's number, as in CompopText, but equality is "==" here and "="
    // in the display. LoadXml compares with these texts, so a change would make saved operators
    // unknown.
    static const char* const texts[] = {"", "<", "<=", "==", ">=", ">"};
    return (compop >= 0 && compop <= 5) ? texts[compop] : "";
}

wxString MeasuringValueTrigger::CompopText(int compop)
{
    static const char* const texts[] = {"noop", "<", "<=", "=", ">=", ">"};
    if (compop >= 0 && compop <= 5)
    {
        return texts[compop];
    }
    return _("unknown operator");
}

bool MeasuringValueTrigger::Holds(double value) const
{
    const double limit = m_triggerValue;
    // Every comparison with NaN is false, which is what "never holds" asks for.
    switch (m_compop)
    {
    case TRIGGER_COMPOP_LT:
        return value < limit;
    case TRIGGER_COMPOP_LE:
        return value <= limit;
    case TRIGGER_COMPOP_EQ:
        // Exact equality of two doubles: a computed 0.1 + 0.2 does not meet a limit of 0.3.
        return value == limit;
    case TRIGGER_COMPOP_GE:
        return value >= limit;
    case TRIGGER_COMPOP_GT:
        return value > limit;
    default:
        return false;
    }
}

bool MeasuringValueTrigger::SaveXml(tinyxml2::XMLElement* element) const
{
    RecordingTrigger::SaveXml(element);
    // The request writes into the same element, so its attributes stand beside the trigger's own.
    m_request.SaveXML(element);
    element->SetAttribute("compop", CompopXmlText(m_compop).utf8_str().data());
    element->SetAttribute("triggervalue", triggertext::FormatLimit(m_triggerValue).c_str());
    return true;
}

bool MeasuringValueTrigger::LoadXml(const tinyxml2::XMLElement* element)
{
    // The base goes first: when it rejects a null element, the request is not asked to load from
    // it.
    if (!RecordingTrigger::LoadXml(element) || !m_request.LoadXML(element))
    {
        return false;
    }
    const char* compop = element->Attribute("compop");
    const char* limit = element->Attribute("triggervalue");
    double value = 0.0;
    if (!compop || !limit || !triggertext::ParseWholeDouble(limit, &value))
    {
        return false;
    }
    // An unknown operator text does not fail the load; the operator stays at none, and Holds is
    // then false for every value. The search starts at 1, which leaves an empty text at none as
    // well.
    m_compop = TRIGGER_COMPOP_NONE;
    for (int i = 1; i <= 5; ++i)
    {
        if (CompopXmlText(i) == compop)
        {
            m_compop = i;
        }
    }
    m_triggerValue = value;
    return true;
}

wxString MeasuringValueTrigger::GetDescription() const
{
    // The limit is shown with six decimals, 0.5 as 0.500000. That is for reading; the XML takes
    // its text from FormatLimit.
    return _("if value of ") + m_request.GetDisplayName() + " " + CompopText(m_compop) + " " +
           wxString(FormatC("%lf", m_triggerValue)) + " " + GetActionText();
}

// ---------------------------------------------------------------------------

namespace triggertext
{

namespace
{
// Both tables are indexed with wxDateTime's numbers, Sunday and January being 0. ParseCForm
// compares with the same month names that FormatTime writes.
const char* const Weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Tue Dec 15 03:42:32 2026", read without the locale's help.
wxDateTime ParseCForm(const std::string& text)
{
    // Room for three letters and the terminator, which is the most that %3s stores.
    char day[4] = {}, month[4] = {};
    int mday = 0, h = 0, m = 0, s = 0, year = 0, used = 0;
    // The %n stores how many characters were read and does not count as a conversion, so a full
    // match returns 7. After that position blanks alone may follow.
    if (std::sscanf(text.c_str(), "%3s %3s %d %d:%d:%d %d%n", day, month, &mday, &h, &m, &s, &year,
                    &used) != 7 ||
        text.find_first_not_of(' ', static_cast<size_t>(used)) != std::string::npos)
    {
        return wxDateTime();
    }
    for (int i = 0; i < 12; ++i)
    {
        // The parts are tested before a wxDateTime is built from them. The day is held against the
        // month's length in that year: 29 February passes in 2028 and fails in 2027. The weekday
        // is read but not compared with the date.
        if (std::strcmp(month, Months[i]) == 0 && mday >= 1 &&
            mday <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(i), year) &&
            h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 61)
        {
            return wxDateTime(
                static_cast<wxDateTime::wxDateTime_t>(mday), static_cast<wxDateTime::Month>(i),
                year, static_cast<wxDateTime::wxDateTime_t>(h),
                static_cast<wxDateTime::wxDateTime_t>(m), static_cast<wxDateTime::wxDateTime_t>(s));
        }
    }
    return wxDateTime();
}

// Parses the whole text with one format.
wxDateTime ParseWhole(const wxString& text, const wxString& format)
{
    wxDateTime dt;
    wxString::const_iterator end;
    // ParseFormat may stop before the end of the text; requiring the end keeps a date with
    // trailing characters from passing.
    if (dt.ParseFormat(text, format, &end) && end == text.end())
    {
        return dt;
    }
    return wxDateTime();
}
} // namespace

// Writes local time in whole seconds with fixed English names, so that ParseCForm can read it
// whatever the language. A day below 10 is padded with a blank, as in "Tue Dec  1 03:42:32 2026",
// which the scan skips. An invalid time gives an empty text.
wxString FormatTime(const wxDateTime& time)
{
    if (!time.IsValid())
    {
        return wxString();
    }
    const wxDateTime::Tm tm = time.GetTm(wxDateTime::Local);
    return FormatC("%s %s %2d %02d:%02d:%02d %d", Weekdays[time.GetWeekDay(wxDateTime::Local)],
                   Months[tm.mon], tm.mday, tm.hour, tm.min, tm.sec, tm.year);
}

// The forms are tried in turn and the first that fits wins, beginning with the one FormatTime
// writes. The second depends on the current locale. When none fits, the result is an invalid time.
wxDateTime ParseTime(const wxString& text)
{
    wxDateTime dt = ParseCForm(text.ToStdString());
    if (!dt.IsValid())
    {
        dt = ParseWhole(text, "%c");
    }
    if (!dt.IsValid())
    {
        // The form other systems' C library writes for "%c".
        dt = ParseWhole(text, "%m/%d/%y %H:%M:%S");
    }
    return dt;
}

std::string FormatLimit(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 stays "0.1" and saving loses nothing. It writes no terminator, hence the string is
    // built up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ParseWholeDouble(const char* text, double* value)
{
    const char* end = text + std::strlen(text);
    double parsed = 0.0;
    // from_chars ignores the locale and skips no leading blanks, so "1.5" passes while " 1.5",
    // "1,5" and "1.5V" fail. It does accept "inf" and "nan", which the isfinite test turns away.
    // The caller's value is written on success alone.
    const auto result = std::from_chars(text, end, parsed);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed) || text == end)
    {
        return false;
    }
    *value = parsed;
    return true;
}

} // namespace triggertext

} // namespace yrk
