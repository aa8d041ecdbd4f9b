#include "src/gui/jvmodalloops.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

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
    // The loop that ran when this one was entered, and whether it was yielding then: a yield
    // that began later is code below this loop's window, still at work (see MayEnd).
    const wxEventLoopBase* enteredIn = nullptr;
    bool enteredYielding = false;
    // A loop of our own is told to end once.
    bool ended = false;
    // GTK's own dialogs already open when this loop was entered: they stand below it (see
    // EndToolkitDialogsAbove). Each holds a reference, so that its address is not reused.
    std::vector<void*> toolkitBelow;
};

// Only the GUI thread shows windows: no lock.
std::vector<Loop>& Loops()
{
    static std::vector<Loop> loops;
    return loops;
}

bool g_quitting = false;
bool g_stepPosted = false;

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

// The few functions of the toolkit that wx does not offer. The toolkit is loaded already (wx
// runs on it); its functions are looked up rather than linked, as no GTK development files are
// needed for them.
struct GList
{
    void* data;
    GList* next;
    GList* prev;
};

struct Toolkit
{
    void (*respond)(void* dialog, int response) = nullptr;
    GList* (*listToplevels)() = nullptr;
    void (*listFree)(GList* list) = nullptr;
    unsigned long (*dialogType)() = nullptr;
    int (*isA)(void* instance, unsigned long type) = nullptr;
    int (*visible)(void* widget) = nullptr;
    int (*modal)(void* window) = nullptr;
    void* (*ref)(void* object) = nullptr;
    void (*unref)(void* object) = nullptr;

    bool CanList() const
    {
        return respond && listToplevels && listFree && dialogType && isA && visible && modal &&
               ref && unref;
    }
};

template <typename F> void Look(F& function, const char* name)
{
    function = reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

const Toolkit& Gtk()
{
    static const Toolkit gtk = []
    {
        Toolkit t;
        Look(t.respond, "gtk_dialog_response");
        Look(t.listToplevels, "gtk_window_list_toplevels");
        Look(t.listFree, "g_list_free");
        Look(t.dialogType, "gtk_dialog_get_type");
        Look(t.isA, "g_type_check_instance_is_a");
        Look(t.visible, "gtk_widget_get_visible");
        Look(t.modal, "gtk_window_get_modal");
        Look(t.ref, "g_object_ref");
        Look(t.unref, "g_object_unref");
        return t;
    }();
    return gtk;
}

// GTK's own dialogs that no window of ours stands for: the one a print operation runs for the
// print dialog, the question a file chooser asks before it overwrites. Each returned holds a
// reference, as an answer may destroy another of them (a dialog and the one it opened).
std::vector<void*> ToolkitDialogs()
{
    const Toolkit& gtk = Gtk();
    if (!gtk.CanList())
    {
        return {};
    }
    std::vector<const void*> ours;
    for (wxWindow* top : wxTopLevelWindows)
    {
        ours.push_back(top->GetHandle());
    }
    for (const Loop& loop : Loops())
    {
        if (loop.dialog)
        {
            ours.push_back(loop.dialog->GetHandle());
        }
    }
    std::vector<void*> theirs;
    GList* all = gtk.listToplevels();
    for (GList* it = all; it; it = it->next)
    {
        void* window = it->data;
        if (window && gtk.isA(window, gtk.dialogType()) && gtk.visible(window) &&
            gtk.modal(window) && std::find(ours.begin(), ours.end(), window) == ours.end())
        {
            theirs.push_back(gtk.ref(window));
        }
    }
    gtk.listFree(all);
    return theirs;
}

void Unref(const std::vector<void*>& dialogs)
{
    for (void* dialog : dialogs)
    {
        Gtk().unref(dialog);
    }
}

Loop Entering(wxDialog* dialog, const void* own, std::function<void()> end)
{
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    Loop loop;
    loop.dialog = dialog;
    loop.own = own;
    loop.end = std::move(end);
    loop.enteredIn = active;
    loop.enteredYielding = active && active->IsYielding();
    loop.toolkitBelow = ToolkitDialogs();
    return loop;
}

// GTK's dialogs open inside the innermost loop of ours: those not `below` it, which came after
// it was entered. GTK runs its loop for each inside the code of that loop's window, so they are
// the innermost and are answered first, as their Cancel would; how many were. One that was open
// already when our loop was entered (our box over the print dialog) cannot return before our
// loop does: it is left for the step after ours has returned.
size_t EndToolkitDialogsAbove(const std::vector<void*>& below)
{
    const std::vector<void*> theirs = ToolkitDialogs();
    size_t answered = 0;
    for (void* dialog : theirs)
    {
        if (std::find(below.begin(), below.end(), dialog) == below.end())
        {
            Gtk().respond(dialog, kGtkResponseCancel);
            ++answered;
        }
    }
    Unref(theirs);
    return answered;
}

// A progress dialog runs no loop of its own: the code below it calls its Update, which lets
// events through, and goes on until the dialog reports a cancel. Its Cancel is pressed, so that
// the code stops as the user's cancel stops it and then returns to the loop below.
void PressProgressCancels()
{
    std::vector<wxButton*> buttons;
    for (wxWindow* top : wxTopLevelWindows)
    {
        auto* progress = dynamic_cast<wxGenericProgressDialog*>(top);
        if (!progress || !progress->IsShown() || progress->IsModal() || progress->WasCancelled())
        {
            continue;
        }
        if (auto* cancel = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL));
            cancel && cancel->IsEnabled())
        {
            buttons.push_back(cancel);
        }
    }
    for (wxButton* cancel : buttons)
    {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
    }
}

