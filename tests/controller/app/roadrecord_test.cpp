// Recordings on the whole road: test plug-ins follow a recording while the controller writes it
// (code 7), one of them joining while it runs, and then read the finished file in view-record
// mode (code 22); what they read is checked against the file and the simulator's formula.
#include "tests/controller/app/road.h"

#include <gtest/gtest.h>

#include "src/jvrec.h"

using namespace apptest;

namespace
{

// The time stamps of a finished recording; empty when it does not open.
std::vector<unsigned long long> FileStamps(const std::string& path)
{
    yrk::JVRec rec;
    std::vector<unsigned long long> stamps;
    if (!rec.LoadFile(wxString::FromUTF8(path)))
        return stamps;
    for (uint32_t r = 0; r < rec.GetNumRows(); ++r)
        stamps.push_back(rec.GetTimeStamp(r));
    return stamps;
}

std::vector<unsigned long long> StampsOf(const std::vector<JournalRow>& rows)
{
    std::vector<unsigned long long> stamps;
    for (const JournalRow& row : rows)
        stamps.push_back(row.stamp);
    return stamps;
}

} // namespace

TEST(RoadRecording, PluginsFollowAGrowingRecordingAndViewTheFinishedOne)
{
    Road road("record", {"JUVANO_TEST_AUTOSTART=2"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& first = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    TestPlugin& second = road.AddPlugin({"P:3;UTRMS:1", 0});
    for (TestPlugin* p : {&first, &second})
        ASSERT_TRUE(p->WaitForRows(1, 3, 90)) << road.Report();

    const std::string path = road.Home() + "/r.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    for (TestPlugin* p : {&first, &second})
        ASSERT_TRUE(p->WaitForRows(3, 10, 60)) << road.Report();

    // A plug-in that comes while the recording runs is put in record mode at once and reads
    // the rows already written, each once, then the new ones.
    TestPlugin& late = road.AddPlugin({"ITRMS:2", 0});
    ASSERT_TRUE(late.WaitForRows(3, first.Rows(3).size() + 5, 60)) << road.Report();
    {
        const auto lines = late.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "mode 1"), 0) << road.Report();
    }
    for (TestPlugin* p : {&first, &second, &late})
    {
        const auto lines = p->Lines();
        EXPECT_EQ(CheckConsecutiveRows(RowsOfLastMode(lines, 3), ColumnsOf(lines)), "")
            << road.Report();
    }
    EXPECT_EQ(late.Rows(3).front().stamp, first.Rows(3).front().stamp) << road.Report();

    ASSERT_TRUE(road.Command("stoprecord")) << road.Report();
    std::vector<unsigned long long> file;
    // The finished file holds at least what the plug-ins read while it grew.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            file = FileStamps(path);
            return file.size() >= first.Rows(3).size() && !file.empty();
        },
        30))
        << file.size() << "\n"
        << road.Report();
    for (TestPlugin* p : {&first, &second, &late})
    {
        const auto read = StampsOf(p->Rows(3));
        ASSERT_LE(read.size(), file.size());
        EXPECT_TRUE(std::equal(read.begin(), read.end(), file.begin())) << road.Report();
    }

    // View-record mode: the whole finished file, row by row.
    ASSERT_TRUE(road.Command("view " + path)) << road.Report();
    for (TestPlugin* p : {&first, &second, &late})
    {
        ASSERT_TRUE(p->WaitForRows(5, file.size(), 60)) << road.Report();
        const auto lines = p->Lines();
        const auto rows = RowsOfLastMode(lines, 5);
        EXPECT_EQ(StampsOf(rows), file) << road.Report();
        EXPECT_EQ(CheckConsecutiveRows(rows, ColumnsOf(lines)), "") << road.Report();
    }
    ASSERT_TRUE(road.Command("leaveview")) << road.Report();
}
