// The about page as text: program name and version, what it is for, the maker's logo and
// contact details with a web and a mail link, on the maker's colours.
#pragma once

#include <wx/string.h>

namespace yrk
{

wxString JVAboutPage();

// The maker's links on the page.
extern const char* const JV_ABOUT_WEB_LINK;
extern const char* const JV_ABOUT_MAIL_LINK;

} // namespace yrk
