/*
 * Converts script text between the editor's Unicode, a file's ISO-8859-1 bytes and the form
 * exchanged with the instrument, and maps an error position in the sent form back to the editor.
 * The functions share no state, but their rules must agree: FormPositionToEditor counts a CR LF
 * pair as one character because ScriptTextToForm sends it as one LF.
 */
#include "controller/scripteditor/core/scripttext.h"

#include "src/common/jvcommon.h"

namespace yrk
{

wxString ScriptBytesToText(const std::string& bytes)
{
    const size_t end = bytes.find('\0');
    wxString text = FromLatin1(bytes.data(), end == std::string::npos ? bytes.size() : end);
    text.Replace("\r\n", "\n");
    return text;
}

std::string ScriptTextToBytes(const wxString& text, int eolMode)
{
    const bool unix = eolMode == SCRIPT_EOL_UNIX;
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar::value_type code = (*it).GetValue();
        if (unix && code == '\r')
        {
            // Only a CR directly before an LF is dropped; a lone CR is kept: "a\r\nb\rc" becomes
            // "a\nb\rc".
            wxString::const_iterator next = it + 1;
            if (next != text.end() && *next == '\n')
                continue; // the LF that follows ends the line
        }
        out.push_back(code < 256 ? static_cast<char>(static_cast<unsigned char>(code)) : '?');
    }
    return out;
}

wxString ScriptLineEndToAdd(const wxString& text, const wxString& typed)
{
    if (!text.empty() && text.Last() == '\n')
        return wxString();
    if (!text.empty() && text.Last() == '\r')
        return "\n";
    const size_t lastLf = text.rfind('\n');
    if (lastLf == wxString::npos)
        return typed;
    // The test for lastLf > 0 keeps the index from going below zero when the text starts with its
    // only LF. In "a\r\nb" lastLf is 2 and text[1] is a CR, so the answer is CR LF.
    return lastLf > 0 && text[lastLf - 1] == '\r' ? "\r\n" : "\n";
}

wxString ScriptTextToForm(const wxString& text)
{
    wxString form = text;
    form.Replace("\t", " ");
    form.Replace("\r\n", "\n");
    return form;
}

wxString ScriptFormToText(const wxString& answer)
{
    wxString text = answer;
    text.Replace("\"", "");
    text.Replace(" ", "\t");
    return text;
}

size_t FindBeyondLatin1(const wxString& text)
{
    size_t i = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, ++i)
        if ((*it).GetValue() > 0xFF)
            return i;
    return wxString::npos;
}

ScriptTransferAnswer ParseScriptTransferAnswer(const wxString& answer)
{
    ScriptTransferAnswer result;
    size_t i = 0;
    const size_t n = answer.length();
    while (i < n && (answer[i] == ' ' || answer[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (answer[i] == '-' || answer[i] == '+'))
        negative = answer[i++] == '-';
    long value = 0;
    // The largest value that may still grow is 99999999, so the result never exceeds 999999999 and
    // fits a 32-bit long; further digits are read but ignored.
    for (; i < n && answer[i] >= '0' && answer[i] <= '9'; ++i)
    {
        // An absurd number of digits cannot overflow into a wrong sign.
        if (value < 100000000)
            value = value * 10 + (answer[i].GetValue() - '0');
    }
    result.position = negative ? -value : value;
    const size_t semicolon = answer.find(';');
    if (semicolon != wxString::npos)
        result.message = answer.substr(semicolon + 1);
    return result;
}

// Walks both counts together, sent in characters and bytes in UTF-8. For "é\r\nab" and position 2,
// é takes 2 bytes and the line end 2 more, so the result is 4, the "a".
long FormPositionToEditor(const wxString& editorText, long formPosition)
{
    long sent = 0;
    long bytes = 0;
    for (wxString::const_iterator it = editorText.begin(); it != editorText.end(); ++it)
    {
        const wxUniChar c = *it;
        // A CR LF pair was sent as its LF: the pair is that one character, and the editor's
        // position of it is the CR's (a caret between the two would split the line end).
        if (c == '\r')
        {
            wxString::const_iterator next = it + 1;
            if (next != editorText.end() && *next == '\n')
            {
                if (sent == formPosition)
                    return bytes;
                ++sent;
                ++it;
                bytes += 2;
                continue;
            }
        }
        if (sent == formPosition)
            return bytes;
        ++sent;
        const wxUniChar::value_type code = c.GetValue();
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    return bytes;
}

} // namespace yrk
