#include "src/config/jvconfig.h"

#include <algorithm>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "src/config/jvlanguage.h"

namespace yrk
{

wxString ConfigLocalFilePath()
{
    return wxFileName(wxGetHomeDir(), ".Juvano").GetFullPath();
}

std::unique_ptr<wxConfigBase> OpenJuvanoConfig()
{
    // The local file is named explicitly, so HOME decides where it lies (tests point HOME at a
    // folder of their own).
    return std::make_unique<wxFileConfig>("Juvano", wxEmptyString, ConfigLocalFilePath(),
                                          "/etc/Juvano.conf",
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
}

namespace
{

bool Flushed(wxConfigBase& config, bool written)
{
    wxLogNull quiet;
    const bool flushed = config.Flush();
    return written && flushed;
}

} // namespace

bool WriteFlushed(wxConfigBase& config, const char* name, const wxString& value)
{
    return Flushed(config, config.Write(name, value));
}

bool WriteFlushed(wxConfigBase& config, const char* name, long value)
{
    return Flushed(config, config.Write(name, value));
}

bool WriteFlushed(wxConfigBase& config, const char* name, bool value)
{
    return Flushed(config, config.Write(name, value));
}

long ReadLanguageNumber(wxConfigBase& config)
{
    long number = JVLANGUAGE_ENGLISH;
    if (!config.Read(key::Language, &number))
    {
        number = JVLANGUAGE_ENGLISH;
        WriteFlushed(config, key::Language, number);
    }
    return number;
}

wxString ReadDevicePorts(wxConfigBase& config)
{
    return config.Read(key::DevicePorts, wxString());
}

int ReadNumDigits(wxConfigBase& config)
{
    const long digits = config.ReadLong(key::NumDigits, 6);
    return static_cast<int>(std::clamp(digits, 3L, 9L));
}

int ReadCurrentNumDigits()
{
    return ReadNumDigits(*OpenJuvanoConfig());
}

} // namespace yrk
