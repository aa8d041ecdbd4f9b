// The controller's dialog for the instrument's own setting menus: the four menu pages in a
// notebook, kept current by VXMMenuBook, or a notice when the instrument has no menu
// descriptions. Works on any transport: the controller hands it its instrument connection's,
// and the asker of its instrument session through which every exchange goes.
#pragma once

#include "controller/menus/gui/pages/vxmmenubook.h"

#include <wx/dialog.h>

namespace yrk
{

class wxRemoteVxmDialog : public wxDialog
{
public:
    wxRemoteVxmDialog(wxWindow* parent, wxWindowID id, const wxString& title, wxIOBase* io,
                      long timeoutMs, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize,
                      long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
                      const wxString& name = "remoteVxmDialog", VXMMenuAsker* asker = nullptr);
    ~wxRemoteVxmDialog() override;

    bool TestSupport() { return m_book.TestSupport(); }
    bool Poll() { return m_book.Poll(); }
    void RebuildPages() { m_book.RebuildPages(); }
    void OnAction(wxActionEvent& event);
    void OnTimer(wxTimerEvent& event);

    // nullptr when the instrument lacks menu descriptions.
    wxNotebook* GetNotebook() const { return m_book.GetNotebook(); }
    // The support test found that nothing is asked over the link any more (its instrument
    // silent, the program ending): the dialog would only say what it does not know, and its
    // caller does not show it.
    bool HasLinkEnded() const { return m_book.HasLinkEnded(); }
    VXMMenuBook& GetBook() { return m_book; }

private:
    VXMMenuBook m_book;
};

} // namespace yrk
