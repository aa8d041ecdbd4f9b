// Every form of the controller (a dialog the user fills in and confirms) is run through
// JVShowForm. A test hands the form to a driver instead of a user: the form is shown for real
// and runs its modal loop, and the driver, called inside that loop, fills it in and presses a
// button.
#pragma once

#include <functional>

class wxDialog;

namespace yrk
{

// The identifier of the button that closed the form (wxID_OK, wxID_CANCEL). While message boxes
// are recorded (JVDialogsRecorded) and no driver is set, the form is not shown and counts as
// cancelled: no test waits on a window nobody answers. The program's own recorder
// (JUVANO_TEST_MESSAGES) notes it as "form <title>".
int JVShowForm(wxDialog& form);

using JVFormDriver = std::function<void(wxDialog& form)>;
// An empty driver leaves the forms to the user again. A driver that does not close the form
// has it cancelled after a minute.
void JVSetFormDriver(const JVFormDriver& driver);

} // namespace yrk
