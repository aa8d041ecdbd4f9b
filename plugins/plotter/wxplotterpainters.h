// The graph painters: straight lines, bars and a spline over the window's column cache. Each
// turns the cache into geometry (core/wxplottergeometry.h) and draws that in client rows.
#pragma once

#include <functional>
#include <vector>

#include <wx/module.h>

#include "plugins/plotter/core/model/wxplottergeometry.h"

class wxDC;
class wxPlotterWindow;

enum wxPlotterPainterKind
{
    wxPLOTTER_PAINTER_LINES = 0,
    wxPLOTTER_PAINTER_BARS = 1,
    wxPLOTTER_PAINTER_SPLINE = 2
};

class wxPlotterGraphPainter
{
public:
    explicit wxPlotterGraphPainter(wxPlotterWindow* owner) : m_owner(owner) {}
    virtual ~wxPlotterGraphPainter() = default;
    wxPlotterGraphPainter(const wxPlotterGraphPainter&) = delete;
    wxPlotterGraphPainter& operator=(const wxPlotterGraphPainter&) = delete;

    // With the graph pen and the bar brush selected and the plot area clipped.
    virtual void Paint(wxDC& dc);
    virtual int GetType() const = 0;
    // What Paint draws, for the window's present columns.
    virtual void BuildGeometry(wxPlotterGeometry& out) = 0;

protected:
    wxPlotterWindow* m_owner;
    wxPlotterGeometry m_geometry;
};

class wxPlotterGraphStraightLines : public wxPlotterGraphPainter
{
public:
    using wxPlotterGraphPainter::wxPlotterGraphPainter;
    int GetType() const override { return wxPLOTTER_PAINTER_LINES; }
    void BuildGeometry(wxPlotterGeometry& out) override;
};

class wxPlotterGraphBars : public wxPlotterGraphPainter
{
public:
    using wxPlotterGraphPainter::wxPlotterGraphPainter;
    int GetType() const override { return wxPLOTTER_PAINTER_BARS; }
    void BuildGeometry(wxPlotterGeometry& out) override;

    double GetBaseValue() const { return m_baseValue; }
    void SetBaseValue(double value) { m_baseValue = value; }
    unsigned GetGap() const { return m_gap; }
    void SetGap(unsigned gap) { m_gap = gap; }

private:
    double m_baseValue = 0.0;
    unsigned m_gap = 0;
};

class wxPlotterGraphSpline : public wxPlotterGraphPainter
{
public:
    using wxPlotterGraphPainter::wxPlotterGraphPainter;
    int GetType() const override { return wxPLOTTER_PAINTER_SPLINE; }
    void BuildGeometry(wxPlotterGeometry& out) override;

private:
    wxPlotterSplineGeometry m_spline;
};

using wxPlotterPainterFactory = std::function<wxPlotterGraphPainter*(wxPlotterWindow*)>;

// One painter of every registered kind, in registration order.
std::vector<wxPlotterGraphPainter*> CreateGraphPainters(wxPlotterWindow* window);
void RegisterGraphPainter(const wxPlotterPainterFactory& factory);

// Registers the three painters at program start.
class wxGraphPaintersModule : public wxModule
{
public:
    bool OnInit() override;
    void OnExit() override {}

private:
    wxDECLARE_DYNAMIC_CLASS(wxGraphPaintersModule);
};
