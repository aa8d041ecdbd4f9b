// The problem report of each model, made by vxmprobe against the simulator and read back
// with the tools a recipient would use.
#include "tests/support/pdftools.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace
{

using namespace yrk::test;

// JUVANO_APP_DIR must expand to a string literal, because the path is joined to it by writing the
// two literals side by side. The same folder is the default working folder in Report.
const std::string kProbe = JUVANO_APP_DIR "/vxmprobe";
// Points per millimetre: a PDF point is 1/72 inch and an inch is 25.4 mm. The 10 mm margin, for
// example, becomes 28.35 points.
constexpr double kPt = 72.0 / 25.4;

// Gives each test a temporary folder of its own, so forms, reports and copied programs of one test
// can't be picked up by another.
class ReportProbe : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = MakeTempDir("report"); }
    void TearDown() override
    {
        // The overload with an error code doesn't throw, so a folder that can't be removed doesn't
        // turn a passed test into a failed one.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // Writes one form field per line. The name is fixed, so a second call in the same test
    // replaces the first form. The stream is closed when the function returns, before the probe
    // gets to read the file.
    std::string WriteForm(const std::vector<std::string>& lines)
    {
        const std::string path = Path("form.txt");
        std::ofstream out(path, std::ios::binary);
        for (const auto& l : lines)
            out << l << "\n";
        return path;
    }

    // vxmprobe, run in the application folder unless told otherwise.
    ProgramRun Report(const SimProcess& sim, const std::string& pdf, const std::string& form = "",
                      const std::string& cwd = JUVANO_APP_DIR)
    {
        // Without a form the "--form" option is left out altogether, rather than passed with an
        // empty name.
        std::vector<std::string> args = {kProbe, sim.Link(), "--report", pdf};
        if (!form.empty())
        {
            args.push_back("--form");
            args.push_back(form);
        }
        return RunProgram(args, cwd);
    }

    static std::vector<std::string> Form()
    {
        // The form is positional: name, company, street, city, country, telephone, fax, e-mail,
        // the two dates and last the description, empty here. Tests change entries by index and by
        // back(), so a new field must not shift the first two or follow the description.
        return {"Jane Doe", "Acme Test Lab",    "Main Road 5", "Springfield", "Utopia", "+00 111",
                "+00 222",  "jane@example.org", "2024-01-02",  "2024-03-04",  ""};
    }

    std::string m_dir;
};

// What every report must be, whatever the model.
void ExpectSoundReport(const std::string& pdf)
{
    std::string report;
    EXPECT_TRUE(QpdfCheck(pdf, report)) << report;
    const auto info = PdfInfo(pdf);
    EXPECT_EQ(info.at("Title"), "Problem report for VXM");
    EXPECT_EQ(info.at("Author"), "YRK VXMConfig");
    EXPECT_NE(info.at("Page size").find("(A4)"), std::string::npos);
    EXPECT_EQ(info.at("Encrypted"), "no");
    const auto fonts = PdfFontNames(pdf);
    EXPECT_FALSE(fonts.empty());
    // rfind with position 0 can only match at the start, so this asks whether the name begins with
    // "Times-".
    for (const auto& f : fonts)
        EXPECT_EQ(f.rfind("Times-", 0), 0u) << f;
    // Words must lie inside the page and stay out of the last 20 mm in y. On A4, 297 mm high, they
    // have to end before 277 mm, which is about 785.2 points.
    for (const auto& w : PdfWords(pdf))
    {
        EXPECT_GE(w.xMin, 0) << w.text;
        EXPECT_LE(w.xMax, w.pageWidth) << w.text << " on page " << w.page;
        EXPECT_GE(w.yMin, 0) << w.text;
        EXPECT_LT(w.yMax, w.pageHeight - 20 * kPt) << w.text << " on page " << w.page;
    }
}

// The texts appear in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    // Each search starts behind the previous match, so a text listed twice must occur twice. A
    // failed ASSERT leaves only this helper; the calling test goes on with its next check.
    size_t at = 0;
    for (const auto& p : parts)
    {
        const size_t found = text.find(p, at);
        ASSERT_NE(found, std::string::npos) << "\"" << p << "\" (in order) in\n" << text;
        at = found + p.size();
    }
}

// Straight horizontal strokes from the left to the right margin.
int RuledLines(const std::string& pdf)
{
    // The margins at 10 mm and 200 mm are 28.35 and 566.93 points. A stroke counts only if its
    // first end is the left one, so a line drawn from right to left would be missed.
    int count = 0;
    for (const auto& s : PdfStrokes(pdf))
        if (std::fabs(s.x1 - 10 * kPt) < 0.1 && std::fabs(s.x2 - 200 * kPt) < 0.1 &&
            std::fabs(s.y1 - s.y2) < 0.01)
            ++count;
    return count;
}

