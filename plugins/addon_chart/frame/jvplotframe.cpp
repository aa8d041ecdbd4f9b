// The time plot's frame: construction, the framework's hooks, menus, tool bar and commands.
// The mouse, the hint and the zoom commands are in jvplotframe_mouse.cpp, the screenshot in
// jvplotframe_image.cpp, the test door's view in jvplotframe_state.cpp.
#include "plugins/addon_chart/frame/jvplotframe.h"

#include <tinyxml2.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "plugins/addon_chart/window/wxplotinfos.h"
#include "plugins/addon_chart/window/wxplotwindow.h"
#include "plugins/plotter/wxplottercontainer.h"
#include "plugins/plotter/wxplotterevent.h"
#include "plugins/plotter/wxplotterhint.h"
#include "plugins/plotter/wxplotterpainters.h"
#include "plugins/plotter/wxplotterruler.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

// The source is made in the initialiser list, ahead of the windows that receive a reference or
// pointer to it. The frame owns it; the destructor takes it away from the plot before it goes.
JVPlotFrame::JVPlotFrame(JVPlugApp& app)
    : JVSharedPluginFrame(app, _("Plot"), wxDefaultSize),
      m_source(std::make_unique<wxPlotSource>(app))
{
    // Looking for the file first avoids wxWidgets' error message for a picture that is not
    // installed; the frame then simply keeps the icon it has.
    const wxString icon = wxString::Format("%s/resources/icons/addon_chart.png", app.GetAppDir());
    if (wxFileName::FileExists(icon))
        SetIcon(wxIcon(icon, wxBITMAP_TYPE_PNG));
    // Runs before the plot is created, so nothing it calls may touch m_plot, m_label or m_caption.
    CreateBars();

    m_infos = new wxPlotInfos(this, app, *m_source);
    m_container = new wxPlotterContainer(this);
    m_container->AddScrollBar();
    // The id matters: the two zoom events at the end of this constructor are bound for ID_PLOT
    // only.
    m_plot =
        new wxPlotWindow(m_container, ID_PLOT, wxDefaultPosition, wxSize(100, 100), wxBORDER_NONE);
    const wxPlotterEntry entry =
        m_container->AddPlot(wxPLOTTER_ENTRY_LABEL | wxPLOTTER_ENTRY_CAPTION, m_plot);
    m_label = entry.m_label;
    m_caption = entry.m_caption;
    wxFont font = GetFont();
    font.SetPointSize(14);
    m_caption->SetFont(font);
    m_caption->SetLabel(_("measuring cycle"));
    m_label->SetFont(font);
    m_label->SetLabel(_("[none]"));

    // The count is set before the plot gets the source, so the plot never sees a source with an
    // unset count.
    m_source->SetCount(0);
    m_plot->SetSource(m_source.get());
    // No pointer to the rulers is kept here; OnMenu and the context menu reach them through the
    // plot's GetXRuler and GetYRuler.
    new wxPlotterRulerX(m_plot);
    new wxPlotterRulerY(m_plot);
    // Brush 3 is the bar fill, stored as "graph_alternate". A loaded configuration may replace
    // this green.
    m_plot->SetBrush(3, wxBrush(wxColour(0, 200, 0)));

    // Mouse events do not climb to the parent window as command events do, so the frame's handlers
    // are bound on the plot itself.
    m_plot->Bind(wxEVT_RIGHT_DOWN, &JVPlotFrame::OnPlotRightDown, this);
    m_plot->Bind(wxEVT_LEFT_DCLICK, &JVPlotFrame::OnPlotDoubleClick, this);
    // The toolkit gives the wheel to the window under the mouse, not to the frame.
    m_plot->Bind(wxEVT_MOUSEWHEEL, &JVPlotFrame::OnMouseWheel, this);
    // Zoom mode and panning exclude each other: panning is connected exactly while m_zoomMode is
    // false. The zoom command in OnMenu keeps this pairing.
    m_zoomMode = false;
    ConnectPan();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_infos, 0, wxEXPAND);
    sizer->Add(m_container, 1, wxEXPAND);
    SetSizerAndFit(sizer);

    // The handler list is shared by the whole program and owns its entries, hence the test before
    // adding a second one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);

    // Bound without an id, so it receives tool clicks too, which wxWidgets sends as the same event
    // type. OnMenu sorts them out by id.
    Bind(wxEVT_MENU, &JVPlotFrame::OnMenu, this);
    Bind(wxEVT_PLOTTER_ZOOM_BEGIN, &JVPlotFrame::OnZoomBegin, this, ID_PLOT);
    Bind(wxEVT_PLOTTER_ZOOM_END, &JVPlotFrame::OnZoomEnd, this, ID_PLOT);
    // The frame waits for the controller's registration.
    Disable();
}

