// The report steps against the simulator, with small templates in a test archive: what the
// report prints for each template feature, and which queries reach the instrument.
#include "controller/device/report/document/pdfreport.h"
#include "controller/device/report/document/reportform.h"
#include "controller/device/report/job/vxmreportjob.h"

#include "tests/support/pdftools.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <wx/filesys.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <memory>
#include <regex>

namespace yrk
{
namespace
{

using namespace yrk::test;

// Each test works in its own temporary directory. The two counters number the archives and PDFs,
// so that several reports in one test do not overwrite each other's files.
class ReportJob : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Being static, the initializer is built once and keeps wxWidgets up until the program
        // ends, so the tests can use its file systems and streams. The archive handler is
        // registered after it.
        static wxInitializer init;
        VXMReportJob::RegisterArchiveHandler();
    }
    void SetUp() override { m_dir = MakeTempDir("reportjob"); }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a directory that cannot be deleted
        // does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // An archive holding one file under that name.
    std::string Archive(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_dir + "/t" + std::to_string(m_archives++) + ".rsc";
        wxFFileOutputStream file(path);
        wxZipOutputStream zip(file);
        zip.PutNextEntry(name);
        zip.Write(bytes.data(), bytes.size());
        // The zip stream goes first: closing it writes the archive's central directory into the
        // file stream, which must still be open. Without that directory the archive could not be
        // read.
        zip.Close();
        file.Close();
        return path;
    }

    struct Result
    {
        ReportOutcome outcome;
        std::string text;   // pdftotext
        std::string layout; // pdftotext -layout
        std::vector<std::string> logged;
        std::vector<int> progress;
        std::vector<std::pair<int, wxString>> messages;
    };

    // One report of a connected device with the template from that archive.
    Result Make(VXMConfigDevice& device, const std::string& archive,
                std::function<bool()> stop = nullptr, const SimProcess* sim = nullptr)
    {
        Result r;
        wxFileSystem fs;
        PDFReport report;
        // Only the first form field is filled; ReadReportForm leaves the others empty but present.
        report.SetFormData(ReadReportForm("A Tester\n"));
        VXMReportJob job(device, report, fs);
        job.SetArchivePath(wxString::FromUTF8(archive));
        job.stopRequested = stop;
        // Both callbacks write into r by reference, so the job must not outlive this call. The
        // expected text is translated here too, so the check also holds while the German catalogue
        // is set.
        job.status = [&](int p, const wxString& text)
        {
            EXPECT_EQ(text, wxGetTranslation("Generating report..."));
            r.progress.push_back(p);
        };
        job.message = [&](int level, const wxString& text) { r.messages.push_back({level, text}); };
        r.outcome = job.Run();
        // Written also when values were not read.
        if (r.outcome.code >= 0)
        {
            const std::string pdf = m_dir + "/r" + std::to_string(m_reports++) + ".pdf";
            wxString text;
            EXPECT_TRUE(VXMReportJob::SaveReport(report, wxString::FromUTF8(pdf), text));
            EXPECT_EQ(text, wxGetTranslation("Report saved."));
            std::string check;
            EXPECT_TRUE(QpdfCheck(pdf, check)) << check;
            r.text = PdfText(pdf);
            r.layout = PdfText(pdf, true);
        }
        // The log is taken after the run and holds everything the simulator received, connecting
        // and setup included. A caller that passes no simulator gets an empty list, so checks on
        // queries need it.
        if (sim != nullptr)
            r.logged = sim->LoggedLines();
        return r;
    }

    std::string m_dir;
    int m_archives = 0;
    int m_reports = 0;
};

// The device talks over the simulator's link, so the simulator has to outlive it. The tests
// declare the simulator first, which destroys the device before it.
std::unique_ptr<VXMConfigDevice> Connect(const SimProcess& sim)
{
    auto device = std::make_unique<VXMConfigDevice>(
        DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200));
    EXPECT_EQ(device->Connect(), 0);
    return device;
}

// Starts with the byte order mark FF FE and then puts the low byte of each unit first: U+20AC
// becomes AC 20.
std::string Utf16Le(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text)
    {
        bytes.push_back(char(u & 0xFF));
        bytes.push_back(char(u >> 8));
    }
    return bytes;
}

