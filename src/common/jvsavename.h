// The name a save dialog gives back is the name the user typed, and GTK's chooser adds no
// extension to it: "run1" would become a file that the filter of the next open dialog ("*.jvr")
// does not list, and one that the export cannot tell the kind of. Every save dialog of the
// controller and the plug-ins completes the name here, by the filter that was chosen, and refuses
// a name that is no name. GTK's chooser also compares names with its filters letter by letter:
// every dialog lists the files of its filters in either case through JVCaseFreeWildcard.
#pragma once

#include <wx/arrstr.h>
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

// The extensions a file of the dialog's kind may end in, in lower case: every plain "*.ext"
// pattern of the wildcard's filters ("*.*" names none), the other spelling of JPEG's ("jpg" and
// "jpeg" are one kind), and those the kind takes beyond its filters (`alsoAccepted`, with or
// without the dot: the export writes "txt", "xml" and "xls" files from its one "*.csv" filter).
wxArrayString JVAcceptedExtensions(const wxString& wildcard,
                                   const wxArrayString& alsoAccepted = wxArrayString());

// The path with that filter's extension added unless its last element already ends in an
// accepted extension, letter case aside: "run_1.5" gives "run_1.5.jvr", "run1" and "run1." give
// "run1.jvr" (dots at the end are no extension), "RUN.JVR" stays. A folder, the empty path, and
// a filter without a plain extension (all files): as they are.
wxString JVWithFilterExtension(const wxString& path, const wxString& wildcard, int filterIndex,
                               const wxArrayString& alsoAccepted = wxArrayString());

// Why a name typed into a save dialog of that kind (its wildcard and `alsoAccepted`, as
// JVAcceptedExtensions reads them) names no file: its last element is only an extension the kind
// accepts (".jvr" in a recording's dialog: GTK would save a hidden file of that name, and the
// completion make it ".jvr.jvr") or only dots. Empty when it is a name, a hidden one among them
// (".hidden", and ".png" in a recording's dialog, get the filter's extension); the empty path
// (nothing chosen) is none of these.
wxString JVSaveNameError(const wxString& path, const wxString& wildcard,
                         const wxArrayString& alsoAccepted = wxArrayString());

// The wildcard with each plain pattern followed by the same pattern in either letter case
// ("*.jvr" by "*.[jJ][vV][rR]"), so that "run4.JVR" is listed with "run4.jvr". The first pattern
// of each filter stays first: the library takes a filter's extension from it.
wxString JVCaseFreeWildcard(const wxString& wildcard);

} // namespace yrk
