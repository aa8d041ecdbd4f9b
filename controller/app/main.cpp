// The controller program "Juvano".
#include <wx/app.h>

#include "controller/app/gui/jvapp.h"

wxIMPLEMENT_APP_NO_MAIN(yrk::JVApp);

int main(int argc, char** argv)
{
    const int rc = wxEntry(argc, argv);
    // Read after wxEntry has returned; a code of 0 or above replaces its result.
    const int early = yrk::JVApp::GetEarlyExitCode();
    return early >= 0 ? early : rc;
}
