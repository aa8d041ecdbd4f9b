/*
 * Builds the harmonics window and keeps its bars, axis range, label and hint in step with the
 * data. Mode changes, added or removed values, refreshes and zoom steps go through RefreshBars,
 * which updates the source, lets the plot read it and then adjusts the axis. A spectrum's label is
 * set after that, because it depends on the column the update found. The hint is also polled by a
 * timer and reads the columns the plot holds at that moment.
 */
#include "plugins/addon_bars/jvharmframe.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "plugins/addon_bars/jvharmplot.h"
#include "plugins/plotter/core/model/wxplotterzoom.h"
#include "plugins/plotter/wxplottercontainer.h"
#include "plugins/plotter/wxplotterhint.h"
#include "plugins/plotter/wxplotterpainters.h"
#include "plugins/plotter/wxplotterruler.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

JVHarmFrame::JVHarmFrame(JVPlugApp& app)
    : JVSharedPluginFrame(app, _("Harmonics"), wxDefaultSize), m_timer(this, ID_HINT_TIMER),
      m_source(std::make_unique<JVHarmSource>(app))
{
    // wxIcon logs an error for a file it cannot load, so a missing icon is passed over here.
    const wxString icon = wxString::Format("%s/resources/icons/addon_bars.png", app.GetAppDir());
    if (wxFileName::FileExists(icon))
        SetIcon(wxIcon(icon, wxBITMAP_TYPE_PNG));
    CreateBars();

    m_container = new wxPlotterContainer(this);
    m_container->AddScrollBar();
    m_plot = new JVHarmPlot(m_container, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    m_plot->SetYScale(25.0);
    const wxPlotterEntry entry =
        m_container->AddPlot(wxPLOTTER_ENTRY_LABEL | wxPLOTTER_ENTRY_CAPTION, m_plot);
    m_label = entry.m_label;
    m_caption = entry.m_caption;
    wxFont font = GetFont();
    font.SetPointSize(12);
    m_caption->SetFont(font);
    m_caption->SetLabel(_("harmonics"));
    m_label->SetFont(font);
    m_label->SetLabel(_("[none]"));

    m_plot->SetHarmSource(m_source.get());
    new wxPlotterRulerX(m_plot);
    new wxPlotterRulerY(m_plot);

    m_plot->SetBrush(0, *wxWHITE_BRUSH);
    m_plot->SetBrush(1, *wxWHITE_BRUSH);
    m_plot->SetPen(0, *wxTRANSPARENT_PEN);
    m_plot->SetBrush(3, wxBrush(wxColour(31, 81, 165)));
    m_plot->SetPen(2, wxPen(wxColour(247, 148, 71), 1, wxPENSTYLE_SHORT_DASH));
    m_plot->SetPen(3, wxPen(wxColour(150, 150, 150), 1, wxPENSTYLE_SHORT_DASH));
    m_plot->SetTextColour(*wxBLACK);
    // One label every 100 columns: the bars are numbered by the hint, not the ruler.
    m_plot->SetLabelSpacing(100);
    m_plot->SetGraphPainter(wxPLOTTER_PAINTER_BARS);
    if (auto* bars = dynamic_cast<wxPlotterGraphBars*>(m_plot->GetGraphPainter()))
    {
        // Bars grow from the axis floor rather than from 0, which has no place on a logarithmic
        // axis. The cast needs the bar painter to be installed first.
        bars->SetBaseValue(JVHarmSource::Floor);
        bars->SetGap(2);
    }
    m_plot->SetScaleType(wxPLOTTER_SCALE_LOG);
    m_plot->GetYRuler()->SetThinLines(true);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_container, 1, wxEXPAND);
    SetSizer(sizer);

    Bind(wxEVT_MENU, &JVHarmFrame::OnMenu, this);
    // The toolkit gives the wheel to the window under the mouse, not to the frame.
    m_plot->Bind(wxEVT_MOUSEWHEEL, &JVHarmFrame::OnMouseWheel, this);
    Bind(wxEVT_TIMER, &JVHarmFrame::OnHintTimer, this, ID_HINT_TIMER);
    // Polling every 100 ms keeps the hint right when the bars change under a mouse that does not
    // move.
    m_timer.Start(HintMs);
}

JVHarmFrame::~JVHarmFrame()
{
    m_timer.Stop();
    // The windows go after the frame's members: none of them may read the source then.
    m_plot->SetHarmSource(nullptr);
}

