/*
 * Runs a form for the user, for a driver, or not at all when dialogs are only recorded. The driver
 * is shared state, set before the form is run.
 */
#include "controller/app/gui/dialogs/jvformdialog.h"

#include "controller/app/gui/dialogs/jvmessagebox.h"

#include <wx/dialog.h>
#include <wx/timer.h>

namespace yrk
{

namespace
{
JVFormDriver& Driver()
{
    static JVFormDriver driver;
    return driver;
}

// A test whose driver leaves the form open would otherwise wait for ever.
constexpr int kDriverGraceMs = 60000;
} // namespace

int JVShowForm(wxDialog& form)
{
    // A copy, so replacing the driver during the modal loop does not affect this run.
    const JVFormDriver driver = Driver();
    if (!driver)
    {
        if (JVDialogsRecorded())
        {
            JVTestNote("form " + form.GetTitle());
            if (!JVTestShowsDialogs())
                return wxID_CANCEL;
        }
        return form.ShowModal();
    }
    wxTimer guard;
    guard.Bind(wxEVT_TIMER,
               [&form](wxTimerEvent&)
               {
                   // EndModal is valid only while the modal loop runs.
                   if (form.IsModal())
                       form.EndModal(wxID_CANCEL);
               });
    guard.StartOnce(kDriverGraceMs);
    // Queued before ShowModal blocks, so it is called from inside the form's loop.
    form.CallAfter([&form, driver] { driver(form); });
    const int answer = form.ShowModal();
    guard.Stop();
    return answer;
}

void JVSetFormDriver(const JVFormDriver& driver)
{
    Driver() = driver;
}

} // namespace yrk
