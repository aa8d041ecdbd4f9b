// A plot plug-in for the tests (not a product): the shared plug-in frame around one plot window
// of the plotting library that shows the first value column of the data source, one point per
// row. It writes what happens to the notes of the plug-ins' test door
// (JUVANO_PLUGIN_TEST_NOTES) and is driven through its control file
// (JUVANO_PLUGIN_TEST_CONTROL).
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "plugins/plotter/wxplottercontainer.h"
#include "plugins/plotter/wxplotterruler.h"
#include "plugins/plotter/wxplotterwindow.h"
#include "plugins/shared/frame/jvsharedpluginframe.h"
#include "plugins/shared/rows/jvplotcolumnsource.h"
#include "src/gui/jvplugguiapp.h"

namespace
{

using namespace yrk;

// Connects three parties: the framework's events, a column source that reads the application's
// rows, and the plot that draws from that source. Each handler for a mode or value change lets the
// shared frame act first, then marks the source changed, updates it and redraws, in that order; a
// plain refresh only updates. Notes are written last, so a test that sees one knows the step is
// complete.
class PlotTestFrame : public JVSharedPluginFrame
{
public:
    explicit PlotTestFrame(JVPlugApp& app)
        : JVSharedPluginFrame(app, "Plot test", wxSize(600, 400)), m_source(app)
    {
        CreateBars();
        m_container = new wxPlotterContainer(this);
        m_container->AddScrollBar();
        m_plot = new wxPlotterWindow(m_container, 10009, wxDefaultPosition, wxSize(100, 100),
                                     wxBORDER_NONE);
        // The entry returns the label and caption created for this plot. Only the label is kept,
        // as it changes with the value.
        const wxPlotterEntry entry =
            m_container->AddPlot(wxPLOTTER_ENTRY_LABEL | wxPLOTTER_ENTRY_CAPTION, m_plot);
        m_label = entry.m_label;
        entry.m_caption->SetLabel("measuring cycle");
        m_label->SetLabel("[none]");
        m_plot->SetSource(&m_source);
        new wxPlotterRulerX(m_plot);
        new wxPlotterRulerY(m_plot);
        m_plot->SetBrush(3, wxBrush(wxColour(0, 200, 0)));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_container, 1, wxEXPAND);
        SetSizer(sizer);
        // This handler is bound after the shared frame's own set-up and is found first, which is
        // why it calls the base OnMenu itself.
        Bind(wxEVT_MENU, &PlotTestFrame::OnMenu, this);
        // The frame waits for the controller's registration.
        Disable();
    }

    void OnMenu(wxCommandEvent& event)
    {
        JVSharedPluginFrame::OnMenu(event);
        JVPluginTestNote(wxString::Format("command %d", event.GetId()));
    }

    void OnModeChanged(JVEvent& event) override
    {
        JVSharedPluginFrame::OnModeChanged(event);
        m_source.Changed();
        m_source.Update();
        // Following is switched on when a value is added; it is cleared here so that the view can
        // stay at the first row set next.
        m_plot->ClearFlags(wxPLOTTER_FOLLOW);
        m_plot->SetStartIndex(0);
        m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        JVPluginTestNote(wxString::Format("mode %d", GetApp().GetMode()));
    }
    void OnValuesAdded(JVRqListChangeEvent& event) override
    {
        JVSharedPluginFrame::OnValuesAdded(event);
        m_source.Changed();
        m_source.Update();
        // front() needs a non-empty list. With an empty one the old label stays and the note
        // reports 0 values.
        if (!event.GetChangeList().empty())
            m_label->SetLabel(event.GetChangeList().front().GetDisplayName());
        m_plot->SetFlags(wxPLOTTER_FOLLOW | wxPLOTTER_AUTOSCALE);
        m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
        JVPluginTestNote(wxString::Format("values added %zu label=%s", event.GetChangeList().size(),
                                          m_label->GetLabel()));
    }
    // Returns the label to the "[none]" of the constructor; unlike adding, it writes no note.
    void OnValuesRemoved(JVRqListChangeEvent& event) override
    {
        JVSharedPluginFrame::OnValuesRemoved(event);
        m_source.Changed();
        m_source.Update();
        m_label->SetLabel("[none]");
        m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    }
    void RefreshValues() override
    {
        m_source.Update();
        m_plot->Redraw(wxPLOTTER_REDRAW_COLUMNS);
        // Scales while the plot has few columns: with 3 used it rescales, from 4 on the scale is
        // left alone. It stands between computing the columns and rendering them, so the picture
        // shown already has the new scale.
        if (m_plot->GetModel().GetUsedColumns() < 4)
            m_plot->AutoScale();
        m_plot->Redraw(wxPLOTTER_REDRAW_RENDER | wxPLOTTER_REDRAW_SHOW);
        JVPluginTestNote(wxString::Format("refresh points=%u", m_source.GetCount()));
    }
    void LoadSettings(tinyxml2::XMLElement*) override {}
    void SaveSettings(tinyxml2::XMLElement*) override {}

    wxWindow* GetTestWindow() override { return m_plot; }
    // Appends to the shared frame's state as "key=value" parts separated by spaces, the form in
    // which PluginDoorProcess::Field looks a key up.
    wxString GetTestState() override
    {
        return JVSharedPluginFrame::GetTestState() + " " + m_plot->DescribeState() + " hint=-";
    }

private:
    JVPlotColumnSource m_source;
    wxPlotterContainer* m_container = nullptr;
    wxPlotterWindow* m_plot = nullptr;
    wxPlotterLabelY* m_label = nullptr;
};

class PlotTestApp : public JVPlugGuiApp
{
public:
    bool OnInit() override
    {
        // Returning false from OnInit makes wxWidgets end the program without entering the event
        // loop.
        if (!Init("Plot test"))
            return false;
        // One value, as the time plot: the controller's selection replaces it.
        SetMaxRequests(1);
        // Not shown here: the shared frame enables and shows itself when the registration event
        // arrives.
        auto* frame = new PlotTestFrame(*this);
        SetTopWindow(frame);
        frame->SetSize(600, 400);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(PlotTestApp);
