// The plot window's events and its rubber band: zoom begin (a handler lifts the veto to let the
// band start), zoom end (a handler picks the axes) and exceeded (new data outside the range).
#pragma once

#include <optional>

#include <wx/event.h>
#include <wx/gdicmn.h>

class wxDC;
class wxMouseEvent;
class wxPlotterWindow;

class wxPlotterEvent : public wxEvent
{
public:
    wxPlotterEvent();
    wxPlotterEvent(wxPlotterWindow* window, wxEventType type);
    wxEvent* Clone() const override { return new wxPlotterEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS(wxPlotterEvent);
};

class wxPlotterZoomBeginEvent : public wxPlotterEvent
{
public:
    wxPlotterZoomBeginEvent();
    explicit wxPlotterZoomBeginEvent(wxPlotterWindow* window);
    wxEvent* Clone() const override { return new wxPlotterZoomBeginEvent(*this); }

    // 1 when created; a handler sets 0 to let the band start.
    int m_vetoed = 1;

private:
    wxDECLARE_DYNAMIC_CLASS(wxPlotterZoomBeginEvent);
};

class wxPlotterZoomEndEvent : public wxPlotterEvent
{
public:
    wxPlotterZoomEndEvent();
    wxPlotterZoomEndEvent(wxPlotterWindow* window, const wxRect* rect);
    wxEvent* Clone() const override { return new wxPlotterZoomEndEvent(*this); }

    // Bit 0 horizontally, bit 1 vertically; 4 means no zoom.
    int m_axes = 3;
    // The band in client pixels, owned by the window.
    const wxRect* m_rect = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(wxPlotterZoomEndEvent);
};

class wxPlotterExceededEvent : public wxPlotterEvent
{
public:
    wxPlotterExceededEvent();
    wxPlotterExceededEvent(wxPlotterWindow* window, int topPixel, int bottomPixel);
    wxEvent* Clone() const override { return new wxPlotterExceededEvent(*this); }

    int m_topPixel = 0;
    int m_bottomPixel = 0;

private:
    wxDECLARE_DYNAMIC_CLASS(wxPlotterExceededEvent);
};

wxDECLARE_EVENT(wxEVT_PLOTTER, wxPlotterEvent);
wxDECLARE_EVENT(wxEVT_PLOTTER_ZOOM_BEGIN, wxPlotterZoomBeginEvent);
wxDECLARE_EVENT(wxEVT_PLOTTER_ZOOM_END, wxPlotterZoomEndEvent);
wxDECLARE_EVENT(wxEVT_PLOTTER_EXCEEDED, wxPlotterExceededEvent);

// The rubber band while the left button drags it; holds the mouse while active.
class wxPlotterZoomRect
{
public:
    explicit wxPlotterZoomRect(wxPlotterWindow* owner) : m_owner(owner) {}

    void Begin(const wxMouseEvent& event);
    // The band with a positive size, or none when its width or height is 0.
    std::optional<wxRect> End(const wxMouseEvent& event);
    wxRect GetRect() const;
    void SetSize(int width, int height);
    // Ends the band without a rectangle; the mouse is already gone.
    void Cancel() { m_active = false; }
    void Draw(wxDC& dc) const;

    bool IsActive() const { return m_active; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }

private:
    bool m_active = false;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    wxPlotterWindow* m_owner;
};
