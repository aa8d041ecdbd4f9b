#include "controller/scripteditor/core/scriptfile.h"

#include "controller/scripteditor/core/scripttext.h"
#include "platform/files/replacingfile.h"

#include <wx/intl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace yrk
{

namespace
{

wxString Reason(int code)
{
    return wxString::FromUTF8(std::strerror(code));
}

} // namespace

bool ReadScriptFile(const wxString& path, wxString& text, wxString& error)
{
    const std::string name = path.utf8_string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = wxString::Format(_("Cannot open the file '%s': %s"), path, Reason(errno));
        return false;
    }
    std::string bytes;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            const int code = errno;
            ::close(fd);
            error = wxString::Format(_("Cannot read the file '%s': %s"), path, Reason(code));
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    text = ScriptBytesToText(bytes);
    return true;
}

bool WriteScriptFile(const wxString& path, const wxString& text, int eolMode, wxString& error)
{
    int code = 0;
    if (ReplaceFileContents(path.utf8_string(), ScriptTextToBytes(text, eolMode), &code))
        return true;
    error = wxString::Format(_("Cannot write the file '%s': %s"), path, Reason(code));
    return false;
}

} // namespace yrk
