// Lines of the plug-ins' test door that the value plug-ins (table, numeric display) share, and
// the dialogs the door answers for them. Inert unless the door is open
// (JUVANO_PLUGIN_TEST_CONTROL):
//   addvalue NAME:CH[:FIRST:LAST][/UNIT];...   asks the controller for these values (packet 4),
//                                              as the controller's value selection adds them
//   removevalue NAME:CH[:FIRST:LAST]            takes that part of a held value away (packet 5),
//                                              as the controller's value selection does
//   colour <red> <green> <blue>                 the next colour dialog chooses this colour
//   font <pt> <family> <style> <weight> <underlined> [face...]
//                                               the next font dialog chooses this font (codes
//                                               as the configuration files store them)
//   cancel                                      the next dialog is cancelled
//   place <x> <y> <width> <height>              puts the window there (as a configuration's
//                                               geometry does), out of the controller's way
// A dialog without an answer waiting is cancelled. Pop-up menus, "popup", "saveconfig" and
// "config" are the door's own (jvplugtestdoor.h).
#pragma once

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

#include "src/common/jvcommon.h"

class wxFrame;
class wxWindow;

namespace yrk
{

class JVPlugApp;

// "UTRMS:1;UHARM:1:1:10/V" as requests of every measuring mode, float values; malformed parts
// are left out.
std::vector<JVRq> JVTestRequestsFromText(const wxString& text);

// The door lines above; false for a line they do not know or cannot carry out.
bool JVRunValueTestLine(JVPlugApp& app, const wxArrayString& words);
bool JVRunDialogTestLine(const wxArrayString& words);
bool JVRunPlaceTestLine(wxFrame& frame, const wxArrayString& words);

// The toolkit's colour dialog starting at initial; false when it was cancelled.
bool JVPluginChooseColour(wxWindow* parent, const wxColour& initial, wxColour* chosen);
// The toolkit's font dialog starting at initial; false when it was cancelled.
bool JVPluginChooseFont(wxWindow* parent, const wxFont& initial, wxFont* chosen);

// A text for a state line: one word (spaces as "_").
wxString JVTestWord(const wxString& text);
// "r,g,b", or "none" for an unset colour.
wxString JVTestColour(const wxColour& colour);

} // namespace yrk
