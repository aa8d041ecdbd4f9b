// The plot window: one series from a wxPlotterSource, reduced to one min/max column per pixel,
// drawn by a graph painter into an off-screen buffer with optional rulers, zoomed by a rubber
// band. What it decides lives in its wxPlotterModel (core/); the window measures, draws and
// forwards the mouse.
#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "plugins/plotter/core/model/wxplottermodel.h"
#include "plugins/plotter/wxplotterevent.h"

class wxDC;
class wxRegion;
class wxPlotterContainer;
class wxPlotterGraphPainter;
class wxPlotterRuler;
class wxPlotterRulerX;
class wxPlotterRulerY;

// Redraw flags.
enum
{
    wxPLOTTER_REDRAW_COLUMNS = 1, // new data: the column cache is filled again
    wxPLOTTER_REDRAW_RENDER = 2,  // the buffer is drawn again
    wxPLOTTER_REDRAW_SHOW = 4,    // the buffer is put on the screen
    wxPLOTTER_REDRAW_ALL = 8
};

// The pens, brushes and text colour of a plot; the two distances are in the model.
struct wxPlotterVisuals
{
    wxPlotterVisuals();

    // 0 background, 1 rulers, 2 zoom rectangle ("mag"), 3 bar fill.
    wxBrush m_brushes[4];
    // 0 graph, 1 zero line, 2 help lines, 3 thin help lines.
    wxPen m_pens[4];
    wxColour m_textColour;
};

class wxPlotterWindow : public wxWindow
{
public:
    wxPlotterWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);
    ~wxPlotterWindow() override;

    // --- source, flags, painter
    void SetSource(wxPlotterSource* source) { m_model.SetSource(source); }
    wxPlotterSource* GetSource() const { return m_model.GetSource(); }
    void SetFlags(unsigned flags) { m_model.SetFlags(flags); }
    void ClearFlags(unsigned flags) { m_model.ClearFlags(flags); }
    unsigned GetFlags() const { return m_model.GetFlags(); }
    void SetGraphPainter(int kind);
    wxPlotterGraphPainter* GetGraphPainter() const { return m_painter; }
    const std::vector<wxPlotterGraphPainter*>& GetGraphPainters() const { return m_painters; }

    // --- the pipeline: bits of wxPLOTTER_REDRAW_*; with a region only its rectangles.
    void UpdateColumns(bool skipAuto);
    void Redraw(int flags, const wxRegion* region = nullptr);

    // --- the axes
    void FitToWidth() { m_model.FitToWidth(); }
    void AutoScale();
    bool IsRangeFitted() const { return m_model.IsRangeFitted(); }
    bool SetYRange(double top, double bottom) { return m_model.SetYRange(top, bottom); }
    void GetYRange(double& top, double& bottom) const { m_model.GetYRange(top, bottom); }
    bool ApplyYScale(double scale) { return m_model.ApplyYScale(scale); }
    bool ZoomY(double factor) { return m_model.ZoomY(factor); }
    bool SetYScale(double scale) { return m_model.SetYScale(scale); }
    bool SetValueRange(double top, double bottom) { return m_model.SetValueRange(top, bottom); }
    void SetScaleType(int type) { m_model.SetScaleType(type); }
    void UpdateYRuler(int flags) { m_model.UpdateYRuler(flags); }
    int64_t ValueToPixels(double v) const { return m_model.ValueToPixels(v); }
    double PixelToValue(double row) const { return m_model.PixelToValue(row); }
    wxRect GetPlotRect() const;
    int GetYRulerWidth() const { return m_model.GetYRulerWidth(); }
    // The column whose point lies nearest to client column x, and where its point lies.
    bool GetColumnAt(int x, const wxPlotterColumn** column, wxPoint& point) const;
    // The column whose pixels client column x belongs to (a bar), and where its point lies.
    bool GetColumnOfPixel(int x, const wxPlotterColumn** column, wxPoint& point) const;
    int GetXZoom() const { return m_model.GetXZoom(); }
    void SetXZoom(int zoom) { m_model.SetXZoom(zoom); }
    unsigned GetStartIndex() const { return m_model.GetStartIndex(); }
    void SetStartIndex(unsigned start) { m_model.SetStartIndex(start); }
    int64_t GetOrigin() const { return m_model.GetOrigin(); }
    void SetOrigin(int64_t origin) { m_model.SetOrigin(origin); }
    void SetMinDeltaY(int pixels) { m_model.SetMinDeltaY(pixels); }
    int GetMinDeltaY() const { return m_model.GetMinDeltaY(); }
    void SetLabelSpacing(int columns) { m_model.SetLabelSpacing(columns); }
    int GetLabelSpacing() const { return m_model.GetLabelSpacing(); }

    // --- the look
    void SetBrush(int index, const wxBrush& brush);
    void SetPen(int index, const wxPen& pen);
    void SetTextColour(const wxColour& colour) { m_visuals.m_textColour = colour; }
    const wxPlotterVisuals& GetVisuals() const { return m_visuals; }

    // --- rulers and container
    void AttachRuler(wxPlotterRuler* ruler);
    void DetachRuler(int orientation);
    wxPlotterRulerX* GetXRuler() const { return m_xRuler; }
    wxPlotterRulerY* GetYRuler() const { return m_yRuler; }
    void ShowYRuler(bool show);
    void SetContainer(wxPlotterContainer* container) { m_container = container; }
    wxPlotterContainer* GetContainer() const { return m_container; }

    wxPlotterModel& GetModel() { return m_model; }
    const wxPlotterModel& GetModel() const { return m_model; }
    const wxBitmap& GetBuffer() const { return m_buffer; }
    const wxPlotterZoomRect& GetZoomRect() const { return m_zoomRect; }
    // One line of the window's state for the test notes.
    wxString DescribeState() const;

protected:
    virtual void OnPaint(wxPaintEvent& event);
    // The base behaviour of a size change; programs override it and call it.
    virtual void OnSizeChanged(wxSizeEvent& event);
    virtual void OnMouse(wxMouseEvent& event);
    virtual void Render(wxDC& dc, const wxRegion* region);
    void DrawGraph(wxDC& dc);

private:
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void PostExceeded();
    void RecreateBuffer();

    wxPlotterModel m_model;
    wxBitmap m_buffer;
    wxPlotterRulerX* m_xRuler = nullptr;
    wxPlotterRulerY* m_yRuler = nullptr;
    wxPlotterZoomRect m_zoomRect;
    wxPlotterVisuals m_visuals;
    std::vector<wxPlotterGraphPainter*> m_painters;
    wxPlotterGraphPainter* m_painter = nullptr;
    wxPlotterContainer* m_container = nullptr;
};
