// The script editor's own tokenizer: the styled text control uses the container lexer and asks
// the editor for the styles, which come from here. It reads the bytes the control holds (UTF-8),
// so a character outside ASCII is one token of one byte per byte, each of the default style.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

namespace yrk
{

// The styles of the script text control, by token.
enum ScriptStyle
{
    SCRIPT_STYLE_DEFAULT = 0,    // any other single character
    SCRIPT_STYLE_COMMENT = 1,    // "#" to the line end
    SCRIPT_STYLE_NUMBER = 2,     // digits and periods
    SCRIPT_STYLE_UNUSED = 3,     // not produced
    SCRIPT_STYLE_VARIABLE = 4,   // "$name"
    SCRIPT_STYLE_FUNCTION = 5,   // a name followed by "("
    SCRIPT_STYLE_OPERATOR = 6,   // ( ) * + - / : < = > [ ] ^
    SCRIPT_STYLE_CONTROL = 7,    // if else fi and or
    SCRIPT_STYLE_IDENTIFIER = 8, // any other name
    SCRIPT_STYLE_COMMAND = 9,    // a known command name (underlined)
    SCRIPT_STYLE_COUNT = 10
};

// The style specs of the script text control, by style number.
extern const char* const kScriptStyleSpecs[SCRIPT_STYLE_COUNT];

// The names of the instrument's commands that a script may use, from the command database.
// One list for the whole run: every editor that opens appends its model's names; it is never
// emptied. Looked up case-sensitively.
class ScriptNameList
{
public:
    static ScriptNameList& Get();

    void Add(const std::string& name);
    bool Contains(const std::string& name) const;
    size_t GetCount() const { return m_names.size(); }
    // For tests: a list that starts empty.
    void Clear() { m_names.clear(); }

private:
    std::vector<std::string> m_names;
};

// The last name the tokenizer read, whole (the command help looks it up).
std::string& LastWord();

// Reads one token at the cursor and advances it: its style and length in bytes. False at the
// end of the text (a zero byte).
bool NextScriptToken(const char*& cursor, int& style, int& length);
// The same with the list and the last word given.
bool NextScriptToken(const char*& cursor, int& style, int& length, const ScriptNameList& names,
                     std::string& lastWord);

// Whether a typed character may go into a script: ASCII letters and digits and
// # $ ( ) * + , - . / : ; < = > [ ] ^ _ . The blank, the double quote, control characters and
// everything beyond ASCII are refused (a script separates with tabs).
bool IsScriptCharacter(int code);

} // namespace yrk
