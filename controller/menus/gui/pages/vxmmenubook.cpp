/*
 * Keeps a notebook of menu pages in step with the instrument. A timer tick polls, and a reported
 * change, or an action that arrives with a non-empty command, deletes and remakes the first two
 * pages. The flags m_unanswered and m_ended carry what one exchange found to the pages made after
 * it, which then get no asker. CreateNotebook has to run before AddPages, which uses the notebook
 * unchecked.
 */
#include "controller/menus/gui/pages/vxmmenubook.h"

#include "controller/menus/core/vxmmenuio.h"
#include "controller/menus/gui/controls/vxmtextctrl.h"
#include "controller/menus/gui/controls/wxactionevent.h"
#include "controller/menus/gui/pages/wxvxmdialog.h"

#include <wx/sizer.h>
#include <wx/utils.h>

namespace yrk
{

// A given asker wins over io. With neither, m_asker stays null, so TestSupport and Poll return
// false.
VXMMenuBook::VXMMenuBook(wxWindow& host, wxIOBase* io, long timeoutMs, VXMMenuAsker* asker)
    : m_host(host), m_asker(asker), m_timer(&host, kTimerId)
{
    if (!m_asker && io)
    {
        m_ownAsker = std::make_unique<VXMTransportMenuAsker>(*io, timeoutMs);
        m_asker = m_ownAsker.get();
    }
}

VXMMenuBook::~VXMMenuBook()
{
    m_timer.Stop();
}

bool VXMMenuBook::TestSupport()
{
    return m_asker && TestMenuSupport(*m_asker, &m_ended);
}

wxNotebook* VXMMenuBook::CreateNotebook()
{
    m_notebook =
        new wxNotebook(&m_host, wxID_ANY, wxDefaultPosition, wxSize(600, 300), 0, "notebook");
    return m_notebook;
}

// The page queries and builds inside its constructor, so its flags can be read straight away. A
// page made without an asker counts as not built and clears m_pagesBuilt, after which OnTimer no
// longer polls.
wxVXMDialog* VXMMenuBook::MakePage(int index)
{
    auto* page = new wxVXMDialog(m_notebook, wxID_ANY, kVXMMenuPages[index].query,
                                 m_unanswered || m_ended ? nullptr : m_asker);
    if (!page->IsBuilt())
        m_pagesBuilt = false;
    if (page->IsUnanswered())
        m_unanswered = true;
    if (page->HasLinkEnded())
        m_ended = true;
    return page;
}

void VXMMenuBook::AddPages()
{
    m_unanswered = false;
    for (int i = 0; i < kVXMMenuPageCount; ++i)
        m_notebook->AddPage(MakePage(i), kVXMMenuPages[i].tab, false);
}

void VXMMenuBook::StartPolling()
{
    m_timer.Start(vxmmenu::kPollIntervalMs);
}

wxVXMDialog* VXMMenuBook::GetPage(size_t index) const
{
    if (!m_notebook || index >= m_notebook->GetPageCount())
        return nullptr;
    return dynamic_cast<wxVXMDialog*>(m_notebook->GetPage(index));
}

bool VXMMenuBook::Poll()
{
    if (!m_asker || m_ended)
        return false;
    const VXMPollResult result = PollMenu(*m_asker);
    // An instrument that has gone silent would hold the window for most of every poll's
    // interval: polling ends (commands are still sent).
    if (!result.answered)
    {
        m_timer.Stop();
        return false;
    }
    if (result.refused)
        if (wxWindow* control = m_lastControl.get())
        {
            VxmShowColour(*control, vxmcolours::Refused());
            if (onRefused)
                onRefused();
            m_host.Refresh();
        }
    return result.changed;
}

void VXMMenuBook::RebuildPages()
{
    ReplaceFirstPages(2);
}

void VXMMenuBook::ReplaceAllPages()
{
    if (!m_notebook || m_notebook->GetPageCount() < size_t(kVXMMenuPageCount))
        return;
    m_pagesBuilt = true;
    ReplaceFirstPages(kVXMMenuPageCount);
}

void VXMMenuBook::ReplaceFirstPages(int count)
{
    if (!m_notebook || m_notebook->GetPageCount() < size_t(count))
        return;
    if (beforeRebuild)
        beforeRebuild();
    const bool polling = m_timer.IsRunning();
    const int interval = m_timer.GetInterval();
    // No tick may start an exchange while pages are being deleted and remade.
    m_timer.Stop();
    m_lastControl = nullptr;
    m_unanswered = false;
    {
        wxBusyCursor busy;
        m_host.Freeze();
        m_rebuilding = true;
        const int selected = m_notebook->GetSelection();
        wxVXMDialog* current = selected >= 0 ? GetPage(size_t(selected)) : nullptr;
        // Read before the loop, because DeletePage destroys the page that holds the saved inner
        // tab.
        const int inner = current ? current->GetSavedSelection() : -1;
        for (int i = 0; i < count; ++i)
        {
            // Deleting and inserting at the same index keeps the tab order: with a count of 2,
            // pages 2 and 3 stay where they are.
            m_notebook->DeletePage(size_t(i));
            m_notebook->InsertPage(size_t(i), MakePage(i), kVXMMenuPages[i].tab, false);
        }
        if (selected >= 0)
        {
            // Deleting the selected page moves the selection, so it is set again by its index.
            m_notebook->SetSelection(size_t(selected));
            if (wxVXMDialog* page = GetPage(size_t(selected)))
                page->RestoreNotebookSelection(inner);
        }
        if (wxSizer* sizer = m_host.GetSizer())
            sizer->Fit(&m_host);
        m_host.Thaw();
        m_rebuilding = false;
    }
    // Polling that had already ended, for instance after an unanswered poll, is not revived by a
    // rebuild.
    if (polling)
        m_timer.Start(interval);
    if (afterRebuild)
        afterRebuild();
}

void VXMMenuBook::OnAction(wxActionEvent& event)
{
    // Remembered even when no rebuild follows, so that a later poll can mark this control as
    // refused. A rebuild clears it again.
    m_lastControl = event.GetSourceWindow();
    if (!event.GetCommand().empty())
        RebuildPages();
}

void VXMMenuBook::OnTimer()
{
    // Poll stands last so that nothing is asked during a rebuild or while a page is missing its
    // controls.
    if (!m_rebuilding && m_pagesBuilt && Poll())
        RebuildPages();
}

} // namespace yrk
