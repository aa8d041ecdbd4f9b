// Follows a file that another process appends lines to: each call hands back the whole lines
// added since the last one, trimmed, empty ones left out; a line still being written waits for
// its end. The test doors of the controller and the plug-ins read their commands this way.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

namespace yrk
{

class JVLineTail
{
public:
    explicit JVLineTail(const wxString& path) : m_path(path) {}

    // The new whole lines; none while the file does not exist (yet).
    std::vector<wxString> TakeLines();

private:
    wxString m_path;
    long m_offset = 0;
    std::string m_pending;
};

} // namespace yrk
