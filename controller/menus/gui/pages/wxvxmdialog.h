// One menu page (a panel, despite the name): asks the instrument for one description, builds
// its controls in a content panel, writes the commands the content panel hands it and passes
// each on to the window that holds the notebook, which decides about rebuilding. It also keeps
// the inner notebook's page across a rebuild.
#pragma once

#include "controller/menus/core/vxmmenuio.h"
#include "platform/io/iobase.h"

#include <wx/bookctrl.h>
#include <wx/panel.h>

#include <memory>
#include <string>

namespace yrk
{

class wxActionEvent;
class wxVXMDPanel;

class wxVXMDialog : public wxPanel
{
public:
    // Queries and builds at once; io is not owned.
    wxVXMDialog(wxWindow* parent, wxWindowID id, const std::string& query, wxIOBase* io,
                long timeoutMs);
    // The same through an asker (not owned; nullptr: nothing is asked).
    wxVXMDialog(wxWindow* parent, wxWindowID id, const std::string& query, VXMMenuAsker* asker);

    virtual void Init();

    // Whether the line end of the answer came; answer holds what was read either way.
    bool QueryDescription(const std::string& query, std::string& answer);
    bool BuildPage(const std::string& description);
    bool IsBuilt() const { return m_built; }
    // Nothing at all of the description came within the time-out.
    bool IsUnanswered() const { return m_unanswered; }
    // The asker asks nothing more (see VXMLineRead::Ended).
    bool HasLinkEnded() const { return m_ended; }
    wxVXMDPanel* GetContent() const { return m_content; }

    void OnAction(wxActionEvent& event);
    void SaveNotebookSelection(wxBookCtrlEvent& event);
    bool RestoreNotebookSelection(int page);
    int GetSavedSelection() const { return m_savedSelection; }

private:
    wxWindow* FindInnerNotebook() const;
    void Start(const std::string& query);

    std::unique_ptr<VXMMenuAsker> m_ownAsker;
    VXMMenuAsker* m_asker = nullptr;
    bool m_ended = false;
    bool m_built = false;
    wxVXMDPanel* m_content = nullptr;
    int m_savedSelection = -1;
    bool m_tooLong = false;
    bool m_unanswered = false;
};

} // namespace yrk
