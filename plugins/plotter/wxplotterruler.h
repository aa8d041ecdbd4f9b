// The two rulers of a plot window. They are no windows of their own: they draw into the plot
// window's buffer, from the ticks and marks its model keeps.
#pragma once

#include <wx/gdicmn.h>

class wxDC;
class wxPlotterWindow;

enum wxPlotterOrientation
{
    wxPLOTTER_HORIZONTAL = 0,
    wxPLOTTER_VERTICAL = 1
};

class wxPlotterRuler
{
public:
    explicit wxPlotterRuler(wxPlotterWindow* owner) : m_owner(owner) {}
    virtual ~wxPlotterRuler() = default;
    wxPlotterRuler(const wxPlotterRuler&) = delete;
    wxPlotterRuler& operator=(const wxPlotterRuler&) = delete;

    virtual void Show(bool show) = 0;
    virtual int GetOrientation() const = 0;
    virtual void Draw(wxDC& dc) = 0;
    virtual bool IsShown() const = 0;
    // Where it lies in the owner's client area.
    virtual wxRect GetRect() const = 0;

    wxPlotterWindow* GetOwner() const { return m_owner; }

protected:
    wxPlotterWindow* m_owner;
};

// Point labels and vertical help lines along the bottom; 20 pixels high.
class wxPlotterRulerX : public wxPlotterRuler
{
public:
    // Attaches itself to the window, which owns and deletes it.
    explicit wxPlotterRulerX(wxPlotterWindow* owner);
    ~wxPlotterRulerX() override;

    void Show(bool show) override;
    bool IsShown() const override;
    int GetOrientation() const override { return wxPLOTTER_HORIZONTAL; }
    void Draw(wxDC& dc) override;
    wxRect GetRect() const override;
};

// Value ticks with labels on the left and horizontal help lines across the plot.
class wxPlotterRulerY : public wxPlotterRuler
{
public:
    explicit wxPlotterRulerY(wxPlotterWindow* owner);
    ~wxPlotterRulerY() override;

    // Hiding gives the ruler's width back to the plot; the columns are laid out again.
    void Show(bool show) override;
    bool IsShown() const override;
    int GetOrientation() const override { return wxPLOTTER_VERTICAL; }
    void Draw(wxDC& dc) override;
    wxRect GetRect() const override;

    // Minor ticks of the logarithmic scale.
    void SetThinLines(bool thin);
    bool GetThinLines() const;
    void SetNeedsRepaint();
    double GetStep() const;
};
