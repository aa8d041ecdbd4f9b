// The editor window's colouring, command help, the check of inserted text and the settings.
#include "controller/scripteditor/gui/scripteditorframe.h"

#include "controller/scripteditor/core/editorsettings.h"
#include "controller/scripteditor/core/scripttext.h"
#include "controller/scripteditor/core/scripttoken.h"
#include "controller/scripteditor/gui/mystyledtextctrl.h"
#include "controller/scripteditor/gui/vxmsedpreferencedialog.h"

#include <wx/stc/stc.h>
#include <wx/utils.h>

namespace yrk
{

// Serves both text controls, told apart by the event's id. The state pane is passed no end-styled
// position because it is coloured again from its start.
void ScriptEditorFrame::OnStyleNeeded(wxStyledTextEvent& event)
{
    if (event.GetId() == ID_STATE_PANE)
        StyleStatePane(event.GetPosition());
    else
        StyleScript(m_editor->GetEndStyled(), event.GetPosition());
}

// Colours again from position 0 up to position on each call, so scanning does not begin inside a
// token; endStyled only serves to spot a command just completed. Raw bytes are read because the
// control counts styling lengths in bytes, not characters.
void ScriptEditorFrame::StyleScript(int endStyled, int position)
{
    const wxCharBuffer bytes = m_editor->GetTextRangeRaw(0, position);
    const char* cursor = bytes.data() ? bytes.data() : "";
    m_editor->StartStyling(0);
    int offset = 0, style = 0, length = 0;
    while (NextScriptToken(cursor, style, length))
    {
        m_editor->SetStyling(length, style);
        // With endStyled 4, a command token that ends at offset 5 opens its help at position 4.
        offset += length;
        // The token's last character is the one just typed: a command name is complete.
        if (style == SCRIPT_STYLE_COMMAND && offset == endStyled + 1)
            ShowCommandHelp(endStyled, wxString::FromUTF8(LastWord()));
    }
    if (m_editor->GetModify())
        UpdateTitle();
}

// Adds the names found for the device's identity to the shared ScriptNameList; a closed database
// or a failed read adds nothing and gives false.
bool ScriptEditorFrame::LoadScriptNames()
{
    if (!m_database.IsOpen())
        return false;
    wxArrayString names;
    if (!m_database.ReadScriptNames(m_device.GetIdentity(), names))
        return false;
    for (const wxString& name : names)
        ScriptNameList::Get().Add(name.utf8_string());
    return true;
}

// A closed database is reported in the tip itself, while a failed lookup shows nothing.
void ScriptEditorFrame::ShowCommandHelp(int position, const wxString& name)
{
    if (!EditorSettings::Get().m_showValueTips)
        return;
    if (!m_database.IsOpen())
    {
        m_editor->CallTipShow(position, _("No information!"));
        return;
    }
    wxString abstract, syntax;
    if (!m_database.Lookup(m_device.GetIdentity(), name, abstract, syntax))
        return;
    m_editor->CallTipShow(position, FormatCommandHelp(abstract, syntax));
}

void ScriptEditorFrame::OnModified(wxStyledTextEvent& event)
{
    event.Skip();
    // This notification comes before the text enters the document, and only during it may
    // ChangeInsertion replace what is inserted.
    if (!(event.GetModificationType() & wxSTC_MOD_INSERTCHECK))
        return;
    // The instrument and the files hold ISO-8859-1: a character beyond it (pasted or dropped)
    // would be sent and saved as something else, so the insertion is refused whole.
    const wxString text = event.GetText();
    const size_t at = FindBeyondLatin1(text);
    if (at == wxString::npos)
        return;
    m_editor->ChangeInsertion(0, wxString());
    const wxString shown(text[at]);
    // The control is still in the middle of the insertion here, so the bell and the message wait
    // until this event is done; shown is captured by value because the locals are gone by then.
    CallAfter(
        [this, shown]
        {
            wxBell();
            AppendState(wxString::Format(
                _("!The character '%s' cannot be part of a script: the text was not inserted.\n"),
                shown));
        });
}

void ScriptEditorFrame::OnSavePoint(wxStyledTextEvent& event)
{
    event.Skip();
    UpdateTitle();
}

void ScriptEditorFrame::OnSettings()
{
    EditorSettings& settings = EditorSettings::Get();
    if (!ShowSettingsDialog(this, settings))
        return;
    // Tab width and margins must be pushed into the control; the value tips setting needs no step,
    // as ShowCommandHelp reads it on each call.
    m_editor->SetTabWidth(settings.m_tabWidth);
    ApplyMargins(settings.m_showLineNumbers);
}

} // namespace yrk
