// The eleven texts of the problem report form, by index: the sender's address (0 to 7), the
// dates of the last calibration and adjustment (8, 9) and the problem description (10).
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

namespace yrk
{

constexpr int kReportFormFields = 11;
constexpr int kReportFormDescription = 10;

// The untranslated label of a field ("Name", ..., "Problem description"); empty outside 0 to 10.
wxString ReportFormLabel(int index);
// The window name of a field's control: "userinputdatafield" and the index.
wxString ReportFormFieldName(int index);

// A form from a text file's contents: the first ten lines are the fields 0 to 9, everything
// after the tenth line the problem description (so a file of eleven lines fills the form).
// Missing lines leave their fields empty; "\r" before a line end is dropped.
wxArrayString ReadReportForm(const wxString& text);

} // namespace yrk
