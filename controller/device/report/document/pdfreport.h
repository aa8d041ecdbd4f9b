// The problem report document: a PDF document (A4 portrait, mm) that also holds the eleven
// texts of the report form, with the settings tables of the report and the opening of the
// written file in the system's PDF viewer.
#pragma once

#include "platform/pdf/pdfdocument.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <vector>

namespace yrk
{

class PDFReport : public PdfDocument
{
public:
    PDFReport() = default;
    ~PDFReport() override = default;

    void SetFormData(const wxArrayString& entries) { m_formData = entries; }
    const wxArrayString& GetFormData() const { return m_formData; }
    // The entry of the form at index, empty when the form has none there.
    wxString GetFormEntry(size_t index) const;

    // The document's operations with texts of this system.
    using PdfDocument::Cell;
    using PdfDocument::GetStringWidth;
    using PdfDocument::MultiCell;
    using PdfDocument::SetAuthor;
    using PdfDocument::SetTitle;
    using PdfDocument::Write;
    void Cell(double w, double h, const wxString& text, Align align = Align::Left,
              const wxString& uri = wxString());
    void MultiCell(double w, double h, const wxString& text, Align align = Align::Justify);
    void Write(double h, const wxString& text);
    double GetStringWidth(const wxString& text) const;
    void SetTitle(const wxString& title);
    void SetAuthor(const wxString& author);
    // Writes the file; false with the reason when it could not be written.
    bool SaveAsFile(const wxString& path, wxString* error = nullptr);

    // A table: each column as wide as its widest text in the current font plus its extra
    // width, the cells written row by row, left aligned, a line break before every row but
    // the first and after the last cell. Nothing when the column count differs from the
    // number of extra widths.
    void PrintTable(const wxArrayString& cells, int columns, const std::vector<double>& extra,
                    double rowHeight);

    // Opens the file with the system's open command for PDF files, without waiting: 0; -1 when
    // the system knows no PDF file type; -2 when it has no open command for it. With the viewer
    // switched off (tests) the file is only looked up, not opened.
    static int Show(const wxString& path);
    static void EnableViewer(bool enable);
    static bool IsViewerEnabled();
    // Tests: while a recorder is set, Show hands it the path instead of looking anything up or
    // opening anything, and gives its result. An empty recorder ends that.
    using ViewerRecorder = std::function<int(const wxString& path)>;
    static void SetViewerRecorder(const ViewerRecorder& recorder);

private:
    wxArrayString m_formData;
};

} // namespace yrk