// Compares whole lines, so a setup command such as "MODE 3" does not pass for the query "MODE?".
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ReportJob, TemplateFeaturesOnTheInstrument)
{
    // Builds the groups [Level1], [Level1/Level2] and so on down to a path of ten parts, each with
    // one query, so that every depth has something to print.
    std::string tenDeep;
    std::string path;
    for (int level = 1; level <= 10; ++level)
    {
        path += (level > 1 ? "/" : "") + std::string("Level") + std::to_string(level);
        tenDeep += "[" + path + "]\nMode=MODE?\n";
    }
    // One template and what it must lead to. Texts in present are looked for in the whole report,
    // those in absent only from "Software version" on; asked and notAsked are complete lines of
    // the simulator's log.
    struct Case
    {
        const char* name;
        std::string model;
        std::vector<std::string> simArgs;
        std::vector<std::string> setup; // sent before the report
        std::string tpl;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        std::vector<std::string> asked;
        std::vector<std::string> notAsked;
        // Matched against the text that keeps the page layout, since only there can it be seen
        // which pairs share a row. It has a default because most cases do not need it.
        std::vector<std::string> layoutLines = {}; // regular expressions of whole layout lines
    };
    // Syntax the cases rely on: what stands before "$#" only sorts. In printed names "|" becomes
    // "/" and "::" becomes "=". A map $(0::Off|1::On)$ turns the answer 1 into On, while 3 has no
    // entry and is printed as it came. "On`Ein" holds the English form first. $X counts channels,
    // printed as 01 but sent as URNG1?, and "$!>8" ends that at channel 8. In a group section $X
    // is the group, printed as A but sent as 0, and $Y its first channel: wiring 3 puts channel 4
    // alone in group B, hence URNG1? and URNG4?.
    const Case cases[] = {
        {"three pairs, a break, two pairs",
         "VXM240",
         {},
         {},
         "[T]\n01$#a=MODE?\n02$#b=AVER?\n03$#c=CYCL?\n04$#$BREAK=\n05$#d=AVER?\n06$#e=MODE?\n",
         {},
         {},
         {"MODE?", "AVER?", "CYCL?"},
         {},
         {R"(a: 0\s+b: 1\s+c: 0\.2)", R"(d: 1\s+e: 0)"}},
        {"answer maps: a match, no match",
         "VXM240",
         {},
         {"UAM1 1", "MODE 3"},
         "[T]\n07$#Range|Mode$(0::Off|1::On)$=UAM1?\n08$#Other$(0::Off|1::On)$=MODE?\n",
         {"Range/Mode: On", "Other: 3"},
         {"$(", "::"},
         {"UAM1?", "MODE?"},
         {}},
        {"the English form of an answer",
         "VXM240",
         {},
         {},
         "[T]\nAuto$(1::On`Ein|0::Off`Aus)$=UAM1?\n",
         {"Auto: On"},
         {"Ein", "`"},
         {},
         {}},
        {"empty values are counted, not printed; verbatim asks nothing",
         "VXM240",
         {},
         {},
         "[T]\nx=\nNote=$VERBATIM\ny=MODE?\n",
         {"Note:", "y: 0"},
         {"x:", "VERBATIM"},
         {"MODE?"},
         {"$VERBATIM"}},
        {"one group per channel",
         "VXM240",
         {},
         {"URNG3 600"},
         "[Channel $X]\nU range=URNG$X?\n",
         {"Channel 01", "Channel 02", "Channel 03", "Channel 04", "U range: 600"},
         {"Channel 05", "$X"},
         {"URNG1?", "URNG2?", "URNG3?", "URNG4?"},
         {}},
        {"the first eight channels only",
         "VXM360",
         {},
         {},
         "[Channel $X$!>8]\nU range=URNG$X?\n[Z Channel $X]\nBoard=IDNI$X?\n",
         {"Channel 01", "Channel 08", "Z Channel 15", "Z Channel 17"},
         {"$!>8", "\nChannel 15", "\nChannel 17"},
         {"URNG8?", "IDNI15?", "IDNI17?"},
         {"URNG15?", "URNG17?"}},
        {"one group per measuring group",
         "VXM240",
         {"--set", "wiring=3"},
         {},
         "[Group $X]\nFilter=FILT? $X\nReference range=URNG$Y?\n",
         {"Group A", "Group B"},
         {"Group C", "$Y"},
         {"FILT? 0", "FILT? 1", "URNG1?", "URNG4?"},
         {}},
        {"groups ten deep",
         "VXM12",
         {},
         {},
         tenDeep,
         {"Level1", "Level8", "Level9", "Level10"},
         {},
         {},
         {}},
        {"a line that is no INI, an unclosed map",
         "VXM12",
         {},
         {},
         "this line is no INI\n[T]\nMode$(0::Off=MODE?\n",
         {"Mode$(0=Off: 0"},
         {},
         {},
         {}},
        {"sort prefixes order the groups and are not printed",
         "VXM12",
         {},
         {},
         "[b$#Second|Half]\nx=MODE?\n[a$#First::One]\ny=MODE?\n",
         {"First=One", "Second/Half"},
         {"$#", "::", "|"},
         {},
         {}},
    };
    for (const Case& c : cases)
    {
        // A new simulator for each case, so that neither settings nor logged lines carry over to
        // the next.
        SimOptions opts;
        opts.model = c.model;
        opts.args = c.simArgs;
        SimProcess sim(opts);
        auto device = Connect(sim);
        // Sent before the report runs, so that it reads these values back: after "URNG3 600"
        // channel 3 must print 600.
        for (const auto& command : c.setup)
            device->Send(command);
        wxString model = device->GetModel();
        // The entry is named by the same function the job uses, from the model the instrument
        // itself reported; otherwise the job would not find the template.
        const std::string archive = Archive(VXMReportJob::TemplateName(model).utf8_string(), c.tpl);
        const Result r = Make(*device, archive, nullptr, &sim);
        ASSERT_EQ(r.outcome.code, 0) << c.name << ": " << r.outcome.text;
        EXPECT_EQ(r.outcome.text, "Report completed.");
        EXPECT_EQ(r.text.find("read error"), std::string::npos) << c.name << "\n" << r.text;
        EXPECT_TRUE(r.messages.empty()) << c.name;
        for (const auto& p : c.present)
            EXPECT_NE(r.text.find(p), std::string::npos) << c.name << ": " << p << "\n" << r.text;
        for (const auto& a : c.absent)
        {
            // Only the settings part of the report: what the template made.
            const std::string settings = r.text.substr(r.text.find("Software version"));
            EXPECT_EQ(settings.find(a), std::string::npos) << c.name << ": " << a;
        }
        for (const auto& q : c.asked)
            EXPECT_TRUE(Has(r.logged, q)) << c.name << ": " << q;
        for (const auto& q : c.notAsked)
            EXPECT_FALSE(Has(r.logged, q)) << c.name << ": " << q;
        // The line breaks on both sides make the pattern cover a whole row. So "c: 0.2" must be
        // the last pair of its row and "d: 1" the first of the next, which shows that the break
        // took effect.
        for (const auto& pattern : c.layoutLines)
            EXPECT_TRUE(std::regex_search(r.layout, std::regex("(^|\n)\\s*" + pattern + "\\s*\n")))
                << c.name << ": " << pattern << "\n"
                << r.layout;
        for (int p : r.progress)
            EXPECT_LE(p, 100) << c.name;
    }
}

