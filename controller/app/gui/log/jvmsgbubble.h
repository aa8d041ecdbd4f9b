// A message bubble: opens upward from its bottom edge within 500 ms, shows a log text with the
// level's picture for about 5 s (longer while the mouse rests on it), then hides and posts
// JVEVT_BUBBLE_EXPIRED to its parent, which destroys it; a close request ends it the same way.
#pragma once

#include <wx/minifram.h>
#include <wx/timer.h>

class wxGauge;
class wxHtmlWindow;

namespace yrk
{

class JVMsgBubble : public wxMiniFrame
{
public:
    static constexpr int Width = 300;
    static constexpr int FullHeight = 100;
    static constexpr int DisplayMs = 5000;
    static constexpr int TickMs = 50;

    // The text is HTML.
    JVMsgBubble(wxWindow* parent, int level, const wxString& text);
    ~JVMsgBubble() override;

    // The page shown: the picture of the level and the text.
    static wxString Page(int level, const wxString& text, const wxColour& background);
    static wxString Picture(int level);

    int GetRemainingMs() const { return m_remaining; }
    int GetOpeningHeight() const { return m_height; }
    const wxString& GetText() const { return m_text; }
    // One timer tick; the timer calls it every 50 ms.
    void Tick();

private:
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    // Hides the bubble and tells the parent once, which destroys it.
    void Expire();

    wxString m_text;
    int m_remaining = DisplayMs;
    int m_height = 0;
    bool m_expired = false;
    wxTimer m_timer;
    wxHtmlWindow* m_html;
    wxGauge* m_gauge;
};

} // namespace yrk
