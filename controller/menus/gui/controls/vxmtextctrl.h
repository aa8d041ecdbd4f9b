// The text entries of a menu page. Each colours itself on every key: light yellow while the
// text differs from what the instrument received, white once Enter committed it, and announces
// the state with a VXMRemoteEvent. The bounded entry of a SPIN takes only digits, "-" and the
// editing keys, and clamps to its minimum and maximum on Enter. The key decisions and the
// clamping live in controller/menus/core/vxmdcommand.h.
#pragma once

#include <wx/textctrl.h>

namespace yrk
{

namespace vxmcolours
{
// A text typed but not sent yet.
inline wxColour Modified()
{
    return wxColour(255, 255, 128);
}
inline wxColour Committed()
{
    return wxColour(255, 255, 255);
}
// A value the instrument refused (or that could not be sent).
inline wxColour Refused()
{
    return wxColour(255, 0, 0);
}
} // namespace vxmcolours

// Gives a control of a menu page the colour of its state (modified, committed, refused) and
// repaints it; a multi-line entry's whole text takes the colour as well.
void VxmShowColour(wxWindow& control, const wxColour& colour);
// Colours the entry and posts the state's event to its parent; shared by both entries.
void VxmShowModified(wxTextCtrl& control, bool modified);

class wxVxmTextCtrl : public wxTextCtrl
{
public:
    wxVxmTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = 0, const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = wxTextCtrlNameStr);

    void OnChar(wxKeyEvent& event);
    void ShowModified(bool modified) { VxmShowModified(*this, modified); }
    bool GetModifiedFlag() const { return m_modified; }

private:
    bool m_modified = false;
};

class wxVxmBoundedTextCtrl : public wxTextCtrl
{
public:
    wxVxmBoundedTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, int32_t min,
                         int32_t max, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = 0,
                         const wxValidator& validator = wxDefaultValidator,
                         const wxString& name = wxTextCtrlNameStr);

    void OnChar(wxKeyEvent& event);
    void ShowModified(bool modified) { VxmShowModified(*this, modified); }
    void Clamp();
    bool GetModifiedFlag() const { return m_modified; }
    int32_t GetMin() const { return m_min; }
    int32_t GetMax() const { return m_max; }

private:
    bool m_modified = false;
    int32_t m_min;
    int32_t m_max;
};

} // namespace yrk
