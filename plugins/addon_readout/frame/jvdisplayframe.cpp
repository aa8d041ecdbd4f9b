/*
 * Ties the list of entries to the plug-in's data source, the View menu and tool, and the saved
 * configuration. Notifications about added or removed values change the entries first, then have
 * the first columns worked out again, and end in RefreshValues, which hands the newest row to the
 * list. That order matters, because the list picks each entry's values out of the row by its first
 * column. LoadSettings only parks the stored looks; the next values-added notification hands them
 * out by position and clears them.
 */
#include "plugins/addon_readout/frame/jvdisplayframe.h"

#include <tinyxml2.h>
#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "plugins/addon_readout/frame/jvdisplayrqlist.h"
#include "plugins/shared/testdoor/jvplugtestlines.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

JVDisplayFrame::JVDisplayFrame(JVPlugApp& app)
    : JVSharedPluginFrame(app, _("Display"), wxSize(300, 200))
{
    SetIcon(JVDisplayIcon());
    CreateBars();
    SetBackgroundColour(*wxWHITE);
    m_list = new JVDisplayRqList(this);
    // The list needs the colour itself, since it paints the area behind each entry with its own
    // background and not the frame's.
    m_list->SetBackgroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_MENU, &JVDisplayFrame::OnMenu, this);
}

wxMenuBar* JVDisplayFrame::CreateMenuBar()
{
    wxMenuBar* bar = JVSharedPluginFrame::CreateMenuBar();
    auto* view = new wxMenu;
    view->AppendCheckItem(ID_PAUSE, _("Pause display"));
    view->AppendSeparator();
    view->Append(ID_FONT_ALL, _("Select font for all values"));
    view->Append(ID_COLOUR_ALL, _("Select font color for all values"));
    view->Append(ID_BACKGROUND, _("Select background color"));
    bar->Append(view, _("View"));
    return bar;
}

wxToolBar* JVDisplayFrame::CreateToolBar()
{
    wxToolBar* bar = JVSharedPluginFrame::CreateToolBar();
    const wxBitmap picture = ToolPicture("pause.png", wxART_CROSS_MARK);
    bar->AddSeparator();
    // Shares ID_PAUSE with the menu item, so both arrive in OnMenu as the same command and
    // SetPaused keeps their check marks equal.
    bar->AddCheckTool(ID_PAUSE, _("Update"), picture, wxNullBitmap,
                      _("Pauses / continues the display"));
    return bar;
}

void JVDisplayFrame::OnMenu(wxCommandEvent& event)
{
    JVSharedPluginFrame::OnMenu(event);
    switch (event.GetId())
    {
    case ID_BACKGROUND:
    {
        wxColour colour;
        if (JVPluginChooseColour(this, GetBackgroundColour(), &colour))
            SetDisplayBackground(colour);
        break;
    }
    case ID_PAUSE:
        SetPaused(event.IsChecked());
        // While paused the entries kept their old values, so continuing fetches the newest row at
        // once instead of waiting for the next refresh.
        if (!m_paused)
            RefreshValues();
        break;
    case ID_FONT_ALL:
        m_list->SetAllFonts();
        break;
    case ID_COLOUR_ALL:
        m_list->SetAllColours();
        break;
    case JVDisplayRqList::ID_CHANGE_FONT:
    case JVDisplayRqList::ID_CHANGE_COLOUR:
    case JVDisplayRqList::ID_REMOVE_THIS:
        // The list's own menu handles these; a command from elsewhere acts the same.
        m_list->OnEntryCommand(event.GetId());
        break;
    default:
        break;
    }
}

// Sets the flag and both check marks. Neither ToggleTool nor Check raises a command event, so this
// does not lead back into OnMenu. It fetches no values; OnMenu does that after continuing.
void JVDisplayFrame::SetPaused(bool paused)
{
    m_paused = paused;
    if (wxToolBar* bar = GetToolBar())
        bar->ToggleTool(ID_PAUSE, paused);
    if (wxMenuBar* bar = GetMenuBar())
        bar->Check(ID_PAUSE, paused);
}

// The colour is held twice and both must agree: SaveSettings stores the frame's, while the entries
// are painted with the list's.
void JVDisplayFrame::SetDisplayBackground(const wxColour& colour)
{
    SetBackgroundColour(colour);
    m_list->SetBackgroundColour(colour);
    Refresh();
    m_list->RefreshAll();
}

