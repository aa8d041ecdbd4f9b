// The whole road against the simulated instrument of each model: the continuous-output query and
// "CONT ON" go out, every record becomes a row with its time stamp and values, the rows reach a
// plug-in through shared memory or a recording file, "CONT OFF" ends the output, and an
// instrument that vanishes in the middle of a record ends the acquisition with the fetch-end
// event.
#include "controller/device/fetch/jvfetch.h"
#include "controller/device/link/vxmdevice.h"

#include "fetchtestowner.h"
#include "src/recfile/jvrec.h"
#include "src/shm/jvshm.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <thread>

using namespace yrk;
using namespace yrk::test;

namespace
{

// The simulator's --deterministic formula for record n (counted from 0 after "CONT ON").
double Expected(const std::string& name, int channel, int index, int64_t n, bool integer)
{
    unsigned sum = 0;
    for (char c : name)
        sum += static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    const double v = (sum % 100) * 10000.0 + std::max(channel, 0) * 1000.0 + std::max(index, 0) +
                     static_cast<double>(n % 8) / 8.0;
    return integer ? std::trunc(v) : v;
}

bool WriteRaw(wxIOBase& io, const std::string& bytes)
{
    return io.Writev(bytes.data(), bytes.size(), VXMWaitMs(VXMWait::Write)) == int(bytes.size());
}

// A plug-in in a thread of its own that reads every row the controller hands over.
class PluginReader
{
public:
    explicit PluginReader(int pair) : m_pair(unsigned(pair))
    {
        m_thread = std::thread(
            [this]
            {
                wxSHM reader(false);
                if (!reader.Connect() || !reader.ConnectSemaphores(m_pair))
                    return;
                while (reader.WaitForController() && !m_stop)
                {
                    FetchTestOwner::Row row;
                    row.values.resize(8);
                    if (reader.ReadTimeStamp(row.timeStamp) &&
                        reader.ReadValues(0, 8, row.values.data()))
                        m_seen.push_back(row);
                    reader.PostForController();
                }
            });
    }
    ~PluginReader() { Finish(); }

    // Stops the reader and gives the rows it read.
    std::vector<FetchTestOwner::Row> Finish()
    {
        if (m_thread.joinable())
        {
            m_stop = true;
            // Wakes the reader's wait the way a plug-in's own stop does.
            wxSHM waker(false);
            if (waker.ConnectSemaphores(m_pair))
                waker.PostForPlugin();
            m_thread.join();
        }
        return m_seen;
    }

private:
    unsigned m_pair;
    std::atomic<bool> m_stop{false};
    std::vector<FetchTestOwner::Row> m_seen;
    std::thread m_thread;
};

class FetchSim : public testing::TestWithParam<const char*>
{
protected:
    void Connect(std::vector<std::string> extra = {})
    {
        SimOptions opts;
        opts.model = GetParam();
        opts.args = {"--deterministic"};
        opts.args.insert(opts.args.end(), extra.begin(), extra.end());
        m_sim = std::make_unique<SimProcess>(opts);
        m_device = std::make_unique<VXMDevice>(
            DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(m_sim->Link()), 115200));
        ASSERT_EQ(m_device->Connect(), 0);
        m_device->SetLanguage(VXMDevice::kLanguageShort);
        ASSERT_GT(m_device->Write("*CLS;FRMT 1"), 0);
        m_device->ClearStatus();
        // The harmonics are measured in the harmonics mode only.
        ASSERT_GT(m_device->Write("MODE 3"), 0);

        const std::vector<JVRq> wanted = {DateRq(),
                                          TimeRq(),
                                          TypedRq("UTRMS", 2, 1),
                                          TypedRq("MCNT", 1),
                                          TypedRq("UHARM", 2, 1, 1, 3),
                                          TypedRq("P", 2, 1)};
        for (const JVRq& rq : wanted)
            ASSERT_LE(m_list.AddInternalRequest(rq, {}), JVRqListManager::AlreadyReceived);
        m_owner.io = m_device->GetIO();
        m_owner.decoder.Rebuild(m_list.GetEntries());
        ASSERT_EQ(m_owner.decoder.GetValueCount(), 8u);
    }

