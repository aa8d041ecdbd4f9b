/*
 * Builds the plug-in panel's page in one pass over the scan's descriptors, appending a cell per
 * plug-in to a two-column HTML table.
 */
#include "controller/app/core/pages/jvpluginpage.h"

#include "src/common/jvhtmltext.h"

namespace yrk
{

wxString JVPluginPanelPage(const std::vector<JVPluginDescriptor>& plugins)
{
    wxString page = "<body><table width=100%>";
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        const JVPluginDescriptor& p = plugins[i];
        // Even indices open a row and odd ones close it; the last plug-in closes its row too, so
        // with three plug-ins the third stands alone in a closed second row.
        if (i % 2 == 0)
            page += "<tr>";
        page += "<td width=50% valign=bottom align=left><table cellspacing=1 cellpadding=1 "
                "width=100%><tr><td><a href=\"" +
                JVHtmlEscape(MakeStartLink(p.executable)) + "\"><img src=\"" +
                JVHtmlEscape(p.picture) + "\"></a></td><td valign=top width=100%><strong>" +
                JVHtmlEscape(p.name) + "</strong><br>" + JVHtmlEscape(p.description) +
                "</td></tr></table></td>";
        if (i % 2 == 1 || i + 1 == plugins.size())
            page += "</tr>";
    }
    page += "<tr><td colspan=2><hr noshade size=2 width=100% color=\"#1F51A5\"></td></tr>";
    page += "<tr><td colspan=2 align=right><img "
            "src=\"file:dist/vxmlistbox.rsc#zip:yrklogo.png\"></td></tr>";
    page += "</table></body>";
    return page;
}

} // namespace yrk
