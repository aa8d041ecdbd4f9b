// The motor frame's line for the plug-ins' test door: the fields (text, colour, modified flag,
// place on the screen), unsaved changes, the model number, the folders, the window's size and
// its menus and tools.
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "plugins/addon_drive/gui/motorframe.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

namespace
{

wxString Rect(const wxRect& r)
{
    // Position first, then width and height, separated by commas without blanks, so the value
    // stays one word in the state line.
    return wxString::Format("%d,%d,%d,%d", r.x, r.y, r.width, r.height);
}

wxString Size(const wxSize& s)
{
    return wxString::Format("%d,%d", s.x, s.y);
}

} // namespace

wxWindow* MotorFrame::GetTestWindow()
{
    // The panel that holds the form, not the frame around it.
    return m_panel;
}

wxString MotorFrame::GetTestState()
{
    // The state is one line of "key=value" entries separated by blanks. This first piece starts
    // without a blank and the later ones bring their own, so they can simply be joined; free texts
    // go through JVPluginTestWord.
    wxString state = wxString::Format(
        "title=%s mode=%d exclusive=%d sc=%d unsaved=%d", JVPluginTestWord(GetTitle()),
        GetApp().GetMode(), GetApp().IsExclusive() ? 1 : 0, m_sc, HasUnsavedChanges() ? 1 : 0);
    state += " cwd=" + JVPluginTestWord(wxGetCwd()) + " savedir=" + JVPluginTestWord(m_saveDir) +
             " loaddir=" + JVPluginTestWord(m_loadDir);
    // After construction both limits equal the size the frame was fitted to, which shows that it
    // is fixed.
    state += " frame=" + Rect(GetScreenRect()) + " minsize=" + Size(GetMinSize()) +
             " maxsize=" + Size(GetMaxSize()) + " manual=" + JVPluginTestWord(GetManualPath());
    return state + DescribeFields() + DescribeBars();
}

wxString MotorFrame::DescribeFields() const
{
    wxString text;
    for (const wxString& name : m_fieldNames)
    {
        const wxTextCtrl* field = FindField(name);
        // A field that is not found leaves no entry at all, rather than an empty one.
        if (!field)
            continue;
        const wxColour c = field->GetBackgroundColour();
        // The colour is six hex digits, red first: a valid field's white reads "ffffff". The
        // modified flag is the raw one, so it can be 1 for an invalid text that HasUnsavedChanges
        // passes over.
        text += wxString::Format(" %s=%s %s.colour=%02x%02x%02x %s.modified=%d %s.rect=%s", name,
                                 JVPluginTestWord(field->GetValue()), name, c.Red(), c.Green(),
                                 c.Blue(), name, field->IsModified() ? 1 : 0, name,
                                 Rect(field->GetScreenRect()));
    }
    return text;
}

wxString MotorFrame::DescribeBars() const
{
    wxString menus;
    const wxMenuBar* bar = GetMenuBar();
    // The pointer is tested in the condition, so a frame without a menu bar gives an empty list.
    for (size_t m = 0; bar && m < bar->GetMenuCount(); ++m)
    {
        // Menus are separated by "|", their entries by ",": "Device:6007=Send data to
        // VXM,6008=Delete scriptform in VXM" in the source language. The label calls strip the
        // mnemonic marks.
        menus += (m ? "|" : "") + wxMenuItem::GetLabelText(bar->GetMenuLabel(m)) + ":";
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        bool first = true;
        for (const wxMenuItem* item : items)
        {
            menus += first ? "" : ",";
            menus += item->IsSeparator()
                         ? wxString("-")
                         : wxString::Format("%d=%s", item->GetId(), item->GetItemLabelText());
            first = false;
        }
    }
    wxString tools;
    const wxToolBar* toolBar = GetToolBar();
    for (size_t t = 0; toolBar && t < toolBar->GetToolsCount(); ++t)
    {
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(int(t));
        tools += t ? "," : "";
        // A separator counts as a tool at its own position and shows as "-", so the grouping can
        // be read from the list too.
        tools += tool->IsSeparator() ? wxString("-")
                                     : wxString::Format("%d=%s/%s", tool->GetId(), tool->GetLabel(),
                                                        tool->GetShortHelp());
    }
    return " menus=" + JVPluginTestWord(menus) + " tools=" + JVPluginTestWord(tools);
}

} // namespace yrk
