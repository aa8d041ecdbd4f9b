#include "src/common/jvsavename.h"

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace yrk
{

wxString JVFilterExtension(const wxString& wildcard, int filterIndex)
{
    wxArrayString descriptions, filters;
    const int count = wxParseCommonDialogsFilter(wildcard, descriptions, filters);
    if (filterIndex < 0 || filterIndex >= count)
        return wxString();
    const wxString first = filters[size_t(filterIndex)].BeforeFirst(';').Strip(wxString::both);
    if (!first.StartsWith("*."))
        return wxString();
    const wxString ext = first.Mid(2);
    if (ext.empty() || ext.find_first_of("*?.[]") != wxString::npos)
        return wxString();
    return ext;
}

int JVFilterIndexOf(const wxString& wildcard, const wxString& extension)
{
    const wxString ext = extension.StartsWith(".") ? extension.Mid(1) : extension;
    if (ext.empty())
        return 0;
    wxArrayString descriptions, filters;
    const int count = wxParseCommonDialogsFilter(wildcard, descriptions, filters);
    for (int n = 0; n < count; ++n)
    {
        for (const wxString& pattern : wxSplit(filters[size_t(n)], ';'))
        {
            if (pattern.Strip(wxString::both).IsSameAs("*." + ext, false))
                return n;
        }
    }
    return 0;
}

wxString JVWithFilterExtension(const wxString& path, const wxString& wildcard, int filterIndex)
{
    const wxString ext = JVFilterExtension(wildcard, filterIndex);
    if (path.empty() || ext.empty())
        return path;
    const wxFileName name(path);
    // A folder, or a name that has its own extension.
    if (name.GetFullName().empty() || !name.GetExt().empty())
        return path;
    return (path.EndsWith(".") ? path : path + ".") + ext;
}

} // namespace yrk
