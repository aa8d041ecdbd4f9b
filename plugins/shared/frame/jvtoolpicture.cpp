#include "plugins/shared/frame/jvtoolpicture.h"

#include <wx/filename.h>

namespace yrk
{

wxBitmap JVToolPicture(const wxString& appDir, const char* name, const wxArtID& fallback)
{
    const wxString file = wxString::Format("%s/resources/icons/toolbar/%s", appDir, name);
    wxBitmap picture;
    if (wxFileName::FileExists(file))
        picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    // A missing picture must not stop the window: the theme's own symbol stands in.
    if (!picture.IsOk())
        picture = wxArtProvider::GetBitmap(fallback, wxART_TOOLBAR, wxSize(22, 22));
    return picture;
}

} // namespace yrk
