#include "src/config/jvconfig.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include "platform/files/replacingfile.h"
#include "src/config/jvlanguage.h"

namespace yrk
{

wxString ConfigLocalFilePath()
{
    return wxFileName(wxGetHomeDir(), ".Juvano").GetFullPath();
}

namespace
{

// The library's own save deletes the file before it renames the new one in and never syncs it:
// a program killed at that moment leaves no settings at all. This store is saved as every other
// file of ours (ReplacingFile): the new text under a temporary name beside the file, on the
// disk, then renamed over it, so there is a settings file at every moment.
class JVFileConfig : public wxFileConfig
{
public:
    explicit JVFileConfig(const wxString& localFile)
        : wxFileConfig("Juvano", wxEmptyString, localFile, "/etc/Juvano.conf",
                       wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE),
          m_path(localFile.utf8_string())
    {
        // The library's destructor would save with its own way; ours saves first.
        DisableAutoSave();
        m_saved = Text();
    }
    ~JVFileConfig() override
    {
        wxLogNull quiet;
        Flush();
    }

    // Nothing is written while the text is what the file was given last (or was read from):
    // a value written again as it was changes nothing, on a disk that is full or read-only too.
    bool Flush(bool = false) override
    {
        const std::string text = Text();
        if (text == m_saved)
        {
            return true;
        }
        int error = 0;
        if (!ReplaceFileContents(m_path, text, &error))
        {
            m_error = error != 0 ? error : EIO;
            return false;
        }
        m_saved = text;
        m_error = 0;
        return true;
    }
    int SaveError() const { return m_error; }

private:
    // The store's lines as the library writes them into its file.
    std::string Text()
    {
        wxMemoryOutputStream out;
        Save(out);
        const wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
        return std::string(static_cast<const char*>(buffer->GetBufferStart()),
                           size_t(out.GetLength()));
    }

    std::string m_path;
    std::string m_saved;
    int m_error = 0;
};

bool Flushed(wxConfigBase& config, bool written)
{
    wxLogNull quiet;
    const bool flushed = config.Flush();
    return written && flushed;
}

} // namespace

std::unique_ptr<wxConfigBase> OpenJuvanoConfig()
{
    // The local file is named explicitly, so HOME decides where it lies (tests point HOME at a
    // folder of their own).
    return std::make_unique<JVFileConfig>(ConfigLocalFilePath());
}

int ConfigSaveError(const wxConfigBase& config)
{
    const auto* store = dynamic_cast<const JVFileConfig*>(&config);
    return store ? store->SaveError() : 0;
}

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