TEST_F(ReportProbe, EachModelGivesASoundReport)
{
    // Headings must come in the listed order, absent texts must not occur anywhere, and the asked
    // queries must show up in the simulator's log in whatever order.
    struct Case
    {
        std::string model;
        std::vector<std::string> sim;
        std::vector<std::string> headings;
        std::vector<std::string> absent;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"VXM12",
         {},
         {"Measuring", "Channel 01", "Group A", "Transients", "Recording", "Sampling memory",
          "Interface", "Service notes"},
         {"Channel 02", "Group B"},
         {"URNG1?", "FILT? 0", "URNG1?"}},
        {"VXM240",
         {},
         {"Measuring", "Channel 01", "Channel 02", "Channel 03", "Channel 04", "Group A",
          "Transients", "Recording", "Sampling memory", "Interface", "Service notes"},
         {"Channel 05", "Group B"},
         {"URNG1?", "URNG2?", "URNG3?", "URNG4?", "FILT? 0"}},
        // Two measuring groups by the wiring: a second group with the fourth channel as its
        // reference.
        {"VXM240",
         {"--set", "wiring=3"},
         {"Channel 04", "Group A", "Group B", "Transients"},
         {"Group C"},
         {"FILT? 0", "FILT? 1", "URNG4?"}},
        {"VXM360",
         {},
         {"Measuring", "Channel 01", "Channel 08", "Group A", "Group B", "Measuring boards",
          "Channel 01", "Channel 08", "Channel 15", "Channel 17", "Sampling memory", "Transients",
          "Interface", "Service notes"},
         {"Group C", "Channel 09"},
         {"URNG8?", "FILT? 1", "IDNI15?", "IDNI17?"}},
    };
    for (const Case& c : cases)
    {
        SimOptions opts;
        opts.model = c.model;
        opts.args = c.sim;
        SimProcess sim(opts);
        // The two VXM240 cases share the name VXM240.pdf, so the second run also has to replace a
        // report that is already there.
        const std::string pdf = Path(c.model + ".pdf");
        const ProgramRun run = Report(sim, pdf, WriteForm(Form()));
        // Nothing below makes sense without a report, so a failed run ends the whole test and the
        // remaining models are not tried.
        ASSERT_EQ(run.exitCode, 0) << c.model << "\n" << run.All();
        EXPECT_NE(run.out.find("Report saved."), std::string::npos) << run.All();
        ExpectSoundReport(pdf);

        const std::string text = PdfText(pdf);
        ExpectInOrder(text, {"Function fault at a " + c.model, "Time from VXM:"});
        for (const char* entry :
             {"Name: Jane Doe", "Company: Acme Test Lab", "Street: Main Road 5",
              "City: Springfield", "Country: Utopia", "Tel: +00 111", "Fax: +00 222",
              "E-mail: jane@example.org", "Date of last calibration: 2024-01-02",
              "Date of last adjustment: 2024-03-04"})
            EXPECT_NE(text.find(entry), std::string::npos) << c.model << ": " << entry;
        const std::string layout = PdfText(pdf, true);
        EXPECT_NE(layout.find("Harmonic analysis:"), std::string::npos) << c.model;
        // The simulator's firmware is the one recommended for its model.
        const std::string firmware = std::string(c.model) == "VXM12"    ? "3.132"
                                     : std::string(c.model) == "VXM240" ? "2.120"
                                                                        : "4.076";
        ExpectInOrder(layout, {"Serial number:", "123456", "Software version:", firmware});
        // The VXM360 list names channels 01 and 08 twice: once under the measuring part and again
        // after "Measuring boards". The in-order search only accepts a second occurrence for the
        // second entry.
        ExpectInOrder(text, c.headings);
        for (const auto& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << c.model << ": " << a;
        // Codes as words, and every query answered.
        EXPECT_NE(text.find("normal"), std::string::npos) << c.model;
        EXPECT_NE(text.find("Format: text"), std::string::npos) << c.model;
        // The engine prints "read error" for a query that failed, so its absence shows that the
        // simulator answered what the template asked.
        EXPECT_EQ(text.find("read error"), std::string::npos) << c.model << "\n" << text;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;

        // The link target isn't part of the visible text. It is looked up in the uncompressed PDF
        // source, where strings stand in round brackets.
        const std::string qdf = PdfUncompressed(pdf);
        EXPECT_NE(qdf.find("(mailto:service@example.com?subject=Error%20report)"),
                  std::string::npos);
        // The description in this form is empty, and the report then has 14 lines from margin to
        // margin. The test with a long description expects none.
        EXPECT_EQ(RuledLines(pdf), 14) << c.model;

        const auto logged = sim.LoggedLines();
        // In a set a query counts once however often it was sent, so count() is 0 or 1. "URNG1?"
        // may therefore stand twice in the VXM12 list.
        const std::set<std::string> heard(logged.begin(), logged.end());
        for (const auto& q : c.asked)
            EXPECT_EQ(heard.count(q), 1u) << c.model << ": " << q;
        // The values were frozen first, and the instrument given back at the end.
        ExpectInOrder(
            [&]
            {
                // The line ends let a part match only at the end of a logged line. "GTL" opens and
                // closes the list, so it must have been logged at least twice.
                std::string all;
                for (const auto& l : logged)
                    all += l + "\n";
                return all;
            }(),
            {"GTL\n", "inim\n", ":SYST:LANG YRK\n", "MODE?\n", "GTL\n"});
    }
}

