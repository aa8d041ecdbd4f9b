// Builds a page's windows and sizers from a read description: one control or sizer per element,
// created in the window on top of the builder's window stack. Reading knows nothing of windows;
// this is the only place that turns handlers into controls.
#pragma once

#include "controller/menus/core/vxmdesc.h"

#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include <deque>

namespace yrk
{

// Receives the control events of the elements with a nonzero ID.
class VXMDControlSink
{
public:
    virtual ~VXMDControlSink() = default;
    // Connect the control event of the given type, raised by the control with this window
    // identifier, on its parent window.
    virtual void ConnectControl(wxWindow* parent, wxWindowID id, wxEventType type) = 0;
};

class VXMDControlBuilder
{
public:
    // Messages go to the description's list, after those of its reading.
    VXMDControlBuilder(VXMDesc& desc, VXMDControlSink* sink) : m_desc(desc), m_sink(sink) {}

    // Building a whole page in panel: true when the page is complete (an empty description
    // gives an empty page).
    bool BuildPage(wxWindow* panel);
    // The element's window or sizer (by its kind), nullptr on failure (the message added).
    wxObject* CreateControl(VXMDHandler& element);

    void PushWindow(wxWindow* window) { m_windows.push_back(window); }
    wxWindow* TopWindow() const { return m_windows.empty() ? nullptr : m_windows.back(); }
    wxWindow* PopWindow();

    // The window identifier of an element: 20000 + ID, or any for ID 0 where anyForZero.
    static wxWindowID WindowId(const VXMDHandler& element, bool anyForZero);

private:
    wxSizer* CreateSizer(VXMDHContainer& sizer);
    bool AddChildren(VXMDHContainer& container, wxSizer* sizer, bool vertical, bool grid);
    wxWindow* CreateNotebook(VXMDHNotebook& element, wxWindow* parent);
    wxWindow* CreateNBPage(VXMDHNBPage& element, wxWindow* parent);
    wxWindow* CreateWindow(VXMDHandler& element, wxWindow* parent);
    void Connect(wxWindow* parent, const VXMDHandler& element, wxWindowID id, wxEventType type);
    // A one-line entry whose element has no ID keeps its Enter key to itself.
    void KeepEnterOf(const VXMDHandler& element, wxWindow* entry);
    void Fail(const std::string& message) { m_desc.Messages().push_back(message); }

    VXMDesc& m_desc;
    VXMDControlSink* m_sink;
    std::deque<wxWindow*> m_windows;
};

} // namespace yrk
