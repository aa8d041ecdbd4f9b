/*
 * Writes the report in a fixed order: heading and clock, address block, problem description,
 * instrument data, then the template's tables. The first parts call the device directly and check
 * for silence themselves, while the template's values go through DeviceReportQueries, which the
 * engine asks and which remembers whether anything stayed unread. DocumentSink carries the
 * engine's tables and headings into the same PDFReport, so the page position and the current font
 * are shared state, and each part sets the font it needs. The template comes out of a zip archive,
 * so RegisterArchiveHandler has to run before Run.
 */
#include "controller/device/report/job/vxmreportjob.h"

#include "controller/device/report/document/reportform.h"
#include "controller/device/report/job/devicereportqueries.h"
#include "controller/device/report/template/reportengine.h"
#include "controller/device/report/template/reporttemplate.h"

#include <wx/datetime.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/intl.h>
#include <wx/stream.h>

#include <memory>
#include <mutex>

namespace yrk
{

namespace
{

using Align = PdfDocument::Align;

// Who receives the report: printed in the left column of the address block.
const char* const kRecipientLines[6] = {
    "YRK Measurement Service", "Service Department",  "1 Example Street",
    "00000 Example Town",      "Tel: +00 000 000000", "Fax: +00 000 000001",
};
const char* const kRecipientMail = "service@example.com";

// A template is a small text; anything far larger is no template of ours.
constexpr size_t kTemplateLimit = 4u << 20;

// The engine's output, in the report's fonts.
class DocumentSink : public ReportSink
{
public:
    explicit DocumentSink(PDFReport& report) : m_report(report) {}
    void PrintTable(const wxArrayString& cells, int columns, const std::vector<double>& extra,
                    double rowHeight) override
    {
        m_report.PrintTable(cells, columns, extra, rowHeight);
    }
    void LineBreak() override { m_report.Ln(); }
    void Heading(const wxString& text, double fontSize) override
    {
        m_report.SetFont("Times", "B", fontSize);
        m_report.Write(VXMReportJob::kLineHeight, text);
        m_report.Ln();
        m_report.SetFont("Times", "", 12);
    }

private:
    PDFReport& m_report;
};

} // namespace

VXMReportJob::VXMReportJob(VXMConfigDevice& device, PDFReport& report, wxFileSystem& fs,
                           const wxString& language)
    : m_device(device), m_report(report), m_fs(fs), m_language(language)
{
}

wxString VXMReportJob::TemplateName(const wxString& model)
{
    // The comparison is exact, case included, so a model word the instrument sends can lead to no
    // archive entry but these three.
    if (model == "VXM12" || model == "VXM240" || model == "VXM360")
        return model.Lower() + ".cfg";
    return wxString();
}

void VXMReportJob::Status(int progress, const wxString& text)
{
    if (status)
        status(progress, text);
}

void VXMReportJob::Message(int level, const wxString& text)
{
    if (message)
        message(level, text);
}

// Appends the archive entry to bytes block by block. It fails for an empty name, an entry that
// cannot be opened, a read error or more than 4194304 bytes; bytes may then hold a part of the
// text and must not be parsed.
bool VXMReportJob::ReadTemplate(const wxString& name, std::string& bytes)
{
    if (name.empty())
        return false;
    std::unique_ptr<wxFSFile> file(
        m_fs.OpenFile("file:" + m_archive + "#zip:" + name, wxFS_READ | wxFS_SEEKABLE));
    if (!file || file->GetStream() == nullptr)
        return false;
    wxInputStream& in = *file->GetStream();
    char buffer[4096];
    while (true)
    {
        // A read may deliver fewer bytes than the buffer holds, so only the count from LastRead is
        // appended.
        in.Read(buffer, sizeof buffer);
        const size_t got = in.LastRead();
        bytes.append(buffer, got);
        // Checked after each block, so an oversized entry is given up at most 4096 bytes past the
        // limit instead of being unpacked whole.
        if (bytes.size() > kTemplateLimit)
            return false;
        // The end has to be tested before the error below, because wxWidgets also reports the end
        // of a stream as a last error other than wxSTREAM_NO_ERROR.
        if (got == 0 || in.Eof())
            break;
        if (in.GetLastError() != wxSTREAM_NO_ERROR)
            return false;
    }
    return true;
}

// Prints eight rows, the recipient on the left and form entries 0 to 7 on the right. The left cell
// is empty in row 0, rows 1 to 6 take kRecipientLines[0] to [5], and row 7 holds the mail link.
void VXMReportJob::WriteAddressRows(double half)
{
    for (int row = 0; row < 8; ++row)
    {
        if (row == 7)
        {
            // The recipient's e-mail address opens a new message with the subject filled in.
            m_report.SetFont("Times", "U", 12);
            // The subject goes into the link as it stands, so a translation of this text must keep
            // its spaces written as %20.
            m_report.Cell(half - 20, kLineHeight, wxString(kRecipientMail), Align::Left,
                          wxString("mailto:") + kRecipientMail + "?subject=" + _("Error%20report"));
            m_report.SetFont("Times", "", 12);
        }
        else
            m_report.Cell(half - 19, kLineHeight,
                          row == 0 ? wxString() : wxString(kRecipientLines[row - 1]));
        m_report.Cell(half, kLineHeight,
                      wxGetTranslation(ReportFormLabel(row)) + ": " +
                          m_report.GetFormEntry(size_t(row)));
        m_report.Ln();
    }
    m_report.Ln();
}

// Prints the user's text in a column of the given width, or ruled lines over the full text width
// when the form entry is empty.
void VXMReportJob::WriteDescription(double half)
{
    const wxString description = m_report.GetFormEntry(kReportFormDescription);
    if (description.empty())
    {
        // Ruled lines to write the description by hand on the printed report.
        m_report.SetFont("Times", "U", 12);
        const double right = m_report.GetPageWidth() - m_report.GetRightMargin();
        for (int i = 0; i < kRuledLines; ++i)
        {
            m_report.Line(m_report.GetX(), m_report.GetY(), right, m_report.GetY());
            m_report.Ln();
        }
        return;
    }
    m_report.SetFont("Times", "", 12);
    m_report.MultiCell(half, kLineHeight, description, Align::Justify);
    m_report.Ln();
    m_report.Ln();
}

// Codes 0 and 1 are returned only after Close, so they alone stand for a finished document. A
// missing template or a stop returns -1 earlier and leaves the report unclosed.
ReportOutcome VXMReportJob::Run()
{
    // The report is one job: nothing more is asked of an instrument found silent in it.
    VXMSession session(nullptr);
    DeviceReportQueries queries(m_device);
    queries.onSilent = [this]
    {
        if (m_device.IsConnected())
            Message(0, _("The VXM device does not answer. Values not read are marked as read "
                         "errors."));
        else
            Message(0, _("The VXM device is not connected. Values not read are marked as read "
                         "errors."));
    };
    const wxString readError = _("read error");
    // A value the silent instrument did not give.
    auto unlessSilent = [&](const wxString& value)
    { return queries.CheckSilent() ? readError : value; };

    // 1. The short command language; the model names the template.
    m_device.SetLanguage(VXMDevice::kLanguageShort);
    // Read once and used both for the heading and for the template name, so the two cannot differ.
    const wxString model = m_device.GetModel();
    const wxString templateName = TemplateName(model);

    // 2. The document.
    m_report.SetTitle(wxString(kTitle));
    m_report.SetAuthor(wxString(kAuthor));
    m_report.AddPage();
    m_report.SetFont("Times", "", 12);

    // 3. and 4. What the report is about, and the instrument's clock.
    m_report.SetFont("Times", "B", 16);
    m_report.Cell(kCellWidth, kLineHeight, _("Function fault at a") + " " + model);
    m_report.Ln();
    m_report.SetFont("Times", "B", 14);
    // The argument is evaluated before unlessSilent runs its check, so a silence that begins in
    // QueryDate already turns the date itself into the read error.
    const wxString date = unlessSilent(m_device.QueryDate());
    const wxString time = unlessSilent(m_device.QueryTime());
    m_report.Cell(kCellWidth, kLineHeight, _("Time from VXM:") + " " + date + ", " + time);
    m_report.Ln();
    m_report.Ln();

    // 5. and 6. Recipient and sender side by side.
    m_report.SetFont("Times", "", 12);
    // Half of the width between the margins: a page 210 wide with margins of 10 on both sides
    // gives 95.
    const double half =
        (m_report.GetPageWidth() - m_report.GetLeftMargin() - m_report.GetRightMargin()) / 2;
    m_report.Cell(half - 19, kLineHeight, _("To"));
    m_report.Cell(half, kLineHeight, _("From"));
    m_report.Ln();
    WriteAddressRows(half);

    // 7. and 8. The problem.
    m_report.SetFont("Times", "B", 16);
    m_report.Cell(kCellWidth, kLineHeight, _("Exact problem description"));
    m_report.Ln();
    m_report.Ln();
    WriteDescription(half);

    // 9. and 10. The instrument.
    m_report.SetFont("Times", "", 12);
    m_report.SetFont("Times", "B", 14);
    m_report.Cell(kCellWidth, kLineHeight, _("Information about the instrument"));
    m_report.Ln();
    m_report.Ln();
    m_report.SetFont("Times", "", 12);
    m_report.Cell(2 * kCellWidth, kLineHeight,
                  _("Date of last calibration") + ": " + m_report.GetFormEntry(8));
    m_report.Cell(2 * kCellWidth, kLineHeight, wxString("           _______________"));
    m_report.Cell(2 * kCellWidth, kLineHeight,
                  _("Date of last adjustment") + ": " + m_report.GetFormEntry(9));
    m_report.Cell(2 * kCellWidth, kLineHeight, wxString("       ____________________"));
    m_report.Ln();

    // 11. and 12. Options, serial number and firmware.
    wxArrayString options = m_device.QueryOptions();
    // The options alternate between label and value, so the odd indexes are the values. After a
    // silence all of them are overwritten, even those read before it, while the labels stay.
    if (queries.CheckSilent())
        for (size_t i = 1; i < options.size(); i += 2)
            options[i] = readError;
    m_report.Ln();
    wxArrayString cells;
    cells.Add(_("Serial number") + ":");
    cells.Add(m_device.GetSerialNumber());
    cells.Add(_("Software version") + ":");
    cells.Add(m_device.GetFirmware());
    for (const wxString& line : options)
        cells.Add(line);
    // The table has four columns, so its last row is filled up: four cells from above and six from
    // the options make 10, padded to 12.
    while (cells.size() % 4 != 0)
        cells.Add(wxString());
    m_report.Ln();
    m_report.PrintTable(cells, 4, {2, 10, 2, 10}, kLineHeight);
    m_report.Ln();

    // 13. and 14. The template.
    std::string bytes;
    if (!ReadTemplate(templateName, bytes))
        return {-1, _("Error opening configuration file 'dist/vxmconfig.rsc'!")};
    ReportTemplate tpl;
    tpl.ParseBytes(bytes);
    DocumentSink sink(m_report);
    ReportEngine engine(queries, sink, m_language);
    // The hooks and the total must be in place before Process, which reads them from the first
    // group on.
    engine.stopRequested = stopRequested;
    const wxString generating = _("Generating report...");
    engine.progress = [&](int percent) { Status(percent, generating); };
    // A rough estimate, taken before the engine adds groups to the tree: 5 groups and 20 channels
    // give 5 * 20 + 2 = 102. With a channel count of 0 the total is 2, and the display reaches 100
    // at the second entry.
    engine.SetProgressTotal(double(tpl.Root().CountGroups(true)) * queries.GetChannelCount() + 2.0);

    // 15. to 17.
    if (!engine.Process(tpl))
        return {-1, wxString()};
    m_report.Close();
    // A report of values that were never read is no complete report.
    if (queries.AnyUnread() || queries.CheckSilent())
        return {1, _("Report incomplete.")};
    return {0, _("Report completed.")};
}

// On success detail is left untouched, so a caller must not read a reason from it then.
bool VXMReportJob::SaveReport(PDFReport& report, const wxString& path, wxString& text,
                              wxString* detail)
{
    wxString why;
    if (!report.SaveAsFile(path, &why))
    {
        text = wxString::Format(_("The report could not be written to %s."), path) + "\n" + why;
        if (detail != nullptr)
            *detail = why;
        return false;
    }
    text = _("Report saved.");
    return true;
}

// With "%c" giving 05/01/24 14:30:00, model VXM240 and serial 123 become VXM240_SN_123_05-01-24
// 14-30-00.pdf. The replacements run over the whole name, so they also cover the model and the
// serial number.
wxString VXMReportJob::DefaultFileName(const wxString& model, const wxString& serial)
{
    wxString name = model + "_SN_" + serial + "_" + wxDateTime::Now().Format("%c") + ".pdf";
    name.Replace(":", "-");
    name.Replace("/", "-");
    return name;
}

void VXMReportJob::RegisterArchiveHandler()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // The test finds a zip handler registered elsewhere in the program, so that
                       // no second one is added. wxFileSystem takes ownership of the new handler.
                       if (!wxFileSystem::HasHandlerForPath("file:x.rsc#zip:x"))
                           wxFileSystem::AddHandler(new wxZipFSHandler);
                   });
}

} // namespace yrk
