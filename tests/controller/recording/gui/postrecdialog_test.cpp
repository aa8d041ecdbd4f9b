// The figures of a finished recording, and the dialog that shows them (under the test run's X
// server).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <filesystem>
#include <vector>

#include "controller/recording/gui/jvpostrecdlg.h"
#include "controller/recording/recordingstats.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/support/wxtestapp.h"

using namespace yrk;
using yrk::test::ColumnRq;
using yrk::test::TempDir;

namespace
{

// Initialising this global registers the wx application before the tests run, which the dialog
// test needs in order to create windows. The pointer itself is not read.
[[maybe_unused]] ::testing::Environment* const g_wx = yrk::test::RegisterWxTestApp();

// Being midnight, it lets the rows be given as seconds of the day: 36000 is 10:00:00 UTC.
constexpr int64_t Day = 1210118400; // 2008-05-07 00:00:00 UTC

// A recording with a date column whose rows stand at the given seconds after midnight.
std::unique_ptr<JVRec> Recording(const std::string& path, const std::vector<double>& seconds)
{
    JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("DATE_MS", -1, 0)}));
    rec.GetHeader()->SetTime(Day);
    EXPECT_TRUE(rec.Create(path));
    // Each row carries its time twice: as the row's time stamp in milliseconds since midnight, and
    // in the date cell as seconds since 1970.
    for (double s : seconds)
        EXPECT_TRUE(rec.AppendRow(static_cast<uint64_t>(s * 1000), {double(Day) + s}));
    EXPECT_TRUE(rec.Flush());
    // Closed before it is loaded through a second object, so the tests see the recording as it
    // stands on disk.
    rec.Close();
    auto in = std::make_unique<JVRec>();
    EXPECT_TRUE(in->LoadFile(path));
    return in;
}

// Collects the labels in the order of the dialog's children. The cast is unchecked, so the name
// "value" must be given to static texts only.
std::vector<wxString> ValueTexts(wxWindow& dialog)
{
    std::vector<wxString> texts;
    for (wxWindow* child : dialog.GetChildren())
        if (child->GetName() == "value")
            texts.push_back(static_cast<wxStaticText*>(child)->GetLabel());
    return texts;
}

} // namespace

TEST(RecordingStats, RowsSizeStartAndDurationOfAFinishedRecording)
{
    TempDir dir;
    const std::string path = dir.File("three.jvr");
    const auto rec = Recording(path, {36000.0, 36001.0, 36062.0});
    const JVRecordingStats stats = JVMakeRecordingStats(*rec, wxDateTime::Now());
    EXPECT_EQ(stats.rows, "3");
    // Days, hours, minutes and seconds between the first and the last row: 36062 - 36000 = 62
    // seconds. The current time passed in plays no part once there are rows.
    EXPECT_EQ(stats.duration, "0:00:01:02");
    EXPECT_EQ(stats.fileSize,
              wxString::Format("%ld Bytes", static_cast<long>(std::filesystem::file_size(path))));
    // The start is the first row's time, not the header's midnight. The expected text goes through
    // the same local formatting, so the test holds in any time zone.
    EXPECT_EQ(stats.start, wxDateTime(static_cast<time_t>(Day + 36000)).Format("%c"));
}

TEST(RecordingStats, WithoutRowsTheHeadersStartAndTheTimeSinceThen)
{
    TempDir dir;
    const std::string path = dir.File("empty.jvr");
    const auto rec = Recording(path, {});
    // One day, 2 hours, 3 minutes and 4 seconds after the header's start, which is the duration
    // expected below.
    const wxDateTime now(static_cast<time_t>(Day + 86400 + 2 * 3600 + 3 * 60 + 4));
    const JVRecordingStats stats = JVMakeRecordingStats(*rec, now);
    EXPECT_EQ(stats.rows, "0");
    EXPECT_EQ(stats.start, wxDateTime(static_cast<time_t>(Day)).Format("%c"));
    EXPECT_EQ(stats.duration, "1:02:03:04");

    // A file that went away shows no made-up size.
    std::filesystem::remove(path);
    EXPECT_EQ(JVMakeRecordingStats(*rec, now).fileSize.find("Bytes"), wxString::npos);
}

TEST(PostRecordingDialog, ShowsTheFiguresAndAsksToViewOrLater)
{
    TempDir dir;
    const auto rec = Recording(dir.File("three.jvr"), {36000.0, 36001.0, 36062.0});
    // The dialog is constructed but not shown, so the test does not wait for a user.
    JVPostRecDlg dialog(nullptr, *rec);
    EXPECT_EQ(dialog.GetTitle(), "Recording finished");
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_TRUE(dialog.HasFlag(wxSTAY_ON_TOP));
    const auto texts = ValueTexts(dialog);
    // Must hold before the texts are indexed; the rows come first and the duration last.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "3");
    EXPECT_EQ(texts[3], "0:00:01:02");
    auto* view = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    auto* later = wxDynamicCast(dialog.FindWindow(wxID_CANCEL), wxButton);
    // wxDynamicCast gives null for a missing window or one of another class, so both are checked
    // before use.
    ASSERT_TRUE(view && later);
    EXPECT_EQ(view->GetLabel(), "View recording.");
    EXPECT_EQ(later->GetLabel(), "View recording later.");
}