// True unless code below the loop's window is in the middle of a yield (a busy message's, a
// progress dialog's update): that code goes on once the yield returns and may end the window
// itself, which ended here as well would be ended twice.
bool MayEnd(const Loop& loop)
{
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (!active || !active->IsYielding())
    {
        return true;
    }
    return active == loop.enteredIn && loop.enteredYielding;
}

void EndLoop(Loop& loop)
{
    if (!loop.dialog)
    {
        if (!loop.ended && loop.end)
        {
            loop.ended = true;
            // A copy: ending may open or close other loops.
            const std::function<void()> end = loop.end;
            end();
        }
        return;
    }
    wxDialog& dialog = *loop.dialog;
    const int answer = JVModalLoops::QuitAnswer(dialog);
    if (dialog.IsModal())
    {
        dialog.EndModal(answer);
        return;
    }
    // A message box is GTK's own dialog: wx runs GTK's loop for it, which nothing of wx ends,
    // only a response given to the dialog as its button would give it.
    if (dynamic_cast<wxMessageDialogBase*>(&dialog) && Gtk().respond && dialog.GetHandle())
    {
        Gtk().respond(dialog.GetHandle(), GtkResponse(answer));
    }
    // Otherwise its own code has ended it already and it is on its way back, or the toolkit
    // runs a dialog of its own for it (printing), which EndToolkitDialogsAbove answers.
}

void Step();

void PostStep()
{
    if (g_stepPosted || !wxTheApp)
    {
        return;
    }
    g_stepPosted = true;
    wxTheApp->CallAfter([] { Step(); });
}

// The next step again after a while: a loop that could not be ended yet, or one ended that has
// not returned yet (a GTK dialog answered above it first).
class Retry : public wxTimer
{
public:
    void Notify() override { PostStep(); }
};

void RetrySoon()
{
    constexpr int kRetryMs = 100;
    if (!wxTheApp)
    {
        return;
    }
    // Made once, during a quit; the process ends soon after and takes it with it.
    static Retry* retry = new Retry;
    if (!retry->IsRunning())
    {
        retry->StartOnce(kRetryMs);
    }
}

void RunActions()
{
    std::vector<std::function<void()>> actions;
    actions.swap(Actions());
    for (auto& action : actions)
    {
        action();
    }
}

// One step of a quit, always from the event loop: the innermost open loop is ended, and only
// once it has returned (its Exit posts the next step) the one below it. Ending an outer loop
// while an inner one runs does not end it: wx only hides a dialog whose loop is not the running
// one, and its code, still below the inner loop, would go on with a window ended under it.
// Once none is open the actions run.
void Step()
{
    g_stepPosted = false;
    if (!g_quitting)
    {
        return;
    }
    PressProgressCancels();
    if (Loops().empty())
    {
        const wxEventLoopBase* active = wxEventLoopBase::GetActive();
        // A GTK dialog that no loop of ours stands under runs inside the main loop's code.
        if ((active && active->IsYielding()) || EndToolkitDialogsAbove({}) > 0)
        {
            RetrySoon();
            return;
        }
        RunActions();
        return;
    }
    if (!MayEnd(Loops().back()))
    {
        RetrySoon();
        return;
    }
    if (EndToolkitDialogsAbove(Loops().back().toolkitBelow) == 0)
    {
        EndLoop(Loops().back());
    }
    RetrySoon();
}

void Forget(const wxDialog* dialog, const void* own)
{
    std::vector<Loop>& loops = Loops();
    for (auto it = loops.rbegin(); it != loops.rend(); ++it)
    {
        if ((dialog && it->dialog == dialog) || (own && it->own == own))
        {
            Unref(it->toolkitBelow);
            loops.erase(std::next(it).base());
            break;
        }
    }
    if (g_quitting)
    {
        PostStep();
    }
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
        Loops().push_back(Entering(dialog, nullptr, {}));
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
    // At once: the quit may be read inside a progress dialog's update, whose code would
    // otherwise go on to its end before any loop could be ended.
    PressProgressCancels();
    PostStep();
}

JVModalLoops::Own::Own(std::function<void()> end)
{
    Loops().push_back(Entering(nullptr, this, std::move(end)));
    // One that opens during a quit (its window was being made when the quit came) is ended too.
    if (g_quitting)
    {
        PostStep();
    }
}

JVModalLoops::Own::~Own()
{
    Forget(nullptr, this);
}

} // namespace yrk
