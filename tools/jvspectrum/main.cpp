// jvspectrum: turns a sampling recording into its spectrum recording.
#include "controller/recording/fft/spectrumfile.h"
#include "src/files/jvfileproblem.h"

#include <wx/init.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: jvspectrum IN.jvs [--first-bin K] [--out OUT.jvh]\n");
    return 1;
}

int Fail(const wxString& reason)
{
    std::fprintf(stderr, "jvspectrum: %s\n", static_cast<const char*>(reason.utf8_str()));
    return 1;
}

bool ReadCount(const char* text, unsigned& value)
{
    if (*text < '0' || *text > '9')
    {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > 4294967295ul)
    {
        return false;
    }
    value = static_cast<unsigned>(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
    {
        return 1;
    }
    wxString in;
    wxString out;
    unsigned firstBin = 0;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--first-bin") == 0 && i + 1 < argc)
        {
            if (!ReadCount(argv[++i], firstBin))
            {
                return Usage();
            }
        }
        else if (std::strcmp(arg, "--out") == 0 && i + 1 < argc)
        {
            out = wxString::FromUTF8(argv[++i]);
        }
        else if (arg[0] == '-' || !in.empty())
        {
            return Usage();
        }
        else
        {
            in = wxString::FromUTF8(arg);
        }
    }
    if (in.empty())
    {
        return Usage();
    }
    if (out.empty())
    {
        out = yrk::SpectrumPathFor(in);
    }
    // A spectrum recording is known by its extension (exactly "jvh") when it
    // is opened again.
    if (!out.EndsWith(".jvh"))
    {
        return Fail(wxString::Format("the output file %s must have the extension .jvh", out));
    }

    yrk::JVRec sampling;
    if (!sampling.LoadFile(in))
    {
        // A FIFO or a device is no recording whatever it would give: it is told as such.
        if (sampling.GetOpenResult() == yrk::ReadFileResult::NotAFile)
            return Fail(yrk::JVFileProblemText(in, yrk::ReadFileResult::NotAFile, 0));
        return Fail(wxString::Format("%s could not be opened as a recording", in));
    }
    // A frequency analysis's start frequency is not kept in the recording (only its step is,
    // as the fundamental frequency): its first line comes with --first-bin, 0 without.
    yrk::SpectrumFileResult result = yrk::WriteSpectrumFile(sampling, out, firstBin);
    for (const wxString& warning : result.warnings)
    {
        std::fprintf(stderr, "jvspectrum: warning: %s\n",
                     static_cast<const char*>(warning.utf8_str()));
    }
    if (!result.Ok())
    {
        return Fail(wxString::Format("%s: %s", in, result.error));
    }
    std::printf("%s: %u columns, %u lines\n", static_cast<const char*>(out.utf8_str()),
                result.recording->GetNumCols(), result.recording->GetNumRows());
    return 0;
}
