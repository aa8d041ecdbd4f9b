// Everything a plot window decides, without the window: the column cache and how it is filled,
// the vertical scale with its ticks, the x zoom and the start index, following, fitting, the
// layout of the plot area and the rulers, the zoom rectangle's effect and the scroll bar's
// numbers. The window (plugins/plotter/wxplotterwindow.h) feeds it sizes and input and draws
// what it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/plotter/core/data/wxplotterenvelope.h"
#include "plugins/plotter/core/data/wxplottersource.h"
#include "plugins/plotter/core/scale/wxplotterscale.h"
#include "plugins/plotter/core/scale/wxplotterticks.h"

// Mode flags.
enum
{
    wxPLOTTER_FOLLOW = 1,
    wxPLOTTER_AUTORANGE = 2,
    wxPLOTTER_AUTOSCALE = 4
};

// State flags.
enum
{
    wxPLOTTER_STATE_NOT_EMPTY = 1,
    wxPLOTTER_STATE_LAYOUT_DONE = 2,
    wxPLOTTER_STATE_ORIGIN_LOADED = 4
};

// What AutoRange did.
enum
{
    wxPLOTTER_RANGE_RESCALED = 1,
    wxPLOTTER_RANGE_SHIFTED = 2,
    wxPLOTTER_RANGE_UNCHANGED = 4
};

struct wxPlotterRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The vertical ruler's state: visibility, step, ticks and width.
struct wxPlotterYAxis
{
    bool m_attached = false;
    bool m_visible = true;
    bool m_thinLines = true;
    bool m_needsRepaint = false;
    double m_step = 1.0;
    int m_width = 0;
    std::vector<wxPlotterTick> m_ticks;
};

// The scroll bar's numbers (all ints, as the toolkit's scroll bar takes them).
struct wxPlotterScrollState
{
    int m_position = 0;
    int m_thumb = 0;
    int m_range = 0;
    int m_page = 0;
};

// What the window must do after a size change.
struct wxPlotterSizeResult
{
    bool m_recreateBuffer = false;
    bool m_updateScrollBar = false;
};

class wxPlotterModel
{
public:
    static constexpr int XRulerHeight = 20;
    // The x zoom stays within these: -n pixels per point up to a whole screen, n points per
    // column up to what an unsigned index can count.
    static constexpr int MinXZoom = -100000;
    static constexpr int MaxXZoom = 1 << 30;

    // How wide a ruler label is in pixels; the window measures with its font.
    using TextWidth = std::function<int(const std::string&)>;

    wxPlotterModel();

    // --- source and flags
    void SetSource(wxPlotterSource* source);
    wxPlotterSource* GetSource() const { return m_source; }
    unsigned GetPointCount() const { return m_source ? m_source->GetCount() : 0; }
    void SetFlags(unsigned flags);
    void ClearFlags(unsigned flags) { m_mode &= ~flags; }
    unsigned GetFlags() const { return m_mode; }
    unsigned GetState() const { return m_state; }
    void SetStateFlags(unsigned flags) { m_state |= flags; }

    // --- layout
    // The client size the window has now; OnSizeChanged compares it with the last layout's.
    void SetClientSize(int width, int height);
    int GetClientWidth() const { return m_width; }
    int GetClientHeight() const { return m_height; }
    // The base behaviour of a size change (first layout, columns, autorange, ruler heights).
    wxPlotterSizeResult OnSizeChanged();
    bool CheckLayout();
    bool IsPlotAreaEmpty() const { return !(m_state & wxPLOTTER_STATE_NOT_EMPTY); }
    wxPlotterRect GetPlotRect() const;
    int GetYRulerWidth() const;
    int GetXRulerHeight() const;
    wxPlotterRect GetXRulerRect() const;
    wxPlotterRect GetYRulerRect() const;
    void AllocateColumns();
    void SetTextWidth(const TextWidth& measure) { m_textWidth = measure; }

    // --- rulers
    void AttachXRuler();
    void DetachXRuler() { m_hasXRuler = false; }
    bool HasXRuler() const { return m_hasXRuler; }
    void ShowXRuler(bool show) { m_xRulerVisible = show; }
    bool IsXRulerShown() const { return m_hasXRuler && m_xRulerVisible; }
    void AttachYRuler();
    void DetachYRuler();
    bool HasYRuler() const { return m_yAxis.m_attached; }
    void ShowYRuler(bool show);
    bool IsYRulerShown() const { return m_yAxis.m_attached && m_yAxis.m_visible; }
    wxPlotterYAxis& GetYAxis() { return m_yAxis; }
    const wxPlotterYAxis& GetYAxis() const { return m_yAxis; }
    // Bit 0 searches the tick step, bit 1 rebuilds the ticks.
    void UpdateYRuler(int flags);
    void SearchTickStep();
    // True when the ruler's width changed.
    bool RebuildTicks();

