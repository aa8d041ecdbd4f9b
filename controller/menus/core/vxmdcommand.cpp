/*
 * Turns what the user entered in a control into a command line for the instrument.
 * TakeCommandParts picks the template and brings the value into command form, ExpandTemplate puts
 * the value into the template or refuses it, and MakeCommandLine adds the line end. The remaining
 * functions serve the entry itself: they sort key codes into actions and hold numbers within their
 * limits.
 */
#include "controller/menus/core/vxmdcommand.h"

namespace yrk
{

namespace
{

std::string ReplaceAll(std::string text, char from, char to)
{
    for (char& c : text)
        if (c == from)
            c = to;
    return text;
}

// Scans only the original text, so an inserted value that itself contains the searched characters
// isn't expanded again. The searched text must not be empty, or the scan would never advance.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start))
    {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

VXMDCommandParts Ready(std::string templ, std::string value)
{
    VXMDCommandParts parts;
    parts.outcome = VXMDCommandParts::Ready;
    parts.templ = std::move(templ);
    parts.value = std::move(value);
    return parts;
}

// A DATE text as three parts separated by ".", joined with ","; false when it has not three
// non-empty parts.
bool DateValue(const std::string& text, std::string& value)
{
    std::string parts[3];
    size_t n = 0;
    for (char c : text)
    {
        if (c == '.')
        {
            // Leaves at the third "." before parts[3] could be written. "1.2.30" becomes "1,2,30";
            // only the number of parts is checked, not whether they are digits.
            if (++n == 3)
                return false;
        }
        else
        {
            parts[n].push_back(c);
        }
    }
    if (n != 2 || parts[0].empty() || parts[1].empty() || parts[2].empty())
        return false;
    value = parts[0] + "," + parts[1] + "," + parts[2];
    return true;
}

} // namespace

VXMDCommandParts TakeCommandParts(const VXMDHandler& element, const VXMDControlValue& event)
{
    // An element with id 0 yields default parts, as do a selection out of range and an unknown
    // kind.
    if (element.GetId() == 0)
        return {};
    // The kind decides the cast in each branch, so it has to match the element's class; date and
    // time elements are read as VXMDHInput.
    switch (element.GetKind())
    {
    case VXMD_CHOICE:
    {
        const auto& choice = static_cast<const VXMDHChoice&>(element);
        if (event.selection < 0 || size_t(event.selection) >= choice.GetChildCount())
            return {};
        // The template belongs to the chosen option, not to the choice, so the index has to be
        // checked before the child is fetched.
        const auto* option = static_cast<const VXMDHOption*>(choice.GetChild(event.selection));
        return Ready(option->GetIface(), event.text);
    }
    case VXMD_INPUT:
        // A decimal comma becomes a point, "1,5" to "1.5", as a comma separates parameters in a
        // command.
        return Ready(static_cast<const VXMDHInput&>(element).GetIface(),
                     ReplaceAll(event.text, ',', '.'));
    case VXMD_DATE:
    {
        std::string value;
        if (!DateValue(event.text, value))
        {
            VXMDCommandParts refused;
            refused.outcome = VXMDCommandParts::Refused;
            refused.refusal = VXMDRefusal::DateParts;
            return refused;
        }
        return Ready(static_cast<const VXMDHInput&>(element).GetIface(), value);
    }
    case VXMD_TIME:
        // "12:30:00" goes out as the three parameters "12,30,00".
        return Ready(static_cast<const VXMDHInput&>(element).GetIface(),
                     ReplaceAll(event.text, ':', ','));
    case VXMD_CHECK:
        return Ready(static_cast<const VXMDHCheck&>(element).GetIface(),
                     vxmd::Format(" %i", event.integer));
    case VXMD_SPIN:
    {
        // The number, never the text: a pasted "5;*RST" reads as 5 and goes out as 5.
        const auto& spin = static_cast<const VXMDHSpin&>(element);
        return Ready(spin.GetIface(),
                     vxmd::Format("%d", SpinNumber(event.text, spin.GetMin(), spin.GetMax())));
    }
    case VXMD_BUTTON:
        return Ready(static_cast<const VXMDHButton&>(element).GetIface(), event.text);
    default:
        return {};
    }
}

VXMDCommandText ExpandTemplate(const std::string& templ, const std::string& value)
{
    VXMDCommandText out;
    // "@@" stands for the value in double quotes, a single "@" for the bare value. If a template
    // has "@@" anywhere, its single "@" stay as they are.
    const bool quoted = templ.find("@@") != std::string::npos;
    const bool bare = !quoted && templ.find('@') != std::string::npos;
    // Without a placeholder the value isn't used, so nothing is checked. A double quote would end
    // the quoted string early and is refused in both forms. Line ends and ";" are refused only in
    // a bare value, where they would start another command: "5;*RST" is refused for "@" but goes
    // out as one string for "@@".
    for (char c : quoted || bare ? value : std::string())
    {
        if (c == '"')
            out.refusal = VXMDRefusal::DoubleQuote;
        else if (c == '\0')
            out.refusal = VXMDRefusal::Control;
        else if (bare && (c == '\n' || c == '\r'))
            out.refusal = VXMDRefusal::LineEnd;
        else if (bare && c == ';')
            out.refusal = VXMDRefusal::Separator;
        if (out.refusal != VXMDRefusal::None)
            return out;
    }
    if (quoted)
        out.command = ReplaceAll(templ, "@@", "\"" + value + "\"");
    else if (bare)
        out.command = ReplaceAll(templ, "@", value);
    else
        out.command = templ;
    out.ok = true;
    return out;
}

VXMDCommandLine MakeCommandLine(const std::string& command)
{
    VXMDCommandLine out;
    // A leading "!" is a mark for the caller and isn't sent: "!ABC" gives the line "ABC" with
    // rebuild set.
    out.rebuild = !command.empty() && command[0] == '!';
    out.line = (out.rebuild ? command.substr(1) : command) + "\n";
    return out;
}

VXMDKeyAction ClassifyTextKey(int keyCode)
{
    if (keyCode == 13)
        return VXMDKeyAction::Commit;
    if (keyCode == 9)
        return VXMDKeyAction::Keep;
    return VXMDKeyAction::Edit;
}

VXMDKeyAction ClassifyBoundedKey(int keyCode)
{
    // Backspace, minus, the digits and delete may change the text, so negative whole numbers can
    // be typed but no decimal point.
    if (keyCode == 8 || keyCode == 45 || (keyCode >= 48 && keyCode <= 57) || keyCode == 127)
        return VXMDKeyAction::Edit;
    if (keyCode == 13)
        return VXMDKeyAction::Commit;
    if (keyCode >= 314 && keyCode <= 317)
        return VXMDKeyAction::Keep;
    return VXMDKeyAction::Swallow;
}

// True only when the text was replaced, so the caller can tell whether to show it again. With
// limits 0 and 100, "250" becomes "100", while "007" stays as typed because its number is within
// them. A maximum below the minimum means no limits.
bool ClampBoundedText(std::string& text, int min, int max)
{
    if (max < min)
        return false;
    const int value = vxmd::ParseNumber(text);
    const int clamped = value < min ? min : value > max ? max : value;
    // A text without a number (an empty one) shows the number it counts as.
    if (clamped == value && vxmd::HasLeadingNumber(text))
        return false;
    const std::string shown = vxmd::Format("%i", clamped);
    if (shown == text)
        return false;
    text = shown;
    return true;
}

int SpinNumber(const std::string& text, int min, int max)
{
    const int value = vxmd::ParseNumber(text);
    // Reversed limits count as none, as in ClampBoundedText, so the number sent agrees with the
    // one shown.
    if (max < min)
        return value;
    return value < min ? min : value > max ? max : value;
}

} // namespace yrk
