/*
 * Builds the about page as one HTML string: two tables, each a coloured heading row above a white
 * content row. Translated texts are escaped before they are joined to the fixed markup.
 */
#include "controller/app/core/pages/jvaboutpage.h"

#include "controller/app/core/project/jvproject.h"
#include "src/common/jvhtmltext.h"

#include <wx/intl.h>

namespace yrk
{

// The maker's details are fictional: names in a domain reserved for examples, a telephone
// number from the range kept for fiction.
const char* const JV_ABOUT_WEB_LINK = "https://www.yrk.example/juvano/";
const char* const JV_ABOUT_MAIL_LINK = "mailto:support@yrk.example";

namespace
{

// The text goes in as markup, so callers escape what needs it; this lets the title carry a line
// break. The result is a bare table row and belongs inside an open table.
wxString Heading(const char* colour, const wxString& text)
{
    return wxString("<tr><td align=center bgcolor=\"") + colour +
           "\"><font size=\"+2\" color=\"#000000\"><b><br>" + text + "</b></font></td></tr>";
}

} // namespace

wxString JVAboutPage()
{
    const char* const table = "<table cellspacing=3 cellpadding=4 width=100%>";
    wxString page = "<html><body bgcolor=\"#1F51A5\">";
    page += table;
    page += Heading("#F79447", "Juvano " + GetSoftwareVersion() + "<br>" +
                                   JVHtmlEscape(_("Visualization, logging and analysis software")));
    // The location names an entry inside a zip archive, so wxFileSystem needs a handler for
    // archives to load the picture.
    page += "<tr><td bgcolor=\"#FFFFFF\" align=right><img "
            "src=\"file:dist/vxmconfig.rsc#zip:yrklogo0.5.png\"></td></tr>";
    page += "</table>";
    page += table;
    page += Heading("#9DC043", JVHtmlEscape(_("Contact information")));
    page += "<tr><td bgcolor=\"#FFFFFF\">YRK Instruments Ltd.<br>1 Example Road<br>Exampleton "
            "EX1 2AB<br>" +
            JVHtmlEscape(_("Phone")) + ": +1 555 0142<br>" + JVHtmlEscape(_("Mail")) +
            ": <a href=\"" + JV_ABOUT_MAIL_LINK + "\">support@yrk.example</a><br>" +
            JVHtmlEscape(_("Web")) + ": <a href=\"" + JV_ABOUT_WEB_LINK +
            "\">www.yrk.example</a></td></tr>";
    page += "</table></body></html>";
    return page;
}

} // namespace yrk