wxMenuBar* JVHarmFrame::CreateMenuBar()
{
    wxMenuBar* bar = JVSharedPluginFrame::CreateMenuBar();
    auto* view = new wxMenu;
    view->AppendCheckItem(ID_LOG_SCALE, _("Logarithmic scale"));
    // Must agree with the scale type the constructor gives the plot; afterwards OnMenu follows the
    // state of this item.
    view->Check(ID_LOG_SCALE, true);
    view->AppendSeparator();
    view->Append(ID_ZOOM_OUT, _("Zoom out"));
    view->Append(ID_ZOOM_IN, _("Zoom in"));
    view->Append(ID_FIT_WIDTH, _("Zoom to window width"));
    bar->Append(view, _("View"));
    return bar;
}

wxToolBar* JVHarmFrame::CreateToolBar()
{
    wxToolBar* bar = JVSharedPluginFrame::CreateToolBar();
    // The tools share their ids with the menu items, so OnMenu serves both.
    bar->AddTool(ID_ZOOM_OUT, _("Zoom out"), ToolPicture("viewmag-.png", wxART_MINUS),
                 _("Zoom out of the graph"));
    bar->AddTool(ID_ZOOM_IN, _("Zoom in"), ToolPicture("viewmag+.png", wxART_PLUS),
                 _("Zoom into the graph"));
    bar->AddTool(ID_FIT_WIDTH, _("Zoom to window"),
                 ToolPicture("viewmaghoriz.png", wxART_FULL_SCREEN), _("Fit graph to window"));
    return bar;
}

void JVHarmFrame::OnModeChanged(JVEvent& event)
{
    JVSharedPluginFrame::OnModeChanged(event);
    RefreshBars();
    LabelSpectrumBars();
}

void JVHarmFrame::OnValuesAdded(JVRqListChangeEvent& event)
{
    JVSharedPluginFrame::OnValuesAdded(event);
    // This is the first added value, which in a viewed spectrum may be the frequency axis;
    // LabelSpectrumBars below then puts the bars' own name in its place.
    if (!event.GetChangeList().empty())
        m_label->SetLabel(event.GetChangeList().front().GetDisplayName());
    RefreshBars();
    LabelSpectrumBars();
    m_plot->FitToWidth();
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
}

void JVHarmFrame::OnValuesRemoved(JVRqListChangeEvent& event)
{
    JVSharedPluginFrame::OnValuesRemoved(event);
    // The label names what the bars now show: the first value left, or none.
    const std::vector<JVRq>& left = GetApp().GetRequests();
    m_label->SetLabel(left.empty() ? _("[none]") : left.front().GetDisplayName());
    RefreshBars();
    LabelSpectrumBars();
}

// The index is clamped because a spectrum without a magnitude column reports -1, which as size_t
// would be huge; it falls back to column 0. Null means that the application has no such column.
// The pointer goes into the application's own vector, so it must not be kept across a change of
// the columns.
JVPlugColumn* JVHarmFrame::BarColumn()
{
    std::vector<JVPlugColumn>& columns = GetApp().GetColumns();
    const size_t bar = m_source->IsSpectrum() ? size_t(std::max(0, m_source->GetBarColumn())) : 0;
    return bar < columns.size() ? &columns[bar] : nullptr;
}

// Call it after RefreshBars, since IsSpectrum and the bar column are those of the last Update. The
// name is found from the bar column through its request index; live data, or an index outside the
// requests, leaves the label as it was.
void JVHarmFrame::LabelSpectrumBars()
{
    if (!m_source->IsSpectrum() || m_source->GetBarColumn() < 0)
        return;
    const std::vector<JVRq>& requests = GetApp().GetRequests();
    const JVPlugColumn* column = BarColumn();
    if (column && size_t(column->m_requestIndex) < requests.size())
        m_label->SetLabel(requests[size_t(column->m_requestIndex)].GetDisplayName());
}

void JVHarmFrame::RefreshValues()
{
    UpdateHint();
    RefreshBars();
}

// Update drops the maximum to the floor, and the column redraw raises it again as the plot reads
// the points, so the comparison must come after that redraw. With 5.0 before and a new row peaking
// at 3.0, the maximum is put back to 5.0 and the axis stays; a later peak of 8.0 stretches the
// axis to 1e-6 to 8.0. Without putting it back, the next row at 4.0 would count as growth and
// shrink the axis.
void JVHarmFrame::RefreshBars()
{
    const double before = m_source->GetMaximum();
    m_source->Update();
    m_plot->Redraw(wxPLOTTER_REDRAW_COLUMNS);
    // The axis grows with a larger magnitude and keeps its range when it goes away.
    if (m_source->GetMaximum() > before)
        m_plot->SetValueRange(m_source->GetMaximum(), JVHarmSource::Floor);
    else
        m_source->SetMaximum(before);
    m_plot->Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
}

