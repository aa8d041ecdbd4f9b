/*
 * Converts wxString texts to UTF-8 for the PdfDocument base, lays out tables from measured text
 * widths and hands a written file to the desktop's viewer. A report is filled and saved first, and
 * its path then goes to the static Show, which needs no report object. Show obeys two process-wide
 * settings, a recorder that takes precedence and a switch that suppresses the launch.
 */
#include "controller/device/report/document/pdfreport.h"

#include <wx/mimetype.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace yrk
{

namespace
{

std::atomic<bool> g_viewerEnabled{true};
std::mutex g_recorderLock;
// Read and written only under g_recorderLock, since a std::function cannot be copied while another
// thread assigns it.
PDFReport::ViewerRecorder g_recorder;

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

} // namespace

wxString PDFReport::GetFormEntry(size_t index) const
{
    return index < m_formData.size() ? m_formData[index] : wxString();
}

void PDFReport::Cell(double w, double h, const wxString& text, Align align, const wxString& uri)
{
    PdfDocument::Cell(w, h, Utf8(text), align, Utf8(uri));
}

void PDFReport::MultiCell(double w, double h, const wxString& text, Align align)
{
    PdfDocument::MultiCell(w, h, Utf8(text), align);
}

void PDFReport::Write(double h, const wxString& text)
{
    PdfDocument::Write(h, Utf8(text));
}

double PDFReport::GetStringWidth(const wxString& text) const
{
    return PdfDocument::GetStringWidth(Utf8(text));
}

void PDFReport::SetTitle(const wxString& title)
{
    PdfDocument::SetTitle(Utf8(title));
}

void PDFReport::SetAuthor(const wxString& author)
{
    PdfDocument::SetAuthor(Utf8(author));
}

bool PDFReport::SaveAsFile(const wxString& path, wxString* error)
{
    std::string why;
    // The path goes through fn_str, the file system's encoding, while the reason comes back as
    // UTF-8. On success *error is left as it was.
    const bool ok = PdfDocument::SaveAsFile(std::string(path.fn_str()), &why);
    if (!ok && error != nullptr)
        *error = wxString::FromUTF8(why);
    return ok;
}

// Measures in a first pass and writes in a second, so the font must be set before the call. Cell i
// belongs to column i % columns: of five cells in two columns, 0, 2 and 4 share the first, and the
// last row stays one cell short.
void PDFReport::PrintTable(const wxArrayString& cells, int columns,
                           const std::vector<double>& extra, double rowHeight)
{
    if (columns <= 0 || static_cast<size_t>(columns) != extra.size() || cells.empty())
        return;
    std::vector<double> widths(extra.size(), 0.0);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const size_t c = i % size_t(columns);
        widths[c] = std::max(widths[c], GetStringWidth(cells[i]));
    }
    for (size_t c = 0; c < widths.size(); ++c)
        widths[c] += extra[c];
    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (i > 0 && i % size_t(columns) == 0)
            Ln();
        Cell(widths[i % size_t(columns)], rowHeight, cells[i], Align::Left);
    }
    Ln();
}

int PDFReport::Show(const wxString& path)
{
    // The recorder is copied under the lock and called after its release, so it may itself call
    // SetViewerRecorder without a deadlock.
    ViewerRecorder recorder;
    {
        std::lock_guard<std::mutex> lock(g_recorderLock);
        recorder = g_recorder;
    }
    if (recorder)
        return recorder(path);
    // The caller owns the returned wxFileType, hence the unique_ptr.
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension("pdf"));
    if (!type)
        return -1;
    wxString command;
    // The command only shows that a viewer is registered; its text is not executed.
    if (!type->GetOpenCommand(&command, wxFileType::MessageParameters(path)) || command.empty())
        return -2;
    if (g_viewerEnabled)
    {
        // The desktop's opener, with the path as one argument: no shell sees the file name.
        const std::string file = std::string(path.fn_str());
        const char* argv[] = {"xdg-open", file.c_str(), nullptr};
        wxExecute(argv, wxEXEC_ASYNC);
    }
    return 0;
}

void PDFReport::EnableViewer(bool enable)
{
    g_viewerEnabled = enable;
}

bool PDFReport::IsViewerEnabled()
{
    return g_viewerEnabled;
}

void PDFReport::SetViewerRecorder(const ViewerRecorder& recorder)
{
    std::lock_guard<std::mutex> lock(g_recorderLock);
    g_recorder = recorder;
}

} // namespace yrk
