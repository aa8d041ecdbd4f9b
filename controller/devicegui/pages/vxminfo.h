// The device information dialog: the identity and connection of an instrument with its picture,
// as a page in the device view's HTML window class; only an OK button below it.
#pragma once

#include "controller/device/link/devicedata.h"

#include <wx/dialog.h>
#include <wx/panel.h>

namespace yrk
{

class VXMHtmlWindow;

class VXMInfoPanel : public wxPanel
{
public:
    VXMInfoPanel(const DeviceData& device, const wxString& archive, wxWindow* parent,
                 wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = "infopanel");

    // Replaces the page with the information of the identity given at construction.
    void BuildPage();
    VXMHtmlWindow* GetHtmlWindow() const { return m_html; }

private:
    DeviceData m_device;
    wxString m_archive;
    VXMHtmlWindow* m_html;
};

class VXMInfoDialog : public wxDialog
{
public:
    // The main window passes "<application>/dist/vxmlistbox.rsc", the title "VXM Information"
    // and 600 by 500; a size other than the default becomes the dialog's minimum size.
    VXMInfoDialog(const DeviceData& device, const wxString& archive, wxWindow* parent,
                  wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                  const wxString& name = "VXMInfoDialog");

    VXMInfoPanel* GetPanel() const { return m_panel; }

private:
    VXMInfoPanel* m_panel;
};

} // namespace yrk
