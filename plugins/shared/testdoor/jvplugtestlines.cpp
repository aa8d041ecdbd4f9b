/*
 * Turns text lines of the test door into value requests, a window position and prepared answers
 * for the colour and font dialogs. Dialog lines append to one queue shared by the whole process,
 * and the two choosers take from its front, so the lines have to run before the dialogs are asked
 * for and in the same order. When the door is inactive or shows dialogs, the choosers open the
 * real dialog and leave the queue alone. Value lines go through the application's own add and
 * remove requests.
 */
#include "plugins/shared/testdoor/jvplugtestlines.h"

#include <deque>

#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/frame.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include "plugins/shared/frame/jvfontcodes.h"
#include "plugins/shared/testdoor/jvplugtestdoor.h"
#include "src/plugin/jvplugin.h"

namespace yrk
{

namespace
{

struct DialogAnswer
{
    // Decides which member below counts: m_colour for Colour, m_font for Font, neither for Cancel.
    // A fresh answer is a cancellation.
    enum Kind
    {
        Cancel,
        Colour,
        Font
    } m_kind = Cancel;
    wxColour m_colour;
    JVFontCodes m_font;
};

std::deque<DialogAnswer>& Answers()
{
    // Built at the first call and kept until the program ends, so answers outlive the line that
    // queued them.
    static std::deque<DialogAnswer> answers;
    return answers;
}

bool NextAnswer(DialogAnswer* answer)
{
    if (Answers().empty())
        return false;
    *answer = Answers().front();
    Answers().pop_front();
    return true;
}

bool Int(const wxString& text, int* value)
{
    // On failure *value keeps what it had, so the callers' defaults survive.
    long v = 0;
    if (!StringToLong(text, &v))
        return false;
    *value = ClampToInt32(v);
    return true;
}

// The plug-in's own request of that value whose list reaches the given range: what the
// controller compares a removal with.
bool FindHeld(const JVPlugApp& app, const JVRq& wanted, JVRq* held)
{
    for (const JVRq& r : app.GetRequests())
    {
        if (r.GetName() != wanted.GetName() || r.GetChannel() != wanted.GetChannel())
            continue;
        // A wanted request without a list (negative minimum) matches only a held one without a
        // list; otherwise an overlap is enough. The first match wins.
        if (wanted.GetMinList() < 0 ? r.GetMinList() < 0 : r.Overlaps(wanted))
        {
            *held = r;
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<JVRq> JVTestRequestsFromText(const wxString& text)
{
    std::vector<JVRq> requests;
    // This mode drops empty parts, so doubled or trailing semicolons do no harm.
    for (const wxString& part : wxStringTokenize(text, ";", wxTOKEN_STRTOK))
    {
        const wxString unit = part.AfterFirst('/');
        // Empty fields are kept here, so a missing channel cannot shift the list bounds into its
        // place. Without a slash the whole part is taken and the unit is empty.
        const wxArrayString f = wxStringTokenize(part.BeforeFirst('/'), ":", wxTOKEN_RET_EMPTY);
        int channel = -1, first = -1, last = -1;
        if (f.empty() || f[0].empty() || (f.size() > 1 && !Int(f[1], &channel)))
            continue;
        // The list needs both bounds: "UHARM:1:5" has three fields, so the 5 is not read and the
        // list stays -1 to -1.
        if (f.size() > 3 && (!Int(f[2], &first) || !Int(f[3], &last)))
            continue;
        JVRq request;
        request.SetName(f[0]);
        request.SetRequestString(f[0]);
        request.GetModes().SetAll();
        request.SetDataType(2);
        request.SetUnit(unit);
        request.SetChannel(channel);
        request.SetList(first, last);
        requests.push_back(request);
    }
    return requests;
}

bool JVRunValueTestLine(JVPlugApp& app, const wxArrayString& words)
{
    if (words.size() != 2 || (words[0] != "addvalue" && words[0] != "removevalue"))
        return false;
    const std::vector<JVRq> requests = JVTestRequestsFromText(words[1]);
    if (requests.empty())
        return false;
    if (words[0] == "addvalue")
    {
        app.SendAddRequests(requests, false);
        return true;
    }
    // Parts are removed one by one. If a later one is not held the line fails, but the removals
    // before it have been sent.
    for (const JVRq& wanted : requests)
    {
        JVRq held;
        if (!FindHeld(app, wanted, &held))
            return false;
        // The held request is sent, not the parsed one, whose modes and type are fixed defaults.
        // Only its list is narrowed: held 1 to 50 and wanted 3 to 5 sends 3 to 5.
        if (wanted.GetMinList() >= 0)
            held.SetList(wanted.GetMinList(), wanted.GetMaxList());
        app.SendRemoveRequests(held);
    }
    return true;
}

bool JVRunDialogTestLine(const wxArrayString& words)
{
    DialogAnswer answer;
    if (words.size() == 1 && words[0] == "cancel")
    {
        Answers().push_back(answer);
        return true;
    }
    if (words.size() == 4 && words[0] == "colour")
    {
        int r = 0, g = 0, b = 0;
        // Nothing is queued unless all three numbers parse.
        if (!Int(words[1], &r) || !Int(words[2], &g) || !Int(words[3], &b))
            return false;
        answer.m_kind = DialogAnswer::Colour;
        // Keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
        answer.m_colour = wxColour(r & 255, g & 255, b & 255);
        Answers().push_back(answer);
        return true;
    }
    if (words.size() >= 6 && words[0] == "font")
    {
        JVFontCodes& c = answer.m_font;
        int underlined = 0;
        if (!Int(words[1], &c.m_pointSize) || !Int(words[2], &c.m_family) ||
            !Int(words[3], &c.m_style) || !Int(words[4], &c.m_weight) ||
            !Int(words[5], &underlined))
            return false;
        c.m_underlined = underlined != 0;
        // The line was split at spaces, so a face name of several words is joined again from the
        // seventh word on.
        for (size_t i = 6; i < words.size(); ++i)
            c.m_face += (i > 6 ? " " : "") + words[i];
        // Every code is marked as given, even a face left empty.
        c.m_hasPointSize = c.m_hasFamily = c.m_hasStyle = c.m_hasWeight = true;
        c.m_hasUnderlined = c.m_hasFace = true;
        answer.m_kind = DialogAnswer::Font;
        Answers().push_back(answer);
        return true;
    }
    return false;
}

bool JVPluginChooseColour(wxWindow* parent, const wxColour& initial, wxColour* chosen)
{
    const bool shown = JVPluginTestDoor::ShowsDialogs();
    if (JVPluginTestDoor::IsActive() && !shown)
    {
        DialogAnswer answer;
        // The answer is used up even if it is of the other kind; a font answer met here counts as
        // a cancel, as does an empty queue.
        const bool ok = NextAnswer(&answer) && answer.m_kind == DialogAnswer::Colour;
        JVPluginTestNote("colour dialog " + JVTestColour(initial) + " -> " +
                         (ok ? JVTestColour(answer.m_colour) : wxString("cancel")));
        if (ok)
            *chosen = answer.m_colour;
        return ok;
    }
    wxColourData data;
    data.SetChooseFull(true);
    if (initial.IsOk())
        data.SetColour(initial);
    wxColourDialog dialog(parent, &data);
    if (shown)
        JVPluginTestNote("colour dialog " + JVTestColour(initial) + " shown");
    const bool ok = dialog.ShowModal() == wxID_OK;
    if (ok)
        *chosen = dialog.GetColourData().GetColour();
    if (shown)
        JVPluginTestNote("colour dialog " + JVTestColour(initial) + " -> " +
                         (ok ? JVTestColour(*chosen) : wxString("cancel")));
    // An invalid colour from the dialog counts as no choice.
    return ok && chosen->IsOk();
}

bool JVPluginChooseFont(wxWindow* parent, const wxFont& initial, wxFont* chosen)
{
    // Gives both paths below a valid font to describe and to start from.
    const wxFont start = initial.IsOk() ? initial : *wxNORMAL_FONT;
    const bool shown = JVPluginTestDoor::ShowsDialogs();
    if (JVPluginTestDoor::IsActive() && !shown)
    {
        DialogAnswer answer;
        const bool ok = NextAnswer(&answer) && answer.m_kind == DialogAnswer::Font;
        JVPluginTestNote("font dialog " + JVTestWord(JVFontCodes::FromFont(start).Describe()) +
                         " -> " + (ok ? JVTestWord(answer.m_font.Describe()) : "cancel"));
        // The answer holds codes, not a font, so they are applied on top of the starting font.
        if (ok)
            *chosen = answer.m_font.ApplyTo(start);
        return ok;
    }
    wxFontData data;
    data.SetInitialFont(start);
    wxFontDialog dialog(parent, data);
    const wxString described = JVTestWord(JVFontCodes::FromFont(start).Describe());
    if (shown)
        JVPluginTestNote("font dialog " + described + " shown");
    const bool ok = dialog.ShowModal() == wxID_OK;
    if (ok)
        *chosen = dialog.GetFontData().GetChosenFont();
    if (shown)
        JVPluginTestNote("font dialog " + described + " -> " +
                         (ok ? JVTestWord(JVFontCodes::FromFont(*chosen).Describe()) : "cancel"));
    return ok && chosen->IsOk();
}

bool JVRunPlaceTestLine(wxFrame& frame, const wxArrayString& words)
{
    if (words.size() != 5 || words[0] != "place")
        return false;
    int v[4] = {0, 0, 0, 0};
    // All four numbers are read before the window is touched, so a bad line leaves it where it
    // was.
    for (size_t i = 0; i < 4; ++i)
        if (!Int(words[i + 1], &v[i]))
            return false;
    frame.SetSize(v[0], v[1], v[2], v[3]);
    return true;
}

wxString JVTestWord(const wxString& text)
{
    wxString word = text;
    word.Replace(" ", "_");
    // An empty text still yields a word, which keeps the number of words in a note constant.
    return word.empty() ? wxString("-") : word;
}

wxString JVTestColour(const wxColour& colour)
{
    if (!colour.IsOk())
        return "none";
    return wxString::Format("%d,%d,%d", colour.Red(), colour.Green(), colour.Blue());
}

} // namespace yrk
