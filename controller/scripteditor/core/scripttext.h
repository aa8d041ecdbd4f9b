// How a script's text changes on its ways between the editor, files and the instrument. The
// editor holds Unicode text with CRLF line ends and tabs; files and the instrument hold
// ISO-8859-1 bytes, one per character, and the instrument takes LF line ends and blanks.
#pragma once

#include <wx/string.h>

#include <string>

namespace yrk
{

// Line ends of a saved script, in the styled text control's numbering.
enum ScriptEolMode
{
    SCRIPT_EOL_DOS = 0,
    SCRIPT_EOL_UNIX = 2
};

// A file's bytes as editor text: up to the first zero byte, every byte one ISO-8859-1
// character (a byte of 128 or more is that character, never a reason to drop the text), CRLF
// turned into LF.
wxString ScriptBytesToText(const std::string& bytes);

// The editor text as a file's bytes. With the Unix setting every CRLF becomes LF; with DOS the
// line ends stay as the text has them, so a file opened with LF line ends (the editor's own
// typed lines end in CRLF) keeps them. The text holds only ISO-8859-1 characters (the editor
// refuses others).
std::string ScriptTextToBytes(const wxString& text, int eolMode);

// What ends the text's last line so that the instrument takes it whole: nothing when it ends in
// LF; an LF after a lone CR (the two one line end); else the document's own line end, the one
// its last line end has (CR LF or LF), and `typed` (the editor's own) for a text of one line.
// A text of CR LF lines given an LF would be saved with mixed line ends.
wxString ScriptLineEndToAdd(const wxString& text, const wxString& typed);

// The script as the instrument takes it: every tab a blank, every CRLF an LF.
wxString ScriptTextToForm(const wxString& text);

// The instrument's answer to "FORM?" as editor text: its double quotes removed, every blank a
// tab.
wxString ScriptFormToText(const wxString& answer);

// The first character beyond ISO-8859-1, or wxString::npos.
size_t FindBeyondLatin1(const wxString& text);

// The answer to "*TST? 5;*TST? 4": the leading integer (blanks, an optional sign and digits;
// 0 without digits) and the text after the first ";".
struct ScriptTransferAnswer
{
    long position = 0;
    wxString message;
    bool Accepted() const { return position < 0; }
};
ScriptTransferAnswer ParseScriptTransferAnswer(const wxString& answer);

// The instrument counts an error's position in the sent form (LF line ends, one character per
// byte); the editor selects by byte positions of its UTF-8 text with CRLF line ends. The
// editor position (in bytes) of the character the instrument means (for a line end sent as
// the LF of a CR LF pair, the pair's CR); past the end: the end.
long FormPositionToEditor(const wxString& editorText, long formPosition);

} // namespace yrk
