// One problem report from start to end: the instrument's identity, clock and options, the
// user's form, and every setting the model's report template lists, written into a PDFReport.
// Synchronous: the caller's thread does the instrument work; it can be stopped through
// stopRequested and reports its course through the status and message hooks, so that a worker
// thread only has to forward them as events.
#pragma once

#include "controller/device/report/document/pdfreport.h"
#include "controller/device/settings/vxmconfigdevice.h"

#include <wx/string.h>

#include <functional>

class wxFileSystem;

namespace yrk
{

struct ReportOutcome
{
    // 0 completed; 1 made, but with the instrument's values not read (it did not answer, or the
    // connection was not open) marked as read errors: written, not claimed complete; -1 failed
    // or stopped.
    int code = 0;
    wxString text; // "Report completed.", "Report incomplete.", the error, or empty after a stop
};

class VXMReportJob
{
public:
    static constexpr const char* kArchive = "dist/vxmconfig.rsc";
    static constexpr const char* kTitle = "Problem report for VXM";
    static constexpr const char* kAuthor = "YRK VXMConfig";
    static constexpr double kCellWidth = 22.0;
    static constexpr double kLineHeight = 5.0;
    static constexpr int kRuledLines = 14;

    // The device belongs to the caller and is used by this job alone while it runs; fs opens
    // the template archive (its zip handler registered, see RegisterArchiveHandler).
    VXMReportJob(VXMConfigDevice& device, PDFReport& report, wxFileSystem& fs,
                 const wxString& language = "en");

    std::function<bool()> stopRequested;                            // polled between groups
    std::function<void(int progress, const wxString& text)> status; // 0 to 100
    std::function<void(int level, const wxString& text)> message;   // 0 warning, < 0 error

    // The template archive, relative to the current directory unless absolute.
    void SetArchivePath(const wxString& path) { m_archive = path; }

    // Fills the report; the document is finished but not written.
    ReportOutcome Run();

    // The template of a model word: "vxm240.cfg" for "VXM240"; empty for any word that is not
    // one of the three models, which therefore names no file at all.
    static wxString TemplateName(const wxString& model);
    // Writes a finished report: true with "Report saved." in text, or false with "The report
    // could not be written to <path>." and the system's reason on the next line (the reason
    // alone in detail).
    static bool SaveReport(PDFReport& report, const wxString& path, wxString& text,
                           wxString* detail = nullptr);
    // The default file name offered for a report: model, "_SN_", serial, "_", the local date
    // and time in the locale's form, ".pdf", with ":" and "/" made "-".
    static wxString DefaultFileName(const wxString& model, const wxString& serial);
    // Makes the zip archives readable through wxFileSystem (once per process; call it from the
    // main thread before the first report).
    static void RegisterArchiveHandler();

private:
    void Status(int progress, const wxString& text);
    void Message(int level, const wxString& text);
    bool ReadTemplate(const wxString& name, std::string& bytes);
    void WriteAddressRows(double half);
    void WriteDescription(double half);

    VXMConfigDevice& m_device;
    PDFReport& m_report;
    wxFileSystem& m_fs;
    wxString m_language;
    wxString m_archive = kArchive;
};

} // namespace yrk
