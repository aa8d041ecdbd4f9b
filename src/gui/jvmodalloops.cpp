#include "src/gui/jvmodalloops.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace yrk
{

namespace
{

// One running modal loop: a dialog's, or one of our own with the way to end it.
struct Loop
{
    wxDialog* dialog = nullptr;
    const void* own = nullptr;
    std::function<void()> end;
    // A second quit signal does not end a loop twice.
    bool ended = false;
};

// Only the GUI thread shows windows: no lock.
std::vector<Loop>& Loops()
{
    static std::vector<Loop> loops;
    return loops;
}

bool g_quitting = false;
bool g_posted = false;

std::vector<std::function<void()>>& Actions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

// GTK's answers of its own dialogs (GtkResponseType, a stable part of its interface).
constexpr int kGtkResponseOk = -5;
constexpr int kGtkResponseCancel = -6;
constexpr int kGtkResponseNo = -9;

int GtkResponse(int answer)
{
    switch (answer)
    {
    case wxID_OK:
        return kGtkResponseOk;
    case wxID_NO:
        return kGtkResponseNo;
    default:
        return kGtkResponseCancel;
    }
}

void EndDialog(wxDialog& dialog)
{
    const int answer = JVModalLoops::QuitAnswer(dialog);
    if (dialog.IsModal())
    {
        dialog.EndModal(answer);
        return;
    }
    // A message box is GTK's own dialog: wx runs GTK's loop for it, which nothing of wx ends,
    // only a response given to the dialog as its button would give it. The toolkit is loaded
    // already (wx runs on it); its function is looked up rather than linked, as no GTK
    // development files are needed for this one call.
    using Respond = void (*)(void* dialog, int response);
    static const auto respond =
        reinterpret_cast<Respond>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    if (respond && dialog.GetHandle())
    {
        respond(dialog.GetHandle(), GtkResponse(answer));
    }
}

void RunActions()
{
    g_posted = false;
    // A loop that opened before the quit and has not returned yet posts again when it does.
    if (!Loops().empty())
    {
        return;
    }
    std::vector<std::function<void()>> actions;
    actions.swap(Actions());
    for (auto& action : actions)
    {
        action();
    }
}

void PostActionsWhenNoneOpen()
{
    // From the event loop, not from inside the return of the last modal loop: the code that
    // showed it runs to its end first.
    if (g_posted || !Loops().empty() || Actions().empty() || !wxTheApp)
    {
        return;
    }
    g_posted = true;
    wxTheApp->CallAfter([] { RunActions(); });
}

void Forget(const wxDialog* dialog, const void* own)
{
    std::vector<Loop>& loops = Loops();
    for (auto it = loops.rbegin(); it != loops.rend(); ++it)
    {
        if ((dialog && it->dialog == dialog) || (own && it->own == own))
        {
            loops.erase(std::next(it).base());
            break;
        }
    }
    PostActionsWhenNoneOpen();
}

class Hook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        if (g_quitting)
        {
            return JVModalLoops::QuitAnswer(*dialog);
        }
        // Some dialogs pass through here twice (their own ShowModal, then the base's): each
        // pass has its Exit.
        Loops().push_back({dialog, nullptr, {}});
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override { Forget(dialog, nullptr); }
};

} // namespace

void JVModalLoops::Install()
{
    static Hook hook;
    static bool registered = false;
    if (!registered)
    {
        hook.Register();
        registered = true;
    }
}

bool JVModalLoops::IsQuitting()
{
    return g_quitting;
}

int JVModalLoops::QuitAnswer(wxDialog& dialog)
{
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog))
    {
        const long style = box->GetMessageDialogStyle();
        if (style & wxCANCEL)
        {
            return wxID_CANCEL;
        }
        return (style & wxYES_NO) ? wxID_NO : wxID_OK;
    }
    return wxID_CANCEL;
}

void JVModalLoops::QuitWhenNoneOpen(std::function<void()> action)
{
    g_quitting = true;
    Actions().push_back(std::move(action));
    // Innermost first. Ending one only asks its loop to return, which it does once this event
    // is handled; a dialog that passed through twice is ended once.
    std::vector<Loop> open;
    for (Loop& loop : Loops())
    {
        if (!loop.ended)
        {
            loop.ended = true;
            open.push_back(loop);
        }
    }
    std::vector<wxDialog*> ended;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
    {
        if (it->dialog && std::find(ended.begin(), ended.end(), it->dialog) == ended.end())
        {
            ended.push_back(it->dialog);
            EndDialog(*it->dialog);
        }
        else if (!it->dialog && it->end)
        {
            it->end();
        }
    }
    PostActionsWhenNoneOpen();
}

JVModalLoops::Own::Own(std::function<void()> end)
{
    Loops().push_back({nullptr, this, std::move(end)});
}

JVModalLoops::Own::~Own()
{
    Forget(nullptr, this);
}

} // namespace yrk
