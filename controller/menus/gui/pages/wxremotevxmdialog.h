// The controller's dialog for the instrument's own setting menus: the four menu pages in a
// notebook, kept current by VXMMenuBook, or a notice when the instrument has no menu
// descriptions. Works on any transport: the controller hands it its instrument connection's.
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
                      const wxString& name = "remoteVxmDialog");
    ~wxRemoteVxmDialog() override;

    bool TestSupport() { return m_book.TestSupport(); }
    bool Poll() { return m_book.Poll(); }
    void RebuildPages() { m_book.RebuildPages(); }
    void OnAction(wxActionEvent& event);
    void OnTimer(wxTimerEvent& event);

    // nullptr when the instrument lacks menu descriptions.
    wxNotebook* GetNotebook() const { return m_book.GetNotebook(); }
    VXMMenuBook& GetBook() { return m_book; }

private:
    VXMMenuBook m_book;
};

} // namespace yrk
