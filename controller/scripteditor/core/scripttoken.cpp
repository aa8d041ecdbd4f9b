/*
 * Splits zero-terminated script text into styled tokens, one per call, and decides which typed
 * characters a script accepts. The first byte selects the kind of token, and each successful call
 * moves the cursor by at least one byte, so a loop over the text ends at its zero byte. The
 * shorter NextScriptToken works on the process-wide name list and last word, the longer one on
 * those the caller passes.
 */
#include "controller/scripteditor/core/scripttoken.h"

#include <algorithm>
#include <cstring>

namespace yrk
{

namespace
{

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// The word is not zero-terminated at its end, so the lengths must match too; otherwise "iffy"
// would pass as "if".
bool IsControlWord(const char* start, size_t length)
{
    static const char* const words[] = {"if", "else", "fi", "and", "or"};
    for (const char* word : words)
        if (std::strlen(word) == length && std::strncmp(word, start, length) == 0)
            return true;
    return false;
}

} // namespace

// Indexed by ScriptStyle, so the order must follow the enum and the unused style 3 keeps its
// entry.
const char* const kScriptStyleSpecs[SCRIPT_STYLE_COUNT] = {
    "fore:#808080,bold,face:Arial,size:12", "fore:#007f00,bold,face:Arial,size:12",
    "fore:#148989,bold,face:Arial,size:12", "fore:#404040,bold,face:Arial,size:12",
    "fore:#ff8501,bold,face:Arial,size:12", "fore:#00007f,bold,face:Arial,size:12",
    "fore:#000000,bold,face:Arial,size:12", "fore:#a020f0,bold,face:Arial,size:12",
    "fore:#b8860b,bold,face:Arial,size:12", "fore:#d40040,bold,face:Arial,size:12",
};

ScriptNameList& ScriptNameList::Get()
{
    static ScriptNameList list;
    return list;
}

void ScriptNameList::Add(const std::string& name)
{
    m_names.push_back(name);
}

bool ScriptNameList::Contains(const std::string& name) const
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::string& LastWord()
{
    static std::string word;
    return word;
}

bool NextScriptToken(const char*& cursor, int& style, int& length)
{
    return NextScriptToken(cursor, style, length, ScriptNameList::Get(), LastWord());
}

bool NextScriptToken(const char*& cursor, int& style, int& length, const ScriptNameList& names,
                     std::string& lastWord)
{
    const char* p = cursor;
    const char c = *p;
    // Has to come first: strchr below also finds a string's terminating zero and would take the
    // end of the text for an operator.
    if (c == '\0')
        return false;
    if (c == '#')
    {
        while (*p && *p != '\n')
            ++p;
        style = SCRIPT_STYLE_COMMENT;
    }
    else if (c == '$')
    {
        ++p;
        while (IsNameChar(*p))
            ++p;
        style = SCRIPT_STYLE_VARIABLE;
    }
    else if (std::strchr("()*+-/:<=>[]^", c))
    {
        ++p;
        style = SCRIPT_STYLE_OPERATOR;
    }
    else if (IsDigit(c))
    {
        // Periods are not counted: "1.2.3" is one number, while "-5" is an operator and a number.
        while (IsDigit(*p) || *p == '.')
            ++p;
        style = SCRIPT_STYLE_NUMBER;
    }
    else if (IsLetter(c))
    {
        while (IsNameChar(*p))
            ++p;
        const size_t n = size_t(p - cursor);
        lastWord.assign(cursor, n);
        // The order decides: "if(" stays a control word, and a known command directly before "("
        // is styled as a function.
        if (IsControlWord(cursor, n))
            style = SCRIPT_STYLE_CONTROL;
        else if (*p == '(')
            style = SCRIPT_STYLE_FUNCTION;
        else
            style = names.Contains(lastWord) ? SCRIPT_STYLE_COMMAND : SCRIPT_STYLE_IDENTIFIER;
    }
    else
    {
        ++p;
        style = SCRIPT_STYLE_DEFAULT;
    }
    length = int(p - cursor);
    cursor = p;
    return true;
}

bool IsScriptCharacter(int code)
{
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
        (code >= '0' && code <= '9'))
        return true;
    // The range check matters because strchr converts code to char: 0x123 would become 0x23, a
    // "#", and zero would match the terminator.
    return code > 0 && code < 128 && std::strchr("#$()*+,-./:;<=>[]^_", code);
}

} // namespace yrk