TEST_F(ReportProbe, ADescriptionIsPrintedJustifiedAndGoesOnOverAPageBreak)
{
    SimProcess sim;
    std::vector<std::string> form = Form();
    std::string description;
    // A line break follows words 90, 180, 270, 360 and 450, which gives six paragraphs, long
    // enough to run over the end of a page.
    for (int i = 1; i <= 500; ++i)
        description += "fault" + std::to_string(i) + (i % 90 == 0 ? "\n" : " ");
    // The description holds line breaks of its own, so it spreads over several lines of the form
    // file. That works because it is the last field.
    form.back() = description + "theend";
    // Texts the PDF must carry as they are: brackets, backslashes, umlauts.
    form[0] = "J\xC3\xB6rg (M\xC3\xBCller) \\ Co.";
    // A hex escape takes in every hex digit that follows it. These literals work because r, l and
    // h are no hex digits; a letter from a to f after an umlaut would need a split literal.
    form[1] = "\xC3\x84rger & S\xC3\xB6hne";
    const std::string pdf = Path("long.pdf");
    const ProgramRun run = Report(sim, pdf, WriteForm(form));
    ASSERT_EQ(run.exitCode, 0) << run.All();
    ExpectSoundReport(pdf);
    EXPECT_EQ(RuledLines(pdf), 0);

    const auto words = PdfWords(pdf);
    const PdfWord* last = nullptr;
    for (const auto& w : words)
    {
        // The limit below is the 10 mm margin plus the 95 mm column less 1 mm: 104 mm or 294.8
        // points, with half a point of tolerance.
        if (w.text.rfind("fault", 0) == 0 || w.text == "theend")
        {
            // The description keeps to its half of the page.
            EXPECT_LE(w.xMax, (10 + 95 - 1) * kPt + 0.5) << w.text;
            last = &w;
        }
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, "theend");
    // Without this check a shorter text or a smaller font could keep the description on one page,
    // and the page break would no longer be tested.
    EXPECT_GE(last->page, 2);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Name: J\xC3\xB6rg (M\xC3\xBCller) \\ Co."), std::string::npos) << text;
    EXPECT_NE(text.find("Company: \xC3\x84rger & S\xC3\xB6hne"), std::string::npos);
    // The space after "fault1" keeps "fault10" or "fault100" from matching. The instrument part
    // must begin only after the last word of the description.
    ExpectInOrder(
        text, {"fault1 ", "fault500", "theend", "Information about the instrument", "Measuring"});
}