TEST_F(ReportJob, AUtf16TemplateWithItsByteOrderMark)
{
    SimProcess sim;
    auto device = Connect(sim);
    // Besides the encoding this covers Windows line ends, a comment line before the first group,
    // and characters of one and of two significant bytes.
    const std::string archive =
        Archive("vxm240.cfg", Utf16Le(u"; Vorlage\r\n[Gr\u00F6\u00DFe \u20AC]\r\nWert=MODE?\r\n"));
    const Result r = Make(*device, archive);
    ASSERT_EQ(r.outcome.code, 0) << r.outcome.text;
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the "e" of the word would be one.
    EXPECT_NE(r.text.find("Gr\xC3\xB6\xC3\x9F"
                          "e \xE2\x82\xAC"),
              std::string::npos)
        << r.text;
    EXPECT_NE(r.text.find("Wert: 0"), std::string::npos) << r.text;
}

TEST_F(ReportJob, OnlyTheThreeModelsNameATemplate)
{
    // The match is exact: lower case, an added letter or a path around the model yields an empty
    // name.
    const std::pair<const char*, const char*> names[] = {
        {"VXM12", "vxm12.cfg"}, {"VXM240", "vxm240.cfg"}, {"VXM360", "vxm360.cfg"}, {"vxm240", ""},
        {"VXM240X", ""},        {"invalid", ""},          {"../../etc/passwd", ""}, {"", ""},
    };
    for (const auto& [model, name] : names)
        EXPECT_EQ(VXMReportJob::TemplateName(model), name) << model;

    // An instrument whose identity names no model gets no template, even from an archive
    // that holds a file of that name.
    const std::string archive = Archive("x/../vxm240.cfg", "[T]\na=MODE?\n");
    // In lower case and with ".cfg" added, this model word is exactly the entry's name. A file
    // name built straight from the identity would therefore find the template, and the test would
    // see a report instead of -1.
    VXMConfigDevice device(DeviceData("YRK,X/../VXM240,1,1.000", "", -1, INTERFACE_SERIAL));
    const Result r = Make(device, archive);
    EXPECT_EQ(r.outcome.code, -1);
    EXPECT_EQ(r.outcome.text, "Error opening configuration file 'dist/vxmconfig.rsc'!");
}

