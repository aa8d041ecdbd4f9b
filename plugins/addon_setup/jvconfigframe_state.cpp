// The configuration frame as the plug-ins' test door sees it: the pages, the status line, the
// notice, and the menu controls of the page shown with their place on the screen and colour,
// so that a test can click into one and type as the user does; and its line
//   page <index>   the notebook's page of that index (from 0), as a click on its tab
// Controls carry "ctl<ID>=" by their element's ID; entries of elements without an ID, "noid<n>="
// in the order of the page (n from 0).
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

void DescribeControls(wxWindow* window, wxString& out, size_t& count, int& noId)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (count >= kMaxControls)
            return;
        const int id = child->GetId();
        auto* text = dynamic_cast<wxTextCtrl*>(child);
        // An element with ID 0 has an automatic window id; only its entries matter (Enter).
        const bool withId = id >= kFirstControlId && id <= kLastControlId;
        if (withId || text)
        {
            const wxRect r = child->GetScreenRect();
            const wxColour c = child->GetBackgroundColour();
            out += withId ? wxString::Format(" ctl%d=", id - kFirstControlId)
                          : wxString::Format(" noid%d=", noId++);
            out += wxString::Format("%d,%d,%d,%d,%02x%02x%02x,%d", r.x, r.y, r.width, r.height,
                                    c.Red(), c.Green(), c.Blue(), child->IsEnabled() ? 1 : 0);
            if (text)
                out += ",\"" + text->GetValue() + "\"";
            ++count;
        }
        DescribeControls(child, out, count, noId);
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
        int noId = 0;
        DescribeControls(notebook->GetPage(size_t(selected)), state, count, noId);
    }
    return state;
}

bool JVConfigFrame::RunTestLine(const wxArrayString& words)
{
    wxNotebook* notebook = m_book.GetNotebook();
    unsigned long page = 0;
    if (words.size() == 2 && words[0] == "page" && notebook && words[1].ToULong(&page) &&
        page < notebook->GetPageCount())
    {
        notebook->SetSelection(page);
        return true;
    }
    return false;
}

} // namespace yrk
