// The controller's command line: "-h" (accepted, no effect), "-v" (end start-up), "-l <language>"
// and one optional input file.
#pragma once

#include <wx/string.h>

namespace yrk
{

struct JVCommandLine
{
    bool version = false;
    bool hasLanguage = false;
    wxString language;
    // Absolute, with "." and ".." and a leading "~" resolved; empty when none was given.
    wxString inputFile;
    bool inputIsRecording = false; // "jvr", "jvs", "jvh", exact letter case
    bool inputIsProject = false;   // "jvp"

    // A wrong command line does not stop the start-up: what could be read is kept.
    static JVCommandLine Parse(int argc, wxChar** argv);
    // The input file's kind from its extension.
    void ClassifyInput();
};

} // namespace yrk