// Made, with a read error for every value, but not complete: it said "Report completed." with
// no word of the connection.
TEST_F(ReportJob, AnUnconnectedInstrumentGivesAReportOfReadErrorsNotClaimedComplete)
{
    const std::string archive =
        Archive("vxm240.cfg", "[Channel $X]\nU=URNG$X?\n[Group $X]\nF=FILT? $X\n");
    // Connect is not called. Model and serial number come from the identity string alone, which is
    // enough to choose the template and fill the report's head.
    VXMConfigDevice device(DeviceData("YRK,VXM240,4711,1.180", "", -1, INTERFACE_SERIAL));
    const Result r = Make(device, archive);
    // Code 1 also means that Make has saved the PDF, so the text checks below have something to
    // search.
    ASSERT_EQ(r.outcome.code, 1) << r.outcome.text;
    EXPECT_EQ(r.outcome.text, "Report incomplete.");
    EXPECT_NE(r.text.find("Function fault at a VXM240"), std::string::npos);
    EXPECT_NE(r.text.find("4711"), std::string::npos);
    // Both kinds of repeated group must still appear at least once, although no instrument can say
    // how many channels or groups there are.
    EXPECT_NE(r.text.find("U: read error"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("F: read error"), std::string::npos) << r.text;
    // Not connected is not silent: it says so, and not that the instrument stopped answering.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].second,
              "The VXM device is not connected. Values not read are marked as read errors.");
}

TEST_F(ReportJob, AStopEndsTheReportWithoutAText)
{
    SimProcess sim;
    auto device = Connect(sim);
    const std::string archive = Archive("vxm240.cfg", "[A]\na=MODE?\n[B]\nb=MODE?\n[C]\nc=MODE?\n");
    // The first two polls let the job go on, the third and later ones stop it. A change in how
    // often the job polls before its first group shifts the point this test stops at.
    int polls = 0;
    const Result r = Make(
        *device, archive, [&] { return ++polls > 2; }, &sim);
    EXPECT_EQ(r.outcome.code, -1);
    // The empty text tells a stop from a failure, which has the same code -1 but gives a reason.
    EXPECT_EQ(r.outcome.text, "");
    // The stop came as the first group began: no template query was asked.
    EXPECT_EQ(std::count(r.logged.begin(), r.logged.end(), "MODE?"), 0);
    // Not even a first progress step is reported, as the stop comes before it.
    EXPECT_EQ(r.progress.size(), 0u);
}

