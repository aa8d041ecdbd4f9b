// From a committed control value to the command line an element sends: the value text by
// element kind, the template filled in, the rebuild mark. A value that would change what the
// line does (a second command after ";", a line end, a quote that closes the instrument's string)
// is refused instead of sent. Also the logic of the two menu edit controls (keys and clamping).
#pragma once

#include "controller/menus/core/vxmdhandler.h"

#include <string>

namespace yrk
{

// What a control event carries: the chosen entry's index (CHOICE), the text (the entry's text,
// the chosen entry's label, empty for a button) and the check state (CHECK: 1 checked).
struct VXMDControlValue
{
    int selection = -1;
    std::string text;
    int integer = 0;
};

enum class VXMDRefusal
{
    None,
    LineEnd,     // CR or LF where the value ends up outside quotes
    Separator,   // ";" where the value ends up outside quotes
    DoubleQuote, // '"' anywhere
    Control,     // a zero byte
    DateParts,   // a DATE text that is not three parts separated by "."
    NotLatin1,   // a character the instrument's 8-bit text cannot carry
};

struct VXMDCommandParts
{
    enum Outcome
    {
        Nothing, // the element sends nothing for this event
        Ready,   // template and value are set
        Refused  // the value cannot be sent (refusal says why)
    } outcome = Nothing;
    std::string templ;
    std::string value;
    VXMDRefusal refusal = VXMDRefusal::None;
};

// The template and the value text of one committed value of the element.
VXMDCommandParts TakeCommandParts(const VXMDHandler& element, const VXMDControlValue& event);

struct VXMDCommandText
{
    bool ok = false;
    std::string command; // without the line end
    VXMDRefusal refusal = VXMDRefusal::None;
};

// Fills the template: every "@@" becomes the value in double quotes; without "@@" every "@"
// becomes the value; a template with neither is the command as it stands. Inside the quotes the
// value may hold line ends but no double quote; a bare value holds neither ";", line ends nor
// double quotes.
VXMDCommandText ExpandTemplate(const std::string& templ, const std::string& value);

struct VXMDCommandLine
{
    std::string line;     // what is written, ending in "\n"
    bool rebuild = false; // the command began with "!": the menu structure changed
};
VXMDCommandLine MakeCommandLine(const std::string& command);

// The edit controls' keys.
enum class VXMDKeyAction
{
    Edit,   // the text changes: modified
    Commit, // Enter: committed
    Keep,   // the state stays (Tab in a text entry; cursor keys in the bounded entry)
    Swallow // the bounded entry takes no other key
};
VXMDKeyAction ClassifyTextKey(int keyCode);
VXMDKeyAction ClassifyBoundedKey(int keyCode);

// The bounded entry's clamping: the text's leading integer clamped to min..max, written with
// "%i"; a text in range (or max below min) stays as it is. True when the text changed.
bool ClampBoundedText(std::string& text, int min, int max);
// The number a SPIN sends for its text: the leading integer, clamped unless max is below min.
int SpinNumber(const std::string& text, int min, int max);

} // namespace yrk
