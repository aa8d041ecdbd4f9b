// A tool bar picture of the plug-ins' shared folder, for plug-in windows with or without the
// shared frame.
#pragma once

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/string.h>

namespace yrk
{

// "<appDir>/resources/icons/toolbar/<name>" as it is; the theme's symbol when it is missing or
// unreadable.
wxBitmap JVToolPicture(const wxString& appDir, const char* name, const wxArtID& fallback);

} // namespace yrk
