// The four menu pages in a notebook and what keeps them current: the poll every 200 ms for menu
// changes and refused values, the rebuild of the first two pages (keeping the selected page and
// its inner tab), and the red mark on the control whose value was refused. The remote menu
// dialog and the configuration plug-in's frame each hold one and differ only in their hooks.
#pragma once

#include "controller/menus/core/vxmmenuio.h"
#include "platform/io/iobase.h"

#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

namespace yrk
{

class wxActionEvent;
class wxVXMDialog;

class VXMMenuBook
{
public:
    // The poll timer's window identifier.
    static constexpr int kTimerId = 20000;

    // host holds the notebook, owns the timer's events and receives the pages' actions. The
    // exchanges go through asker (not owned) when one is given, else over io with the menus'
    // own waits (a page's and a command's timeoutMs).
    VXMMenuBook(wxWindow& host, wxIOBase* io, long timeoutMs, VXMMenuAsker* asker = nullptr);
    ~VXMMenuBook();
    VXMMenuBook(const VXMMenuBook&) = delete;
    VXMMenuBook& operator=(const VXMMenuBook&) = delete;

    bool TestSupport();
    // An exchange found that nothing more is asked over the link (its instrument silent, the
    // program ending): its owner tells the user, the pages say nothing of it.
    bool HasLinkEnded() const { return m_ended; }
    // The notebook (600 by 300, name "notebook") in host, without pages.
    wxNotebook* CreateNotebook();
    // The four pages, in order, into the notebook; a page that fails to build clears the
    // pages-built flag. Once a page's description went unanswered, the pages after it are made
    // without asking (an instrument gone silent would cost each its whole time-out).
    void AddPages();
    void StartPolling();

    // True when the menu changed; marks the last control red when the instrument refused. A
    // poll that got no answer at all ends the polling.
    bool Poll();
    // Pages 0 and 1, as after a menu change.
    void RebuildPages();
    // All four pages, as at a fresh start on the instrument: the pages-built flag then tells
    // of the new pages only.
    void ReplaceAllPages();
    void OnAction(wxActionEvent& event);
    void OnTimer();

    wxNotebook* GetNotebook() const { return m_notebook; }
    wxTimer& GetTimer() { return m_timer; }
    bool IsRebuilding() const { return m_rebuilding; }
    bool ArePagesBuilt() const { return m_pagesBuilt; }
    wxWindow* GetLastControl() const { return m_lastControl.get(); }
    wxVXMDialog* GetPage(size_t index) const;

    // Hooks of the holder: after a refusal was marked; around a rebuild.
    std::function<void()> onRefused;
    std::function<void()> beforeRebuild;
    std::function<void()> afterRebuild;

private:
    wxVXMDialog* MakePage(int index);
    void ReplaceFirstPages(int count);

    wxWindow& m_host;
    std::unique_ptr<VXMMenuAsker> m_ownAsker;
    VXMMenuAsker* m_asker;
    bool m_ended = false;
    wxNotebook* m_notebook = nullptr;
    wxTimer m_timer;
    bool m_rebuilding = false;
    bool m_pagesBuilt = true;
    // A page of the pages being made got no answer at all: the rest are not asked.
    bool m_unanswered = false;
    // Weak: a control of a page that was rebuilt meanwhile is gone.
    wxWeakRef<wxWindow> m_lastControl;
};

} // namespace yrk