// Just the sign of the direction counts: negative zooms in, anything else, 0 included, zooms out
// by one step.
void JVHarmFrame::StepZoom(int direction)
{
    m_plot->SetXZoom(wxPlotterWheelXZoom(m_plot->GetXZoom(), direction < 0 ? -1 : 1));
    RefreshBars();
}

void JVHarmFrame::OnMenu(wxCommandEvent& event)
{
    JVSharedPluginFrame::OnMenu(event);
    switch (event.GetId())
    {
    case ID_LOG_SCALE:
        m_plot->SetScaleType(event.IsChecked() ? wxPLOTTER_SCALE_LOG : wxPLOTTER_SCALE_LINEAR);
        // The range is given again here because RefreshBars sets it only when the maximum grows,
        // and a change of scale does not make it grow. At the floor itself there is nothing to
        // span: the range would run from 1e-6 to 1e-6.
        if (m_source->GetMaximum() > JVHarmSource::Floor)
            m_plot->SetValueRange(m_source->GetMaximum(), JVHarmSource::Floor);
        RefreshBars();
        break;
    case ID_FIT_WIDTH:
        m_plot->FitToWidth();
        m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        break;
    case ID_ZOOM_OUT:
        StepZoom(+1);
        break;
    case ID_ZOOM_IN:
        StepZoom(-1);
        break;
    // Commands of the shared frame, already handled by the base call above, leave without touching
    // the hint.
    default:
        return;
    }
    UpdateHint();
}

// The raw rotation is passed on, so an event of 120 and one of 240 both make a single step.
void JVHarmFrame::OnMouseWheel(wxMouseEvent& event)
{
    StepZoom(event.GetWheelRotation());
}

void JVHarmFrame::OnHintTimer(wxTimerEvent&)
{
    UpdateHint();
}

// Works from the mouse's screen position instead of an event, so that the timer, a menu command
// and a refresh can all call it. The bounds are tested before the plot is asked for a column, and
// the column pointer is tested before it is read; when one test fails, the hint is hidden.
void JVHarmFrame::UpdateHint()
{
    wxPlotHint* hint = m_plot->GetHint();
    std::vector<JVPlugColumn>& columns = GetApp().GetColumns();
    const wxPoint mouse = m_plot->ScreenToClient(wxGetMousePosition());
    const wxSize client = m_plot->GetClientSize();
    const wxPlotterColumn* column = nullptr;
    wxPoint point;
    // The bar under the mouse: a bar spans the pixels from its point to the right, so over its
    // right half the nearest point would already be the next bar's.
    if (columns.empty() || mouse.x < 0 || mouse.y < 0 || mouse.x >= client.x ||
        mouse.y >= client.y || !m_plot->GetColumnOfPixel(mouse.x, &column, point) || !column ||
        column->m_empty)
    {
        if (hint->IsShown())
            hint->Hide();
        return;
    }
    const wxString label = wxString::FromUTF8(column->m_lastLabel);
    JVPlugColumn* bars = BarColumn();
    // The test above has ruled out an empty column list, so front() is valid when BarColumn finds
    // nothing.
    const wxString value = (bars ? *bars : columns.front()).m_formatter.Format(column->m_max);
    long n = 0;
    JVPlugSrc* source = GetApp().GetSource();
    wxString text;
    // Spectrum points are rows and their labels are the point index in decimal, so the label "12"
    // reads back as row 12 of the recording. Without a source or a number to read, the plain text
    // without a frequency is used.
    if (m_source->IsSpectrum() && source && label.ToLong(&n) && n >= 0)
    {
        // The bin's frequency: column 0 of the spectrum recording.
        wxString frequency;
        source->GetRecordedValueText(uint32_t(n), 0, frequency);
        text = wxString::Format(_("(Harmonic %s (%s), y = %s)"), label, frequency, value);
    }
    else
        text = wxString::Format(_("(Harmonic %s, y = %s)"), label, value);
    hint->SetText(text);
    hint->Move(50, 1);
    if (!hint->IsShown())
        hint->Show();
}

} // namespace yrk
