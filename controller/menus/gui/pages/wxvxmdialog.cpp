/*
 * Turns one query into a page of controls and relays that page's commands to the instrument.
 * Construction runs the whole path: Start asks, strips the double quotes from the answer and hands
 * it to BuildPage, so the owner can read the result flags as soon as the constructor returns.
 * Later, actions from the content panel reach OnAction, which sends the command line and queues a
 * copy to the window holding the notebook.
 */
#include "controller/menus/gui/pages/wxvxmdialog.h"

#include "controller/menus/core/vxmdcommand.h"
#include "controller/menus/core/vxmmenuio.h"
#include "controller/menus/gui/controls/wxactionevent.h"
#include "controller/menus/gui/pages/wxvxmdpanel.h"

#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

namespace yrk
{

wxVXMDialog::wxVXMDialog(wxWindow* parent, wxWindowID id, const std::string& query, wxIOBase* io,
                         long timeoutMs)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    if (io)
    {
        m_ownAsker = std::make_unique<VXMTransportMenuAsker>(*io, timeoutMs);
        m_asker = m_ownAsker.get();
    }
    Start(query);
}

wxVXMDialog::wxVXMDialog(wxWindow* parent, wxWindowID id, const std::string& query,
                         VXMMenuAsker* asker)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_asker(asker)
{
    Start(query);
}

void wxVXMDialog::Start(const std::string& query)
{
    m_built = false;
    m_content = nullptr;
    m_savedSelection = -1;
    Bind(wxEVT_VXM_ACTION, &wxVXMDialog::OnAction, this);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &wxVXMDialog::SaveNotebookSelection, this);
    if (!m_asker)
        return;
    std::string answer;
    // Only an empty answer counts as unanswered. If part of a description arrived without its line
    // end, the page still goes on to BuildPage with that part.
    m_unanswered = !QueryDescription(query, answer) && answer.empty();
    if (m_tooLong)
    {
        wxLogError("The menu description is larger than %u bytes",
                   unsigned(vxmmenu::kMaxDescriptionBytes));
        return;
    }
    const std::string description = RemoveDoubleQuotes(answer);
    Refresh();
    m_built = BuildPage(description);
}

void wxVXMDialog::Init()
{
    m_built = false;
    m_content = nullptr;
    m_savedSelection = -1;
}

bool wxVXMDialog::QueryDescription(const std::string& query, std::string& answer)
{
    answer.clear();
    if (!m_asker || m_ended)
        return false;
    const VXMLineRead read = m_asker->Ask(VXMMenuQuestion::Page, query, answer,
                                          [this]
                                          {
                                              // Refresh only marks the panel for repainting;
                                              // Update paints it at once, while Ask is still
                                              // waiting.
                                              Refresh();
                                              Update();
                                          });
    m_tooLong = read == VXMLineRead::TooLong;
    // Once set this stays set, because the check at the top returns before any further question.
    m_ended = read == VXMLineRead::Ended;
    return read == VXMLineRead::Found;
}

bool wxVXMDialog::BuildPage(const std::string& description)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_content = new wxVXMDPanel(this);
    if (!m_content->Build(description))
    {
        // No window owns the sizer yet, so it is freed here. The content panel remains a child of
        // this page and goes with it.
        delete sizer;
        return false;
    }
    sizer->Add(m_content, 1, wxEXPAND | wxALL, 5);
    sizer->SetSizeHints(this);
    SetSizer(sizer);
    // Sized at once, so the toolkit never lays out an inner notebook at no size at all.
    SetSize(GetBestSize());
    Layout();
    m_content->Layout();
    return true;
}

void wxVXMDialog::OnAction(wxActionEvent& event)
{
    const VXMDCommandLine command = MakeCommandLine(event.GetCommand());
    if (m_asker && !m_ended)
        m_asker->Send(command.line);
    // An emptied command tells VXMMenuBook::OnAction to remember the control but not to rebuild.
    // The line itself was already made and sent above.
    if (!command.rebuild)
        event.SetCommand(std::string());
    // The notebook's parent: the remote menu dialog or the configuration plug-in's frame.
    wxWindow* notebook = GetParent();
    // This event type does not climb to parent windows by itself, so it is queued directly to the
    // holder. The queue takes ownership, hence the clone.
    if (wxWindow* holder = notebook ? notebook->GetParent() : nullptr)
        wxQueueEvent(holder, event.Clone());
}

// Searches only this page's own windows, by name first and then by label. The result may be null
// or another kind of window, so callers cast it.
wxWindow* wxVXMDialog::FindInnerNotebook() const
{
    auto* self = const_cast<wxVXMDialog*>(this);
    wxWindow* found = wxWindow::FindWindowByName("VXMDHNotebook", self);
    if (!found)
        found = wxWindow::FindWindowByLabel("VXMDHNotebook", self);
    return found;
}

// The event is not skipped, so an inner tab change stops here instead of climbing on to the outer
// notebook and its holder.
void wxVXMDialog::SaveNotebookSelection(wxBookCtrlEvent& event)
{
    if (auto* notebook = wxDynamicCast(FindInnerNotebook(), wxBookCtrlBase))
        m_savedSelection = notebook->GetSelection();
}

bool wxVXMDialog::RestoreNotebookSelection(int page)
{
    auto* notebook = wxDynamicCast(FindInnerNotebook(), wxBookCtrlBase);
    if (!notebook)
        return false;
    // A saved value of -1 becomes the largest unsigned number and fails this test, as does 3 with
    // three pages. The selection then stays, yet the result is true because the notebook exists.
    if (unsigned(page) < notebook->GetPageCount())
        notebook->SetSelection(size_t(page));
    return true;
}

} // namespace yrk
