// The name a save dialog gives back is the name the user typed, and GTK's chooser adds no
// extension to it: "run1" would become a file that the filter of the next open dialog ("*.jvr")
// does not list, and one that the export cannot tell the kind of. Every save dialog of the
// controller and the plug-ins completes the name here, by the filter that was chosen.
#pragma once

#include <wx/string.h>

namespace yrk
{

// The extension of the filter at that index of a dialog's wildcard ("VXM recording
// (*.jvr)|*.jvr"): the first pattern's, "jvr"; empty when the index names no filter or its first
// pattern is no plain "*.ext" (all files).
wxString JVFilterExtension(const wxString& wildcard, int filterIndex);

// The index of the wildcard's first filter that holds the extension (".jvr" or "jvr"), as the
// library's file selector starts its dialog on it; 0 when none does or none is given.
int JVFilterIndexOf(const wxString& wildcard, const wxString& extension);

// The path with that filter's extension added when its last element has none ("run1" and "run1."
// give "run1.jvr"); any other path, the empty one among them, as it is.
wxString JVWithFilterExtension(const wxString& path, const wxString& wildcard, int filterIndex);

} // namespace yrk