TEST_F(ReportJob, ProgressOfTheShippedTemplatesStaysWithinAHundred)
{
    for (const std::string model : {"VXM12", "VXM240", "VXM360"})
    {
        SimOptions opts;
        opts.model = model;
        SimProcess sim(opts);
        auto device = Connect(sim);
        // The real archive, which has to hold a template for each of the three models.
        const Result r = Make(*device, JUVANO_APP_DIR "/dist/vxmconfig.rsc");
        ASSERT_EQ(r.outcome.code, 0) << model << ": " << r.outcome.text;
        // Without this the loop below would also pass for a report that gave no progress at all.
        ASSERT_FALSE(r.progress.empty());
        for (size_t i = 0; i < r.progress.size(); ++i)
        {
            EXPECT_LE(r.progress[i], 100) << model;
            if (i > 0)
            {
                // Equal steps are allowed, going back is not. The first value has no predecessor
                // to compare with.
                EXPECT_GE(r.progress[i], r.progress[i - 1]) << model;
            }
        }
        EXPECT_EQ(r.text.find("read error"), std::string::npos) << model;
    }
}

// The report's own texts come from the German catalogue (the answer texts stay English: the
// report's language is "en"), umlauts and all.
TEST_F(ReportJob, TheReportSpeaksGermanWithTheGermanCatalogue)
{
    // Set takes ownership of the object, so it is not deleted here.
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    // The language has to be set before the catalogue is added, because AddCatalog chooses the
    // file by it.
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    const std::string archive = Archive("vxm240.cfg", "[T]\nAuto$(1::On`Ein)$=UAM1?\n");
    VXMConfigDevice device(DeviceData("YRK,VXM240,4711,1.180", "", -1, INTERFACE_SERIAL));
    const Result r = Make(device, archive);
    // Deletes the German translations again, so that later tests find the English texts they
    // compare with. It comes only after the report, whose texts are translated while it is made.
    wxTranslations::Set(nullptr);
    // Not connected: made, not complete.
    ASSERT_EQ(r.outcome.code, 1);
    EXPECT_EQ(r.outcome.text, wxString::FromUTF8("Bericht unvollst\xC3\xA4ndig."));
    // The last entry also shows that the name loses its answer map when the value could not be
    // read. "Stra\xC3\x9F" is split from "e:" so that the "e" does not join the hex escape.
    for (const char* text : {"Funktionsst\xC3\xB6rung an einem VXM240", "Zeit des VXM:",
                             "Genaue Problembeschreibung", "Informationen zum Ger\xC3\xA4t",
                             "Stra\xC3\x9F"
                             "e:",
                             "Seriennummer:", "Auto: Lesefehler"})
        EXPECT_NE(r.text.find(text), std::string::npos) << text << "\n" << r.text;
}

TEST(ReportFileName, ModelSerialAndTimeWithoutColonsOrSlashes)
{
    // The time is that of the call, so only the fixed start and end of the name can be compared.
    const wxString name = VXMReportJob::DefaultFileName("VXM240", "123456");
    EXPECT_TRUE(name.StartsWith("VXM240_SN_123456_")) << name;
    EXPECT_TRUE(name.EndsWith(".pdf")) << name;
    EXPECT_FALSE(name.Contains(":")) << name;
    EXPECT_FALSE(name.Contains("/")) << name;
}

TEST(ReportForm, TenLinesAndTheRestAsTheDescription)
{
    // Lines one to ten fill fields 0 to 9, and the first shows that a carriage return is dropped.
    // Everything from line eleven on is field 10, with its inner line break kept and the last one
    // removed.
    const wxArrayString form =
        ReadReportForm("a\r\nb\nc\nd\ne\nf\ng\nh\ni\nj\nline one\nline two\n");
    ASSERT_EQ(form.size(), size_t(kReportFormFields));
    EXPECT_EQ(form[0], "a");
    EXPECT_EQ(form[1], "b");
    EXPECT_EQ(form[9], "j");
    EXPECT_EQ(form[10], "line one\nline two");
    const wxArrayString empty = ReadReportForm("");
    // An empty form still has all its fields, so code that reads them by index needs no size
    // check.
    ASSERT_EQ(empty.size(), size_t(kReportFormFields));
    for (const auto& f : empty)
        EXPECT_TRUE(f.empty());
    EXPECT_EQ(ReportFormFieldName(10), "userinputdatafield10");
    EXPECT_EQ(ReportFormLabel(7), "E-mail");
    // Field 10 is the last; an index past it gives an empty label.
    EXPECT_EQ(ReportFormLabel(11), "");
}

} // namespace
} // namespace yrk