    // --- the column cache
    void UpdateColumns(bool skipAuto);
    const std::vector<wxPlotterColumn>& GetColumns() const { return m_columns; }
    unsigned GetUsedColumns() const { return m_used; }
    unsigned GetColumnCapacity() const { return unsigned(m_columns.size()); }
    double GetMaximum() const { return m_maximum; }
    double GetMinimum() const { return m_minimum; }
    int64_t GetTopPixel() const { return m_topPixel; }
    int64_t GetBottomPixel() const { return m_bottomPixel; }
    // An exceeded event waits after a fill: its top and bottom pixel; false when none.
    bool TakeExceeded(int64_t& top, int64_t& bottom);
    // The column whose point lies nearest to client column x, and where its point is: with
    // several pixels per point, the pointer between two points names the nearer one (the hint),
    // and the pixels of the newest point's span right of it name that point.
    bool GetColumnAt(int x, const wxPlotterColumn** column, int& pointX, int& pointY) const;
    // The column whose pixels client column x belongs to (a bar drawn from its point to the
    // right), and where its point is.
    bool GetColumnOfPixel(int x, const wxPlotterColumn** column, int& pointX, int& pointY) const;
    // Throws away what the envelope knows (after the source's values changed in place).
    void InvalidateCache() { m_envelope.Invalidate(); }
    const wxPlotterEnvelope& GetEnvelope() const { return m_envelope; }

    // --- x axis
    int GetXZoom() const { return m_xZoom; }
    // 0 becomes 1; beyond the limits is clamped.
    void SetXZoom(int zoom);
    unsigned GetStartIndex() const { return m_start; }
    void SetStartIndex(unsigned start) { m_start = start; }
    // Points per column: x zoom, or a fraction when zoomed in.
    double GetPointsPerColumn() const;
    int GetPixelsPerColumn() const { return m_xZoom < 0 ? -m_xZoom : 1; }
    void FitToWidth();
    int GetLabelSpacing() const { return m_labelSpacing; }
    // At least 1: a spacing of 0 would divide by zero.
    void SetLabelSpacing(int columns);

    // --- y axis
    wxPlotterScale& GetScale() { return m_scale; }
    const wxPlotterScale& GetScale() const { return m_scale; }
    int64_t ValueToPixels(double v) const { return m_scale.ValueToPixels(v); }
    double PixelToValue(double row) const { return m_scale.PixelToValue(row); }
    int64_t GetOrigin() const { return m_scale.GetOrigin(); }
    void SetOrigin(int64_t origin) { m_scale.SetOrigin(origin); }
    int GetScaleType() const { return m_scale.GetType(); }
    void SetScaleType(int type);
    double GetYScale() const { return m_scale.GetScale(); }
    // False when refused: a range that is empty, reversed or not finite, or one whose scale
    // would not be finite and above 0. Nothing changes then.
    bool SetYRange(double top, double bottom);
    void GetYRange(double& top, double& bottom) const;
    bool ApplyYScale(double scale);
    bool ZoomY(double factor);
    bool SetYScale(double scale);
    bool SetValueRange(double top, double bottom);
    int AutoRange();
    void AutoScale();
    bool IsRangeFitted() const;
    int GetMinDeltaY() const { return m_minDeltaY; }
    // At least 1: a distance of 0 would make the step search run for ever.
    void SetMinDeltaY(int pixels);

    // --- the zoom rectangle (normalised, in client pixels) and its effect
    // axes: bit 0 horizontal, bit 1 vertical.
    void ApplyZoomRect(const wxPlotterRect& rect, int axes);

    // --- the scroll bar of a container
    wxPlotterScrollState GetScrollState() const;

    // One line for the test notes: sizes, points, zoom, columns, scale, origin, flags, labels.
    std::string Describe() const;

private:
    void RecomputeColumnPixels();
    void FillColumn(wxPlotterColumn& column, unsigned first, unsigned end, bool useEnvelope);
    int MaxLinearTicks() const;
    int64_t PlotHeight() const { return GetPlotRect().height; }
    // Column c of the cache and where its point is; false beyond the used columns.
    bool ColumnResult(int64_t c, const wxPlotterColumn** column, int& pointX, int& pointY) const;

    std::vector<wxPlotterColumn> m_columns;
    unsigned m_used = 0;
    // The last used column holds the source's newest point (the last fill reached its end).
    bool m_newestShown = false;
    wxPlotterSource* m_source = nullptr;
    wxPlotterEnvelope m_envelope;
    wxPlotterPointReader m_reader;
    unsigned m_mode = 0;
    unsigned m_state = 0;
    wxPlotterScale m_scale;
    int m_xZoom = 1;
    int m_lastHeight = 1;
    int m_lastWidth = 1;
    int m_height = 0;
    int m_width = 0;
    int64_t m_topPixel = 0;
    int64_t m_bottomPixel = 0;
    double m_maximum = 0.0;
    double m_minimum = 0.0;
    unsigned m_start = 0;
    int m_minDeltaY = 25;
    int m_labelSpacing = 75;
    bool m_hasXRuler = false;
    bool m_xRulerVisible = true;
    wxPlotterYAxis m_yAxis;
    TextWidth m_textWidth;
    bool m_exceeded = false;
};