void JVDisplayFrame::RefreshValues()
{
    JVPlugSrc* source = GetApp().GetSource();
    const uint32_t rows = source ? source->GetNumRows() : 0;
    // This branch does not look at the pause: without a source or rows the entries go to 0 even
    // while the display is paused.
    if (rows == 0)
    {
        m_list->ClearValues();
        m_list->RefreshAll();
        return;
    }
    const uint32_t last = rows - 1;
    // As long as the row itself: a row stored before values were added is shorter than the
    // column list, and nothing is read beyond it.
    std::vector<double> row(source->GetNumValues(last), 0.0);
    if (!row.empty())
        source->CopyRow(last, row.data());
    // The length goes along so that the list can tell which columns the row lacks: an entry at
    // column 3 gets missing values from a row of 2. While paused, the entries keep what they hold,
    // and entries just added stay at their initial 0.
    if (!m_paused)
        m_list->TakeRow(row.data(), row.size());
    m_list->RefreshAll();
}

void JVDisplayFrame::OnModeChanged(JVEvent& event)
{
    JVSharedPluginFrame::OnModeChanged(event);
    // Needed for a paused display: RefreshValues would then leave the entries alone, and values
    // from the previous mode would stay on view.
    m_list->ClearValues();
    // A recording to view brings its rows with it, and no refresh tick follows: no start comes
    // after the switch. A mode without rows yet (live, recording) shows 0 until the first.
    RefreshValues();
}

void JVDisplayFrame::OnValuesAdded(JVRqListChangeEvent& event)
{
    JVSharedPluginFrame::OnValuesAdded(event);
    if (!event.GetFlag())
    {
        std::vector<DisplayEntry> added;
        const std::vector<JVRq>& requests = event.GetChangeList();
        // Stored look i belongs to request i of this notification. With 2 looks and 3 requests,
        // the third entry keeps an unset colour and font, which AddEntries fills in; surplus looks
        // are dropped below.
        for (size_t i = 0; i < requests.size(); ++i)
        {
            DisplayEntry entry;
            entry.m_rq = requests[i];
            if (i < m_storedDisplays.size())
                JVApplyStoredDisplay(m_storedDisplays[i], m_list->GetListFont(),
                                     m_list->GetListColour(), entry);
            added.push_back(entry);
        }
        m_list->AddEntries(added);
    }
    else
    {
        m_list->KeepEntries(event.GetRqList());
        for (size_t i = 0; i < m_list->GetEntries().size() && i < m_storedDisplays.size(); ++i)
            m_list->ApplyStoredDisplay(i, m_storedDisplays[i]);
    }
    // Must come before RefreshValues: a new entry starts with first column -1, and a row taken in
    // that state would give it only missing values.
    m_list->UpdateColumns();
    m_storedDisplays.clear();
    RefreshValues();
}

void JVDisplayFrame::OnValuesRemoved(JVRqListChangeEvent& event)
{
    JVSharedPluginFrame::OnValuesRemoved(event);
    m_list->RemoveEntries(event.GetChangeList());
    // Removing or cutting a request moves the columns of those behind it, so the entries that stay
    // need new first columns too.
    m_list->UpdateColumns();
    RefreshValues();
}

// The looks are written in entry order and without their requests; position is all that connects
// them to entries when they are loaded again.
void JVDisplayFrame::SaveSettings(tinyxml2::XMLElement* config)
{
    std::vector<JVDisplayLook> looks;
    for (const DisplayEntry& e : m_list->GetEntries())
        looks.push_back(JVDisplayLookOf(e.m_colour, e.m_font));
    JVWriteDisplaySettings(config, looks, GetBackgroundColour(), m_paused);
}

// Expects a non-null config. The looks wait in m_storedDisplays, and clearing it first keeps a
// second load from adding to the first. If the background or the pause state cannot be read, the
// current one stays.
void JVDisplayFrame::LoadSettings(tinyxml2::XMLElement* config)
{
    m_storedDisplays.clear();
    for (const tinyxml2::XMLElement* e = config->FirstChildElement("request_display"); e;
         e = e->NextSiblingElement("request_display"))
        m_storedDisplays.push_back(JVReadRequestDisplay(e));
    wxColour background;
    if (JVReadColour(config->FirstChildElement("background"), &background))
        SetDisplayBackground(background);
    bool paused = false;
    if (JVReadPaused(config->FirstChildElement("state"), &paused))
        SetPaused(paused);
}

} // namespace yrk