TEST_F(ReportProbe, BadArchivesGiveTheErrorAndNoFile)
{
    SimProcess sim;
    // The template archive is the one beside the program: a copy of the program in a folder of
    // its own gets each bad archive beside it in turn.
    const std::string app = Path("app");
    // copy_file doesn't create folders, so both the program's folder and its "dist" must exist
    // before anything is copied.
    std::filesystem::create_directories(app + "/dist");
    const std::string probe = app + "/vxmprobe";
    std::filesystem::copy_file(kProbe, probe);
    const std::string archive = app + "/dist/vxmconfig.rsc";
    // An archive without the model's template.
    std::ofstream(Path("vxm999.cfg")) << "[A]\nx=MODE?\n";
    // The -j option drops the folder from the stored name, so the archive holds plain
    // "vxm999.cfg". It is a valid archive that just lacks the wanted entry.
    RunProgram({"/usr/bin/zip", "-j", "-q", Path("other.rsc"), Path("vxm999.cfg")});
    // The cases run in this order on one archive path. Removing a file that isn't there is no
    // error, so the first case works although nothing has been put there yet.
    const struct
    {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"no archive", [&] { std::filesystem::remove(archive); }},
        {"another archive",
         [&]
         {
             std::filesystem::copy_file(Path("other.rsc"), archive,
                                        std::filesystem::copy_options::overwrite_existing);
         }},
        {"not an archive at all", [&] { std::ofstream(archive) << "PK not really a zip"; }},
    };
    for (const auto& c : cases)
    {
        c.make();
        const std::string pdf = Path("bad.pdf");
        // Report always starts the original program, so the copy is run directly. Its working
        // folder is m_dir, which has no "dist" of its own.
        const ProgramRun run = RunProgram({probe, sim.Link(), "--report", pdf}, m_dir);
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_NE(run.err.find("Error opening configuration file 'dist/vxmconfig.rsc'!"),
                  std::string::npos)
            << c.what << "\n"
            << run.All();
        EXPECT_NE(run.err.find("Action aborted."), std::string::npos) << run.All();
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.what;
    }
    // Every end of the action gives the instrument back. The probe may have ended before the
    // simulator logged its last line.
    const auto deadline = yrk::test::DeadlineIn(std::chrono::seconds(10));
    // The log is fetched anew on each turn. If the deadline passes first, the check after the loop
    // fails and shows the last line that was logged.
    while (sim.LoggedLines().back() != "GTL" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sim.LoggedLines().back(), "GTL");
}

TEST_F(ReportProbe, AnUnwritableFileGivesOnlyTheWriteError)
{
    SimProcess sim;
    std::ofstream(Path("plain")) << "a file where a folder should be";
    // In one path the parent folder doesn't exist, in the other the parent is an ordinary file.
    // Neither may end in a report or a success message.
    for (const std::string& pdf : {Path("missing/report.pdf"), Path("plain/report.pdf")})
    {
        const ProgramRun run = Report(sim, pdf);
        EXPECT_NE(run.exitCode, 0) << run.All();
        EXPECT_NE(run.err.find("The report could not be written to " + pdf + "."),
                  std::string::npos)
            << run.All();
        EXPECT_EQ(run.All().find("Report saved."), std::string::npos) << run.All();
        EXPECT_EQ(run.All().find("Report completed."), std::string::npos) << run.All();
        // For a path that leads through an ordinary file, exists() returns false and doesn't
        // throw, so one check serves both cases.
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

// Kept with "read error" in place of what was not read, but the run did not succeed: it said
// "Report completed." and ended with 0.
TEST_F(ReportProbe, AnInstrumentThatFallsSilentMidReportStillGetsItsReportButFails)
{
    // Twenty answers: the silence begins in the settings of the first channel.
    SimOptions opts;
    opts.args = {"--fault", "silent-after=20"};
    SimProcess sim(opts);
    const std::string pdf = Path("silent.pdf");
    const ProgramRun run = Report(sim, pdf);
    // A probe that waits forever on the silent instrument is told apart here from one that ends
    // with a wrong exit code.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << run.All();
    EXPECT_NE(run.err.find("The VXM device does not answer. Values not read are marked as read "
                           "errors."),
              std::string::npos)
        << run.All();
    EXPECT_NE(run.err.find("warning: Report incomplete."), std::string::npos) << run.All();
    EXPECT_NE(run.out.find("Report saved."), std::string::npos) << run.All();
    EXPECT_EQ(run.All().find("Report completed."), std::string::npos) << run.All();
    ExpectSoundReport(pdf);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("read error"), std::string::npos);
    // What was read before the silence is there; the group template found no groups to add.
    EXPECT_NE(text.find("Mode: normal"), std::string::npos);
    // A group count that can't be read still leaves one group, as the case with -1 in the engine's
    // own tests shows.
    EXPECT_NE(text.find("Group A"), std::string::npos);
    EXPECT_EQ(text.find("Group B"), std::string::npos);
    EXPECT_NE(text.find("Service notes"), std::string::npos);

    // After the unanswered query and its error query the instrument heard nothing more but
    // the closing "GTL".
    const auto logged = sim.LoggedLines();
    // Twenty answered lines, the unanswered query, "ERRALL?" and "GTL" make 23. The check also
    // makes sure that end() - 2 below is valid.
    ASSERT_GE(logged.size(), 23u);
    EXPECT_EQ(std::vector<std::string>(logged.end() - 2, logged.end()),
              (std::vector<std::string>{"ERRALL?", "GTL"}));
    // The error query is sent once for the silence, not again for each further value marked as a
    // read error.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "ERRALL?"), 1);
}

} // namespace