    // As the main window starts continuous output: thread first, then query and "CONT ON".
    void StartOutput()
    {
        m_fetch = std::make_unique<JVFetch>(&m_owner, &m_owner.decoder);
        ASSERT_EQ(m_fetch->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(m_fetch->Run(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(WriteRaw(*m_owner.io, ToLatin1(m_list.BuildQuery())));
        ASSERT_TRUE(WriteRaw(*m_owner.io, "CONT ON\n"));
    }

    // "CONT OFF", then the thread is stopped; afterwards the instrument sends nothing more.
    void StopOutput()
    {
        ASSERT_TRUE(WriteRaw(*m_owner.io, "CONT OFF\n"));
        ASSERT_TRUE(Logged("CONT OFF"));
        m_fetch->Stop();
        // Text answers again, as after an acquisition; a cycle would have sent a block by now.
        ASSERT_GT(m_device->Write("FRMT 0"), 0);
        wxString answer;
        ASSERT_EQ(m_device->Query("*OPC?", answer), 0);
        EXPECT_EQ(answer, "1");
        char byte;
        EXPECT_EQ(m_owner.io->Readv(&byte, 1, 1000), 0) << "output went on after CONT OFF";
    }

    bool Logged(const std::string& line) const
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(30));
        while (std::chrono::steady_clock::now() < end)
        {
            const auto lines = m_sim->LoggedLines();
            if (std::find(lines.begin(), lines.end(), line) != lines.end())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Every row: the time stamp agrees with the two time values, goes forward with the output
    // period, lies near the machine's clock, and the values follow the formula.
    void CheckRows(const std::vector<FetchTestOwner::Row>& rows)
    {
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        for (size_t n = 0; n < rows.size(); ++n)
        {
            SCOPED_TRACE(testing::Message() << "row " << n);
            const auto& row = rows[n];
            ASSERT_EQ(row.values.size(), 8u);
            EXPECT_EQ(row.values[0], double(row.timeStamp / 1000));
            EXPECT_EQ(row.values[1], double(row.timeStamp % 86400000));
            EXPECT_LT(std::llabs(int64_t(row.timeStamp) - now), 120000);
            if (n > 0)
            {
                const int64_t step = int64_t(row.timeStamp) - int64_t(rows[n - 1].timeStamp);
                EXPECT_GE(step, 100);
                EXPECT_LE(step, 5000);
            }
            EXPECT_EQ(row.values[2], Expected("UTRMS", 1, -1, n, false));
            EXPECT_EQ(row.values[3], Expected("MCNT", -1, -1, n, true));
            for (int k = 1; k <= 3; ++k)
                EXPECT_EQ(row.values[3 + k], Expected("UHARM", 1, k, n, false));
            EXPECT_EQ(row.values[7], Expected("P", 1, -1, n, false));
        }
    }

    UniqueShmNames m_names;
    TimeZone m_zone{"UTC0"}; // the simulator's clock keeps UTC
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<VXMDevice> m_device;
    JVRqListManager m_list;
    FetchTestOwner m_owner;
    std::unique_ptr<JVFetch> m_fetch;
};

std::string ModelName(const testing::TestParamInfo<const char*>& info)
{
    return info.param;
}

} // namespace

TEST_P(FetchSim, InteractiveRowsReachAPluginThroughSharedMemory)
{
    Connect();
    wxSHM shm(true);
    ASSERT_TRUE(shm.Allocate(JVShmLayout::Size));
    ASSERT_TRUE(shm.SetValueCount(uint32_t(m_list.GetValueCount())));
    const int pair = shm.AllocAllSemaphores(1);
    ASSERT_GE(pair, 0);
    m_owner.mode = JVMODE_INTERACTIVE;
    m_owner.shm = &shm;
    m_owner.plugins = 1;

    PluginReader plugin(pair);
    StartOutput();
    const std::string query = ToLatin1(m_list.BuildQuery());
    EXPECT_TRUE(Logged(query.substr(0, query.size() - 1)));
    EXPECT_TRUE(Logged("CONT ON"));
    ASSERT_TRUE(m_owner.WaitRows(6));
    StopOutput();
    const std::vector<FetchTestOwner::Row> seen = plugin.Finish();
    shm.FreeAllSemaphores();

    const auto rows = m_owner.Rows();
    CheckRows(rows);
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 0u);
    ASSERT_GE(seen.size(), rows.size() - 1) << "the plug-in missed rows";
    for (size_t n = 0; n < seen.size() && n < rows.size(); ++n)
    {
        EXPECT_EQ(seen[n].timeStamp, rows[n].timeStamp);
        EXPECT_EQ(seen[n].values, rows[n].values);
    }
}

TEST_P(FetchSim, RecordingRowsLandInTheFile)
{
    Connect();
    const std::string dir = MakeTempDir("fetchsim");
    const std::string path = dir + "/rec.jvr";
    JVRec rec(JVREC_NORMAL, NewRecordHeader(m_list.GetRequests()));
    ASSERT_TRUE(rec.Create(path));
    wxSHM shm(true);
    ASSERT_TRUE(shm.Allocate(JVShmLayout::Size));
    m_owner.mode = JVMODE_RECORDING;
    m_owner.recording = &rec;
    m_owner.shm = &shm;
    m_owner.decoder.WriteRows(true);

    StartOutput();
    ASSERT_TRUE(m_owner.WaitRows(5));
    StopOutput();
    const auto rows = m_owner.Rows();
    CheckRows(rows);

    uint32_t counter;
    std::memcpy(&counter, shm.GetView(), 4);
    EXPECT_EQ(counter, rows.size()) << "plug-ins reading the file learn its row count";
    JVRec reader;
    ASSERT_TRUE(reader.LoadFile(path));
    ASSERT_EQ(reader.GetNumRows(), rows.size());
    for (uint32_t r = 0; r < reader.GetNumRows(); ++r)
    {
        EXPECT_EQ(reader.GetTimeStamp(r), rows[r].timeStamp);
        for (uint32_t c = 0; c < 8; ++c)
            EXPECT_EQ(reader.GetValue(r, c), rows[r].values[c]) << "row " << r << " column " << c;
    }
    rec.Close();
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_P(FetchSim, AnInstrumentThatDiesMidRecordEndsTheAcquisition)
{
    Connect({"--fault", "drop-after=3"});
    m_owner.mode = JVMODE_RECORDING;
    StartOutput();
    ASSERT_TRUE(m_owner.sink.WaitFor(JVEVT_FETCH_END));
    m_fetch->Wait();
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 1u);
    const auto rows = m_owner.Rows();
    EXPECT_EQ(rows.size(), 3u) << "the simulator drops the link once its records were read";
    CheckRows(rows);
}

TEST_P(FetchSim, AKilledSimulatorEndsTheAcquisition)
{
    Connect();
    m_owner.mode = JVMODE_RECORDING;
    StartOutput();
    ASSERT_TRUE(m_owner.WaitRows(2));
    m_sim->Kill(SIGKILL);
    ASSERT_TRUE(m_owner.sink.WaitFor(JVEVT_FETCH_END));
    m_fetch->Wait();
    EXPECT_EQ(m_owner.sink.Count(JVEVT_FETCH_END), 1u);
    CheckRows(m_owner.Rows());
}

INSTANTIATE_TEST_SUITE_P(Models, FetchSim, testing::Values("VXM12", "VXM240", "VXM360"), ModelName);