JVPlotFrame::~JVPlotFrame()
{
    // The windows go after the frame's members: none of them may read the source then.
    m_plot->SetSource(nullptr);
}

wxMenuBar* JVPlotFrame::CreateMenuBar()
{
    wxMenuBar* bar = JVSharedPluginFrame::CreateMenuBar();
    auto* view = new wxMenu;
    view->AppendCheckItem(ID_FOLLOW, _("Follow last value"));
    // Starts checked like the tool of the same id in CreateToolBar; SetFollowTool keeps the two in
    // step afterwards.
    view->Check(ID_FOLLOW, true);
    bar->Append(view, _("View"));
    auto* extras = new wxMenu;
    extras->Append(ID_SCREENSHOT, _("Save plot as image file"));
    bar->Append(extras, _("Extras"));
    return bar;
}

wxToolBar* JVPlotFrame::CreateToolBar()
{
    wxToolBar* bar = JVSharedPluginFrame::CreateToolBar();
    bar->AddTool(ID_SCREENSHOT, _("Screenshot"), ToolPicture("saveimage.png", wxART_FILE_SAVE),
                 _("Save as image file"));
    bar->AddCheckTool(ID_ZOOM_MODE, _("Zoom"), ToolPicture("viewmag.png", wxART_FIND), wxNullBitmap,
                      _("Enable zoom"));
    bar->AddTool(ID_ZOOM_OUT, _("Zoom out"), ToolPicture("viewmag-.png", wxART_MINUS),
                 _("Zoom out of the graph"));
    bar->AddTool(ID_ZOOM_IN, _("Zoom in"), ToolPicture("viewmag+.png", wxART_PLUS),
                 _("Zoom into the graph"));
    bar->AddTool(ID_ZOOM_FIT, _("Zoom to window"), ToolPicture("viewmagfit.png", wxART_FULL_SCREEN),
                 _("Fit graph to window"));
    // A check tool, because its state is read back: IsFollowToolOn asks it whether the user wants
    // to follow.
    bar->AddCheckTool(ID_FOLLOW, _("Scroll automatically"),
                      ToolPicture("follow_right.png", wxART_GO_FORWARD), wxNullBitmap,
                      _("Follow the current value"));
    bar->ToggleTool(ID_FOLLOW, true);
    return bar;
}

void JVPlotFrame::UpdatePointCount()
{
    JVPlugSrc* source = GetApp().GetSource();
    // The order counts: with no source in the application, the zero set below must be the last
    // word after Update.
    m_source->Update();
    if (!source)
        m_source->SetCount(0);
}

void JVPlotFrame::OnModeChanged(JVEvent&)
{
    // The shared frame's row counter stays as it is: the next tick measures from it.
    m_source->Changed();
    UpdatePointCount();
    // Follow ends before the view goes back to the first point, so that the redraw does not have
    // to hold both the start and the newest value in view.
    m_plot->ClearFlags(wxPLOTTER_FOLLOW);
    m_plot->SetStartIndex(0);
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
}

void JVPlotFrame::OnValuesAdded(JVRqListChangeEvent& event)
{
    JVSharedPluginFrame::OnValuesAdded(event);
    m_source->Changed();
    UpdatePointCount();
    // Only the first added value names the axis label. An empty list leaves the label as it is.
    if (!event.GetChangeList().empty())
        m_label->SetLabel(event.GetChangeList().front().GetDisplayName());
    // Unlike a mode change or a removal, which end follow and go back to the first point, new
    // values switch on both follow and autoscale.
    m_plot->SetFlags(wxPLOTTER_FOLLOW | wxPLOTTER_AUTOSCALE);
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
}

