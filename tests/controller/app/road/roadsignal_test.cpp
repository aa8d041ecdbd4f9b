// The whole road ended from outside: SIGTERM, SIGINT or SIGHUP reach the controller during an
// acquisition with two test plug-ins and a recording. It quits as when its window is closed,
// although a close would be refused during a recording: the recording is finished and complete,
// both plug-ins are closed, and none of its shared memory or semaphores is left in /dev/shm.
#include "tests/controller/app/road/road.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include "src/recfile/jvrec.h"

using namespace apptest;

namespace
{

// The entries of /dev/shm that belong to the shared-memory name: the memory itself and every
// semaphore ("sem." and the name with its prefix).
std::vector<std::string> LeftInDevShm(const std::string& shm)
{
    std::vector<std::string> found;
    const std::string memory = shm.substr(1);
    const std::string semaphores = "sem." + memory + "_sem_";
    if (DIR* dir = opendir("/dev/shm"))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name == memory || name.rfind(semaphores, 0) == 0)
                found.push_back(name);
        }
        closedir(dir);
    }
    return found;
}

// What is wrong with the recording: a row count in the header that differs from the rows in the
// file, too few rows, or rows that are not the simulator's consecutive records.
std::string CheckRecording(const std::string& path, size_t atLeast)
{
    yrk::JVRec rec;
    if (!rec.LoadFile(wxString::FromUTF8(path)))
        return "the recording does not open";
    if (!rec.CheckNumRows())
        return "the header counts " + std::to_string(rec.GetNumRows()) + " rows, the file holds " +
               std::to_string(rec.ComputeNumRows());
    if (rec.GetNumRows() < atLeast)
        return "only " + std::to_string(rec.GetNumRows()) + " rows";
    // The columns after the two time values, as the journal names a plug-in's columns.
    const std::vector<yrk::JVRq>& requests = rec.GetRequests();
    std::vector<RoadColumn> columns;
    for (size_t c = 2; c < requests.size(); ++c)
        columns.push_back(
            {std::string(requests[c].GetName().utf8_str()), requests[c].GetChannel()});
    std::vector<JournalRow> rows;
    for (uint32_t r = 0; r < rec.GetNumRows(); ++r)
    {
        JournalRow row;
        row.index = r;
        row.stamp = rec.GetTimeStamp(r);
        for (size_t c = 2; c < requests.size(); ++c)
            row.values.push_back(rec.GetValue(r, uint32_t(c)));
        rows.push_back(row);
    }
    return CheckConsecutiveRows(rows, columns);
}

struct SignalCase
{
    int signal;
    const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoadSignal : public testing::TestWithParam<SignalCase>
{
};

} // namespace

TEST_P(RoadSignal, EndsTheSessionAsAQuitDoes)
{
    Road road(GetParam().name, {"JUVANO_TEST_AUTOSTART=2"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& first = road.AddPlugin({"UTRMS:1;ITRMS:2", 0});
    TestPlugin& second = road.AddPlugin({"P:3;UTRMS:1", 0});
    for (TestPlugin* p : {&first, &second})
        ASSERT_TRUE(p->WaitForRows(1, 3, 90)) << road.Report();
    const std::string path = road.Home() + "/signalled.jvr";
    ASSERT_TRUE(road.Command("record " + path)) << road.Report();
    for (TestPlugin* p : {&first, &second})
        ASSERT_TRUE(p->WaitForRows(3, 5, 60)) << road.Report();
    ASSERT_FALSE(LeftInDevShm(road.Shm()).empty()) << "the names are looked for where they are";

    ASSERT_EQ(::kill(road.App().Pid(), GetParam().signal), 0);
    EXPECT_EQ(road.App().Wait(10), 0) << road.Report();
    EXPECT_NE(road.App().Messages().find("quit on signal " + std::to_string(GetParam().signal)),
              std::string::npos)
        << road.Report();
    for (TestPlugin* p : {&first, &second})
    {
        const int status = p->WaitExit(30);
        EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n"
                                                                                  << road.Report();
        EXPECT_TRUE(p->Has("event close")) << road.Report();
    }
    EXPECT_EQ(LeftInDevShm(road.Shm()), std::vector<std::string>{});
    EXPECT_EQ(CheckRecording(path, 5), "") << road.Report();
}

INSTANTIATE_TEST_SUITE_P(Signals, RoadSignal,
                         testing::Values(SignalCase{SIGTERM, "sigterm"},
                                         SignalCase{SIGINT, "sigint"},
                                         SignalCase{SIGHUP, "sighup"}),
                         [](const testing::TestParamInfo<SignalCase>& info)
                         { return std::string(info.param.name); });
