/*
 * Shows either the menu pages or a notice in their place, chosen by a support test made during
 * construction. The dialog itself only arranges windows and forwards action and timer events to
 * m_book, which runs the exchanges. Since the pages are also queried while they are made, the
 * constructor can last as long as the instrument takes to answer.
 */
#include "controller/menus/gui/pages/wxremotevxmdialog.h"

#include "controller/menus/gui/controls/wxactionevent.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace yrk
{

wxRemoteVxmDialog::wxRemoteVxmDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     wxIOBase* io, long timeoutMs, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name,
                                     VXMMenuAsker* asker)
    : wxDialog(parent, id, title, pos, size, style, name), m_book(*this, io, timeoutMs, asker)
{
    Bind(wxEVT_VXM_ACTION, &wxRemoteVxmDialog::OnAction, this);
    // The book's timer has this dialog as its owner, so its ticks arrive here under kTimerId.
    Bind(wxEVT_TIMER, &wxRemoteVxmDialog::OnTimer, this, VXMMenuBook::kTimerId);
    // The dialog lives for one showing: once it is hidden it asks the instrument nothing more,
    // since its caller takes the connection back.
    Bind(wxEVT_SHOW,
         [this](wxShowEvent& event)
         {
             if (!event.IsShown())
                 m_book.GetTimer().Stop();
             event.Skip();
         });

    auto* top = new wxBoxSizer(wxVERTICAL);
    if (TestSupport())
    {
        wxNotebook* notebook = m_book.CreateNotebook();
        m_book.AddPages();
        // wxFIXED_MINSIZE holds the notebook at the size it was created with, instead of the best
        // size of its pages.
        top->Add(notebook, 0, wxFIXED_MINSIZE, 0);
        // Started only on this branch: without support there is no notebook to refresh.
        m_book.StartPolling();
    }
    else
    {
        auto* notice = new wxBoxSizer(wxHORIZONTAL);
        notice->Add(new wxStaticBitmap(this, wxID_ANY,
                                       wxArtProvider::GetBitmap(wxART_WARNING, wxART_OTHER),
                                       wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
                    0, wxALL, 10);
        notice->Add(
            new wxStaticText(this, wxID_ANY,
                             _("The connected device doesn't support remote\ncontrol via menu "
                               "settings!"),
                             wxDefaultPosition, wxDefaultSize, 0, "staticText"),
            1, wxEXPAND | wxALL, 10);
        top->Add(notice, 1, wxEXPAND | wxALL, 1);
    }
    // With wxID_CANCEL the standard dialog handling closes the window, so the button needs no
    // handler here.
    auto* close = new wxButton(this, wxID_CANCEL, _("Close"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
    top->Add(close, 0, 0, 0);
    close->SetDefault();
    SetAutoLayout(true);
    SetSizer(top);
    top->Fit(this);
}

wxRemoteVxmDialog::~wxRemoteVxmDialog()
{
    m_book.GetTimer().Stop();
}

void wxRemoteVxmDialog::OnAction(wxActionEvent& event)
{
    m_book.OnAction(event);
}

void wxRemoteVxmDialog::OnTimer(wxTimerEvent&)
{
    m_book.OnTimer();
}

} // namespace yrk
