/*
 * Turns the program's arguments into a JVCommandLine. Parse reads the switches and the optional
 * file, makes the file's path absolute, and lets ClassifyInput set the kind flags from the
 * extension.
 */
#include "controller/app/core/startup/jvcommandline.h"

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace yrk
{

namespace
{
wxString Absolute(const wxString& path)
{
    wxString p = path;
    // The home directory must go in before Normalize, which would otherwise put the working
    // directory in front of the "~". A name such as "~other/x" is left as an ordinary relative
    // path.
    if (p == "~" || p.StartsWith("~/"))
    {
        p = wxGetHomeDir() + p.Mid(1);
    }
    wxFileName name(p);
    // Dots and the working directory only; letter case and environment variables stay.
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG);
    return name.GetFullPath();
}
} // namespace

JVCommandLine JVCommandLine::Parse(int argc, wxChar** argv)
{
    static const wxCmdLineEntryDesc desc[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "displays help on the command line parameters",
         wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "v", "version", "print version", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, "l", "lang", "specify a language (en/de)", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "input file", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
    };
    JVCommandLine line;
    wxCmdLineParser parser(desc, argc, argv);
    {
        // Parse(false) shows no usage text and the log is muted only for this block; the result is
        // ignored, so bad arguments pass silently.
        wxLogNull quiet;
        parser.Parse(false);
    }
    line.version = parser.Found("v");
    line.hasLanguage = parser.Found("l", &line.language);
    if (parser.GetParamCount() > 0)
    {
        line.inputFile = Absolute(parser.GetParam(0));
    }
    line.ClassifyInput();
    return line;
}

void JVCommandLine::ClassifyInput()
{
    // Both flags are reset first, so the method can be called again after inputFile changes.
    inputIsRecording = inputIsProject = false;
    if (inputFile.empty())
    {
        return;
    }
    const wxString ext = wxFileName(inputFile).GetExt();
    inputIsRecording = ext == "jvr" || ext == "jvs" || ext == "jvh";
    inputIsProject = ext == "jvp";
}

} // namespace yrk
