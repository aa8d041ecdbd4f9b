#include "controller/scripteditor/core/scriptfile.h"

#include "controller/scripteditor/core/scripttext.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yrk
{

namespace
{

wxString Reason(int code)
{
    return wxString::FromUTF8(std::strerror(code));
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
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
    std::string target = path.utf8_string();
    // A link stays a link: the file it points to is the one replaced.
    struct stat link;
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    {
        if (char* real = ::realpath(target.c_str(), nullptr))
        {
            target = real;
            std::free(real);
        }
    }
    const wxFileName file(wxString::FromUTF8(target));
    std::string pattern = (file.GetPath().empty() ? wxString(".") : file.GetPath()).utf8_string() +
                          "/." + file.GetFullName().utf8_string() + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
    {
        error = wxString::Format(_("Cannot create the file '%s': %s"), path, Reason(errno));
        return false;
    }
    // mkstemp makes the file 0600: a new script gets the usual 0666 less the mask, one that is
    // replaced keeps its permissions.
    struct stat old;
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const std::string bytes = ScriptTextToBytes(text, eolMode);
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int code = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(pattern.c_str(), target.c_str()) != 0)
    {
        ok = false;
        code = errno;
    }
    if (!ok)
    {
        ::unlink(pattern.c_str());
        error = wxString::Format(_("Cannot write the file '%s': %s"), path, Reason(code));
    }
    return ok;
}

} // namespace yrk
