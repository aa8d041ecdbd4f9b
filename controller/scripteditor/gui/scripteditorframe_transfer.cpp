// The editor window's connection: sending and receiving the script, the state pane.
#include "controller/scripteditor/gui/scripteditorframe.h"

#include "controller/scripteditor/core/scripttext.h"
#include "controller/scripteditor/gui/mystyledtextctrl.h"

#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>

namespace yrk
{

namespace
{
constexpr int kStateOk = 1;
constexpr int kStateError = 10;
} // namespace

void ScriptEditorFrame::Connect(const DeviceData& data, std::unique_ptr<wxIOBase> transport)
{
    m_device.SetDeviceData(data);
    if (transport)
    {
        m_lent = true;
        m_device.AttachIO(std::move(transport));
    }
    else if (data.GetInterfaceType() != INTERFACE_NONE)
        m_device.Connect();
    m_device.SetLanguage(VXMDevice::kLanguageShort);
    m_device.Write("FRMT 0");
    ShowConnectionState(m_device.IsConnected());
}

void ScriptEditorFrame::EndConnection()
{
    if (m_lent)
    {
        if (!m_returned)
            m_returned = m_device.ReleaseIO();
    }
    else
        m_device.Close();
}

std::unique_ptr<wxIOBase> ScriptEditorFrame::ReleaseTransport()
{
    EndConnection();
    return std::move(m_returned);
}

void ScriptEditorFrame::ShowConnectionState(bool connected)
{
    SetStatusText(m_device.GetDeviceData().ToString() +
                  (connected ? _(" connected") : _(" disconnected")));
    m_toolBar->EnableTool(ID_RECEIVE, connected);
    m_toolBar->EnableTool(ID_SEND, connected);
}

void ScriptEditorFrame::AppendState(const wxString& text)
{
    m_statePane->SetReadOnly(false);
    m_statePane->AppendText(text);
    m_statePane->ScrollToLine(m_statePane->GetLineCount() - 1);
    m_statePane->SetReadOnly(true);
}

void ScriptEditorFrame::SelectCharacter(int position)
{
    // The one character selected, the caret on it and in view.
    m_editor->SetAnchor(m_editor->PositionAfter(position));
    m_editor->SetCurrentPos(position);
    m_editor->EnsureCaretVisible();
    m_editor->SetFocus();
}

void ScriptEditorFrame::SendScript()
{
    if (!m_device.IsConnected())
    {
        AppendState(_("!\"No connection!\"\n"));
        return;
    }
    // A double quote would end the form's text, and the instrument would run the rest of the
    // script as commands: such a script is not sent.
    const wxString text = m_editor->GetText();
    const size_t quote = text.find('"');
    if (quote != wxString::npos)
    {
        const long at =
            FormPositionToEditor(text, long(ScriptTextToForm(text.substr(0, quote)).length()));
        SelectCharacter(int(at));
        AppendState(_("!The script holds a double quote, which the VXM cannot take: it was not "
                      "sent.\n"));
        return;
    }
    // The instrument takes the script's last line only when it ends; the line end added is the
    // document's own, so that a saved script keeps one kind of line end.
    // (A lone CR would not end the instrument's line: the typed line end is LF or CR LF.)
    const wxString lineEnd = ScriptLineEndToAdd(
        text, m_editor->GetEOLMode() == wxSTC_EOL_LF ? wxString("\n") : wxString("\r\n"));
    if (!lineEnd.empty())
    {
        m_editor->DocumentEnd();
        m_editor->AddText(lineEnd);
    }
    const wxString form = ScriptTextToForm(m_editor->GetText());
    m_device.FlushInput();
    wxString answer;
    // A query that got no answer holds the error queue's text, which would read as a position:
    // a failed query is a failed transfer.
    if (m_device.Query("FORM \"" + form + "\"\n*TST? 5;*TST? 4", answer) != 0)
    {
        AppendState(_("!transfer error or invalid connection\n"));
        return;
    }
    const ScriptTransferAnswer result = ParseScriptTransferAnswer(answer);
    if (result.Accepted())
    {
        AppendState(_("script transfer successful\n"));
        return;
    }
    const long at = FormPositionToEditor(m_editor->GetText(), result.position);
    SelectCharacter(int(at));
    AppendState("!" + result.message + "\n");
}

void ScriptEditorFrame::ReceiveScript()
{
    if (!m_device.IsConnected())
    {
        AppendState(_("!\"No connection!\"\n"));
        return;
    }
    if (!ConfirmDiscard())
        return;
    if (m_device.Write("FORM?\n") > 0)
    {
        wxString answer;
        if (m_device.ReadLine(answer) <= 0 || answer.empty())
            AppendState(_("!transfer error or invalid connection\n"));
        else
        {
            m_editor->SetText(ScriptFormToText(answer));
            m_editor->EmptyUndoBuffer();
            m_editor->SetSavePoint();
            m_fileName.clear();
            UpdateTitle();
        }
    }
    Refresh();
}

void ScriptEditorFrame::StyleStatePane(int position)
{
    const wxCharBuffer bytes = m_statePane->GetTextRangeRaw(0, position);
    const char* p = bytes.data();
    m_statePane->StartStyling(0);
    while (p && *p)
    {
        if (*p == '!')
        {
            const char* start = p;
            while (*p && *p != '\n')
                ++p;
            m_statePane->SetStyling(int(p - start), kStateError);
        }
        else
        {
            ++p;
            m_statePane->SetStyling(1, kStateOk);
        }
    }
}

} // namespace yrk
