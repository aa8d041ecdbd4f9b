/*
 * Collects a comment and a target file before a recording starts, next to a list of the requested
 * values. Pressing Ok runs Confirm, which asks the file selector for a path and accepts only when
 * one comes back. The comment is held to MaxCommentLength twice: text events schedule a trim of
 * the field, and GetComment cuts what it returns. m_trimPending keeps a burst of text events from
 * queueing several trims.
 */
#include "controller/recording/gui/jvrecdlg.h"

#include "src/gui/jvfiledialogs.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace yrk
{

namespace
{
wxString SelectRecordFile(wxWindow* parent)
{
    const JVRecDlg::FileRequest request = JVRecDlg::GetFileRequest();
    return JVChooseFile(parent, request.message, wxString(), wxString(), request.wildcard,
                        request.style, request.extension);
}
} // namespace

JVRecDlg::FileRequest JVRecDlg::GetFileRequest()
{
    return {_("Please select a filename for the record file"),
            _("VXM recording") + " (*.jvr)|*.jvr", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, ".jvr"};
}

JVRecDlg::JVRecDlg(wxWindow* owner, const std::vector<JVRq>& requests)
    : wxDialog(owner, wxID_ANY, _("Start recording mode"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, "dialog"),
      m_selector(SelectRecordFile)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, _("Start recording mode"));
    heading->SetFont(wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    top->Add(heading, 0, wxALL, 5);

    auto* list = new wxListCtrl(this, 1001, wxDefaultPosition, wxSize(160, 120), wxLC_REPORT,
                                wxDefaultValidator, "listCtrl");
    list->InsertColumn(0, _("Value name"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
    list->InsertColumn(1, _("Number of values"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
    long row = 0;
    for (const JVRq& request : requests)
    {
        list->InsertItem(row, request.GetDisplayName());
        list->SetItem(row, 1, wxString::Format("%u", unsigned(request.GetValueCount())));
        ++row;
    }
    top->Add(list, 0, wxEXPAND | wxALL, 5);

    top->Add(new wxStaticText(this, wxID_ANY, _("Comment")), 0, wxLEFT | wxRIGHT, 5);
    // GTK's multi-line field has no length limit of its own: the text event trims instead.
    m_comment = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, 150),
                               wxTE_MULTILINE, wxDefaultValidator, "text");
    top->Add(m_comment, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("Ok")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);

    // OnOk does not skip the event, so wxDialog's own handling of Ok cannot close the window
    // without a file.
    Bind(wxEVT_BUTTON, &JVRecDlg::OnOk, this, wxID_OK);
    m_comment->Bind(wxEVT_TEXT, &JVRecDlg::OnCommentText, this);
}

wxString JVRecDlg::GetComment() const
{
    // Also when the dialog ends before a pending trim.
    return m_comment->GetValue().Left(MaxCommentLength);
}

void JVRecDlg::Confirm()
{
    // A cancelled selector also empties a path from an earlier call; an unset selector counts as
    // cancelled.
    m_fileName = m_selector ? m_selector(this) : wxString();
    if (m_fileName.empty())
    {
        return;
    }
    if (IsModal())
    {
        EndModal(wxID_OK);
    }
    else
    {
        // EndModal is valid only while a modal loop runs; otherwise the result is just recorded
        // and the window is not hidden here.
        SetReturnCode(wxID_OK);
    }
}

void JVRecDlg::OnOk(wxCommandEvent&)
{
    Confirm();
}

void JVRecDlg::OnCommentText(wxCommandEvent& event)
{
    event.Skip();
    if (m_comment->GetValue().length() > MaxCommentLength && !m_trimPending)
    {
        // GTK sends this event while it still inserts: changing its buffer now would pull the
        // text from under it. The trim follows at once, outside the insertion.
        m_trimPending = true;
        CallAfter(&JVRecDlg::TrimComment);
    }
}

void JVRecDlg::TrimComment()
{
    // Cleared before the early return, so that a later text event can queue a trim again.
    m_trimPending = false;
    const wxString text = m_comment->GetValue();
    if (text.length() <= MaxCommentLength)
    {
        return;
    }
    // What was typed past the limit goes; the caret stays where the typing was.
    const long length = static_cast<long>(text.length());
    // Five characters pasted at 498 into a full field give length 1005, excess 5 and a caret at
    // 503: characters 498 to 502 go and the caret returns to 498. With fewer characters before the
    // caret than the excess, the cut starts at 0 and reaches past the caret, so the maximum length
    // still results.
    const long excess = length - static_cast<long>(MaxCommentLength);
    const long at = std::min(m_comment->GetInsertionPoint(), length);
    const long from = std::max(0L, at - excess);
    // ChangeValue sends no text event, unlike SetValue, so the trim does not set off OnCommentText
    // again.
    m_comment->ChangeValue(text.Left(from) + text.Mid(from + excess));
    m_comment->SetInsertionPoint(from);
}

} // namespace yrk
