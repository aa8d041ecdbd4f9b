// What a user is told when a file named to be read cannot be: one text for each reason the file
// layer gives (missing or unreadable, no file on the disk such as a FIFO, larger than its kind
// of file can be, a failed read), the same in every program and window.
#pragma once

#include <wx/string.h>

#include <cstddef>

#include "platform/files/readfile.h"

namespace yrk
{

// shownPath: the path as the text shows it (escaped for an HTML page where it goes into one);
// error: the errno value the file layer gave; maxSize: the bound of a TooLarge result. Empty
// for Ok.
wxString JVFileProblemText(const wxString& shownPath, ReadFileResult result, int error,
                           size_t maxSize = 0);

// Why a save failed (the errno value the file layer gave), as every saver tells it: a target that
// is no file on the disk (a FIFO, a device, a socket: refused with kNotAFileError) in the file
// rule's words, anything else in the system's.
wxString JVSaveErrorText(int error);

// The problem of a target to save into that is no file on the disk (a folder, a FIFO, a device),
// in the same words, for work whose result would only be lost on it (a download, a report): told
// before that work begins. Empty for a file on the disk or a new name.
wxString JVSaveTargetProblem(const wxString& path);

} // namespace yrk
