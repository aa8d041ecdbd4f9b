/*
 * Defines the problem report form as data: labels, control names and the parsing of a saved text
 * file, all tied together by the field index.
 */
#include "controller/device/report/document/reportform.h"

#include <wx/intl.h>

namespace yrk
{

wxString ReportFormLabel(int index)
{
    // wxTRANSLATE only marks the texts for the catalogue, so the caller translates the result when
    // showing it. The order is the field index.
    static const char* const kLabels[kReportFormFields] = {
        wxTRANSLATE("Name"),
        wxTRANSLATE("Company"),
        wxTRANSLATE("Street"),
        wxTRANSLATE("City"),
        wxTRANSLATE("Country"),
        wxTRANSLATE("Tel"),
        wxTRANSLATE("Fax"),
        wxTRANSLATE("E-mail"),
        wxTRANSLATE("Date of last calibration"),
        wxTRANSLATE("Date of last adjustment"),
        wxTRANSLATE("Problem description"),
    };
    return index >= 0 && index < kReportFormFields ? wxString(kLabels[index]) : wxString();
}

wxString ReportFormFieldName(int index)
{
    return wxString::Format("userinputdatafield%d", index);
}

wxArrayString ReadReportForm(const wxString& text)
{
    wxString rest = text;
    rest.Replace("\r\n", "\n");
    wxArrayString fields;
    for (int i = 0; i < kReportFormDescription; ++i)
    {
        // Without a line end, Left(npos) takes the whole rest and later fields become empty:
        // "A\nB" fills fields 0 and 1, yet eleven entries are still returned.
        const size_t end = rest.find('\n');
        fields.Add(rest.Left(end));
        rest = end == wxString::npos ? wxString() : rest.Mid(end + 1);
    }
    // The description keeps its own lines; only the file's last line end goes.
    if (rest.EndsWith("\n"))
        rest.RemoveLast();
    fields.Add(rest);
    return fields;
}

} // namespace yrk
