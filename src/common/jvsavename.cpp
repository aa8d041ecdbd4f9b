#include "src/common/jvsavename.h"

#include <wx/filefn.h>
#include <wx/intl.h>

namespace yrk
{

namespace
{

// A pattern that names one extension: "*.jvr" gives "jvr"; anything else (all files, a pattern
// with wildcards or classes in its extension) none.
wxString PlainExtension(const wxString& pattern)
{
    const wxString p = pattern.Strip(wxString::both);
    if (!p.StartsWith("*."))
        return wxString();
    const wxString ext = p.Mid(2);
    if (ext.empty() || ext.find_first_of("*?.[]") != wxString::npos)
        return wxString();
    return ext;
}

// The last element of a path (the name typed), and the folder before it, separator included.
void SplitLast(const wxString& path, wxString& folder, wxString& name)
{
    const size_t slash = path.find_last_of('/');
    folder = slash == wxString::npos ? wxString() : path.Left(slash + 1);
    name = slash == wxString::npos ? path : path.Mid(slash + 1);
}

// The name without the dots it ends in: they separate no extension.
wxString WithoutTrailingDots(const wxString& name)
{
    size_t end = name.length();
    while (end > 0 && name[end - 1] == '.')
        --end;
    return name.Left(end);
}

bool OnlyDots(const wxString& text)
{
    return text.find_first_not_of('.') == wxString::npos;
}

// Whether the name (without dots at its end) ends in one of the extensions, letter case aside.
bool EndsInAccepted(const wxString& trimmed, const wxArrayString& accepted)
{
    const size_t dot = trimmed.find_last_of('.');
    return dot != wxString::npos && accepted.Index(trimmed.Mid(dot + 1).Lower()) != wxNOT_FOUND;
}

void AddOnce(wxArrayString& list, const wxString& ext)
{
    const wxString lower = ext.Lower();
    if (!lower.empty() && list.Index(lower) == wxNOT_FOUND)
        list.Add(lower);
}

} // namespace

wxString JVFilterExtension(const wxString& wildcard, int filterIndex)
{
    wxArrayString descriptions, filters;
    const int count = wxParseCommonDialogsFilter(wildcard, descriptions, filters);
    if (filterIndex < 0 || filterIndex >= count)
        return wxString();
    return PlainExtension(filters[size_t(filterIndex)].BeforeFirst(';'));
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

wxArrayString JVAcceptedExtensions(const wxString& wildcard, const wxArrayString& alsoAccepted)
{
    wxArrayString accepted;
    wxArrayString descriptions, filters;
    const int count =
        wildcard.empty() ? 0 : wxParseCommonDialogsFilter(wildcard, descriptions, filters);
    for (int n = 0; n < count; ++n)
    {
        for (const wxString& pattern : wxSplit(filters[size_t(n)], ';'))
            AddOnce(accepted, PlainExtension(pattern));
    }
    for (const wxString& ext : alsoAccepted)
        AddOnce(accepted, ext.StartsWith(".") ? ext.Mid(1) : ext);
    if (accepted.Index("jpg") != wxNOT_FOUND)
        AddOnce(accepted, "jpeg");
    else if (accepted.Index("jpeg") != wxNOT_FOUND)
        AddOnce(accepted, "jpg");
    return accepted;
}

wxString JVWithFilterExtension(const wxString& path, const wxString& wildcard, int filterIndex,
                               const wxArrayString& alsoAccepted)
{
    const wxString ext = JVFilterExtension(wildcard, filterIndex);
    if (path.empty() || ext.empty())
        return path;
    wxString folder, name;
    SplitLast(path, folder, name);
    // A folder, and a name that is none (JVSaveNameError): as they are.
    const wxString trimmed = WithoutTrailingDots(name);
    if (trimmed.empty() || !JVSaveNameError(path, wildcard, alsoAccepted).empty())
        return path;
    if (EndsInAccepted(trimmed, JVAcceptedExtensions(wildcard, alsoAccepted)))
        return folder + trimmed;
    return folder + trimmed + "." + ext;
}

wxString JVSaveNameError(const wxString& path, const wxString& wildcard,
                         const wxArrayString& alsoAccepted)
{
    wxString folder, name;
    SplitLast(path, folder, name);
    if (name.empty())
        return wxString();
    const wxString trimmed = WithoutTrailingDots(name);
    if (trimmed.empty())
        return wxString::Format(_("\"%s\" is no name for a file.\nPlease type a name."), name);
    // Only dots before an extension of the kind; a word that is none (".hidden") is a hidden
    // file's name of its own.
    const size_t dot = trimmed.find_last_of('.');
    if (dot != wxString::npos && OnlyDots(trimmed.Left(dot)) &&
        EndsInAccepted(trimmed, JVAcceptedExtensions(wildcard, alsoAccepted)))
        return wxString::Format(_("\"%s\" is only an extension.\nPlease type a name before it."),
                                name);
    return wxString();
}

wxString JVCaseFreeWildcard(const wxString& wildcard)
{
    // Descriptions and pattern lists alternate; a wildcard of patterns alone is one list.
    wxArrayString parts = wxSplit(wildcard, '|', '\0');
    for (size_t n = parts.size() == 1 ? 0 : 1; n < parts.size(); n += 2)
    {
        wxArrayString patterns = wxSplit(parts[n], ';', '\0');
        wxArrayString together;
        for (const wxString& pattern : patterns)
        {
            together.Add(pattern);
            if (PlainExtension(pattern).empty())
                continue;
            wxString caseFree;
            for (const wxUniChar c : pattern.Strip(wxString::both))
            {
                const wxString lower = wxString(c).Lower(), upper = wxString(c).Upper();
                caseFree += lower == upper ? lower : "[" + lower + upper + "]";
            }
            together.Add(caseFree);
        }
        parts[n] = wxJoin(together, ';', '\0');
    }
    return wxJoin(parts, '|', '\0');
}

} // namespace yrk