void JVPlotFrame::OnValuesRemoved(JVRqListChangeEvent& event)
{
    JVSharedPluginFrame::OnValuesRemoved(event);
    m_source->Changed();
    UpdatePointCount();
    m_plot->ClearFlags(wxPLOTTER_FOLLOW);
    m_plot->SetStartIndex(0);
    m_label->SetLabel(_("[none]"));
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
}

void JVPlotFrame::RefreshValues()
{
    // One refresh goes from data to screen: count, columns, hint, a possible fit, then drawing.
    // The hint and the fit come after the columns so that they work on the new values.
    UpdatePointCount();
    m_plot->Redraw(wxPLOTTER_REDRAW_COLUMNS);
    // The zoom command hides the hint, and this test keeps the next refresh from touching it while
    // the mode lasts.
    if (!m_zoomMode)
        UpdateHint();
    // With so few columns the fit is repeated on each refresh, whatever the autoscale flag says:
    // at 3 used columns the axis is fitted, from 4 on it is not.
    if (m_plot->GetModel().GetUsedColumns() < 4)
        m_plot->AutoScale();
    m_plot->Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
}

void JVPlotFrame::LoadSettings(tinyxml2::XMLElement* config)
{
    // The follow tool stays as the user left it: a configuration without "parameters" (the
    // controller's default one) would otherwise switch it off, and every fit after it would
    // stop following.
    m_plot->Load(config);
}

void JVPlotFrame::SaveSettings(tinyxml2::XMLElement* config)
{
    m_plot->Save(config);
}

void JVPlotFrame::SetFollowTool(bool on)
{
    // Either bar may be missing. ToggleTool sends no event, so calling this from OnMenu does not
    // lead back into it.
    if (wxToolBar* bar = GetToolBar())
        bar->ToggleTool(ID_FOLLOW, on);
    if (wxMenuBar* menus = GetMenuBar())
        if (menus->FindItem(ID_FOLLOW))
            menus->Check(ID_FOLLOW, on);
}

bool JVPlotFrame::IsFollowToolOn() const
{
    // Reports the user's choice, not the plot's flag. The two can differ: OnModeChanged clears the
    // flag and leaves the tool alone. Without a tool bar the answer is false.
    const wxToolBar* bar = GetToolBar();
    return bar && bar->GetToolState(ID_FOLLOW);
}

void JVPlotFrame::FitAll()
{
    // The width first: the values are fitted to the columns of every point, not to those a
    // zoom left on the screen.
    m_plot->FitToWidth();
    m_plot->UpdateColumns(true);
    m_plot->AutoScale();
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    // The user's choice is taken from the tool, so a fit brings back a follow that panning or
    // zooming had ended. With the tool off, nothing is cleared here.
    if (IsFollowToolOn())
        m_plot->SetFlags(wxPLOTTER_FOLLOW);
}

