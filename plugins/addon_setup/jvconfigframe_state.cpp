// The configuration frame as the plug-ins' test door sees it: the pages, the status line, the
// notice, and the menu controls of the page shown with their place on the screen and colour,
// so that a test can click into one and type as the user does.
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controller/menus/gui/pages/wxvxmdialog.h"
#include "plugins/addon_setup/jvconfigframe.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

namespace
{

// Built controls carry 20000 + their element's ID.
constexpr int kFirstControlId = 20000;
constexpr int kLastControlId = 32766;
constexpr size_t kMaxControls = 200;

void DescribeControls(wxWindow* window, wxString& out, size_t& count)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (count >= kMaxControls)
            return;
        const int id = child->GetId();
        if (id >= kFirstControlId && id <= kLastControlId)
        {
            const wxRect r = child->GetScreenRect();
            const wxColour c = child->GetBackgroundColour();
            out += wxString::Format(" ctl%d=%d,%d,%d,%d,%02x%02x%02x,%d", id - kFirstControlId, r.x,
                                    r.y, r.width, r.height, c.Red(), c.Green(), c.Blue(),
                                    child->IsEnabled() ? 1 : 0);
            if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                out += ",\"" + text->GetValue() + "\"";
            ++count;
        }
        DescribeControls(child, out, count);
    }
}

} // namespace

wxWindow* JVConfigFrame::GetTestWindow()
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus ? focus : this;
}

wxString JVConfigFrame::GetTestState()
{
    wxNotebook* notebook = m_book.GetNotebook();
    wxString tabs;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i)
        tabs += (i ? "|" : "") + notebook->GetPageText(i);
    wxString state = wxString::Format(
        "exclusive=%d tabs=%u selected=%d built=%d polling=%d notice=%d starts=%d rebuilds=%d",
        GetApp().IsExclusive() ? 1 : 0, unsigned(notebook->GetPageCount()),
        notebook->GetSelection(), m_book.ArePagesBuilt() ? 1 : 0,
        m_book.GetTimer().IsRunning() ? 1 : 0, m_notice ? 1 : 0, m_starts, m_rebuilds);
    state += " title=\"" + GetTitle() + "\" tabnames=\"" + tabs + "\" status=\"" +
             m_status->GetLabel() + "\"";
    const int selected = notebook->GetSelection();
    if (selected >= 0)
    {
        size_t count = 0;
        DescribeControls(notebook->GetPage(size_t(selected)), state, count);
    }
    return state;
}

} // namespace yrk