void JVPlotFrame::OnMenu(wxCommandEvent& event)
{
    // The shared frame sees every command first; the switch then handles the plot's own. Menu bar,
    // tool bar and context menu share the ids, so each command has one place.
    JVSharedPluginFrame::OnMenu(event);
    switch (event.GetId())
    {
    case ID_AUTORANGE:
    case ID_AUTOSCALE:
    {
        const unsigned flag =
            event.GetId() == ID_AUTORANGE ? wxPLOTTER_AUTORANGE : wxPLOTTER_AUTOSCALE;
        // The plot's flag decides the direction, not the event. Switching on redraws at once to
        // show the effect; switching off leaves the picture as it stands.
        if (m_plot->GetFlags() & flag)
            m_plot->ClearFlags(flag);
        else
        {
            m_plot->SetFlags(flag);
            m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        }
        break;
    }
    case ID_FOLLOW:
        // Here the event's check state decides, so every control that sends ID_FOLLOW must be a
        // checkable one.
        if (event.IsChecked())
        {
            m_plot->SetFlags(wxPLOTTER_FOLLOW);
            m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        }
        else
            m_plot->ClearFlags(wxPLOTTER_FOLLOW);
        // The click changed only the control it came from; this brings the tool and the menu item
        // to the same state.
        SetFollowTool(event.IsChecked());
        break;
    case ID_FIT_WIDTH:
        m_plot->FitToWidth();
        m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        break;
    case ID_ZOOM_MODE:
        // The field is flipped whatever the event says, and the tool is then set from it, as the
        // command may have come from the context menu.
        m_zoomMode = !m_zoomMode;
        if (m_zoomMode)
        {
            DisconnectPan();
            m_plot->GetHint()->Hide();
        }
        else
            ConnectPan();
        if (wxToolBar* bar = GetToolBar())
            bar->ToggleTool(ID_ZOOM_MODE, m_zoomMode);
        break;
    case ID_SPLINE:
    case ID_LINES:
    case ID_BARS:
        m_plot->SetGraphPainter(event.GetId() == ID_SPLINE  ? wxPLOTTER_PAINTER_SPLINE
                                : event.GetId() == ID_LINES ? wxPLOTTER_PAINTER_LINES
                                                            : wxPLOTTER_PAINTER_BARS);
        // The painter only changes how the columns are drawn, so they are not computed again.
        m_plot->Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
        break;
    case ID_YRULER:
        if (wxPlotterRulerY* ruler = m_plot->GetYRuler())
            ruler->Show(!ruler->IsShown());
        m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        break;
    case ID_XRULER:
        if (wxPlotterRulerX* ruler = m_plot->GetXRuler())
            ruler->Show(!ruler->IsShown());
        m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        break;
    case ID_ZOOM_OUT:
        // The sign is the one JVPlotZoomBoth uses: +1 zooms out, -1 zooms in.
        ZoomBoth(+1);
        break;
    case ID_ZOOM_IN:
        ZoomBoth(-1);
        break;
    case ID_ZOOM_FIT:
        FitAll();
        break;
    case ID_SCREENSHOT:
        SaveScreenshot();
        break;
    default:
        break;
    }
}

void JVPlotFrame::OnPlotRightDown(wxMouseEvent& event)
{
    // The menu can live on the stack because a popup returns only after it has closed; the submenu
    // belongs to it once appended. Its check marks are taken afresh from the plot on each opening,
    // so they need no syncing. The click position goes from plot to screen to frame coordinates,
    // since the frame shows the menu.
    wxMenu menu;
    auto* appearance = new wxMenu;
    // With no painter the kind is -1, and none of the three appearance items is checked.
    const int kind = m_plot->GetGraphPainter() ? m_plot->GetGraphPainter()->GetType() : -1;
    appearance->AppendCheckItem(ID_BARS, _("Bars"))->Check(kind == wxPLOTTER_PAINTER_BARS);
    appearance->AppendCheckItem(ID_SPLINE, _("Spline"))->Check(kind == wxPLOTTER_PAINTER_SPLINE);
    appearance->AppendCheckItem(ID_LINES, _("Lines"))->Check(kind == wxPLOTTER_PAINTER_LINES);
    menu.AppendSubMenu(appearance, _("Appearance"));
    menu.AppendSeparator();
    const unsigned flags = m_plot->GetFlags();
    menu.AppendCheckItem(ID_AUTORANGE, _("Autorange"))->Check(flags & wxPLOTTER_AUTORANGE);
    menu.AppendCheckItem(ID_AUTOSCALE, _("Autoscale"))->Check(flags & wxPLOTTER_AUTOSCALE);
    menu.AppendCheckItem(ID_FOLLOW, _("Follow"))->Check(flags & wxPLOTTER_FOLLOW);
    menu.AppendCheckItem(ID_XRULER, _("X Ruler"))
        ->Check(m_plot->GetXRuler() && m_plot->GetXRuler()->IsShown());
    menu.AppendCheckItem(ID_YRULER, _("Y Ruler"))
        ->Check(m_plot->GetYRuler() && m_plot->GetYRuler()->IsShown());
    menu.AppendCheckItem(ID_ZOOM_MODE, _("Enable zoom"))->Check(m_zoomMode);
    menu.Append(ID_FIT_WIDTH, _("Zoom to width"));
    // The commands come to the frame, whose menu handler carries them out.
    JVPluginPopupMenu(this, &menu, ScreenToClient(m_plot->ClientToScreen(event.GetPosition())));
}

void JVPlotFrame::OnPlotDoubleClick(wxMouseEvent&)
{
    FitAll();
}

} // namespace yrk
