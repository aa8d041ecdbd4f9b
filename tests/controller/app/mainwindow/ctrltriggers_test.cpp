// Triggered recordings of the real main window with the simulated instrument: each kind of
// trigger starts and stops the rows that go into the file, evaluated by the fetch thread on every
// row; the file is read back with python3 and every cell checked against the simulator's
// formula. The digital inputs follow the record number (input k is its bit k-1), so a row's
// record is known exactly where they are recorded.
#include <sys/stat.h>

#include "controller/recording/recordingtrigger.h"
#include "controller/recording/recordingtriggerlist.h"
#include "src/recfile/jvrec.h"
#include "tests/controller/app/mainwindow/ctrlsimfixture.h"
#include "tests/controller/app/recordingcheck.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace yrk;
using apptest::CheckedRecording;
using apptest::Voltage;
using guitest::CtrlSim;
using guitest::Pump;
using guitest::PumpUntil;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

std::string Problems(const CheckedRecording& file)
{
    std::string all;
    for (const std::string& p : file.problems)
        all += p + "\n";
    return all;
}

size_t ContOns(const yrk::test::SimProcess& sim)
{
    const auto lines = sim.LoggedLines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l)
                                { return l.find("CONT ON") != std::string::npos; }));
}

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The second of the instrument's clock a few seconds from now, as the rows' date column has it.
wxDateTime SecondsFromNow(int seconds)
{
    return wxDateTime(static_cast<time_t>(std::time(nullptr) + seconds));
}

// How far ahead a time trigger's start is programmed: the recording's start and its first rows
// come before it.
int StartLead()
{
    return yrk::test::ScaledSeconds(2);
}

struct TriggerCase
{
    const char* name;
    const char* model;
    std::function<void(RecordingTriggerList&)> program;
    // What the rows read back must show; empty when they do.
    std::function<std::string(const CheckedRecording&)> check;
};

std::string Within(const char* what, long long value, long long low, long long high)
{
    if (value >= low && value <= high)
        return {};
    return std::string(what) + " " + std::to_string(value) + " not in [" + std::to_string(low) +
           ", " + std::to_string(high) + "]\n";
}

// Record numbers follow one another: nothing between a start and a stop is left out.
std::string Consecutive(const CheckedRecording& file)
{
    for (size_t r = 1; r < file.records.size(); ++r)
        if (file.records[r] != file.records[r - 1] + 1)
            return "record " + std::to_string(file.records[r]) + " follows " +
                   std::to_string(file.records[r - 1]) + "\n";
    return {};
}

std::vector<TriggerCase> Cases()
{
    std::vector<TriggerCase> cases;
    // Digital inputs, VXM240: input 3 (bit 2) is first on at record 4, input 4 at record 8.
    // Both words are recorded, and the row's record is read from them.
    cases.push_back({"digital inputs VXM240", "VXM240",
                     [](RecordingTriggerList& t)
                     {
                         t.AddDigitalInputsTrigger({3}, {true}, {}, TRIGGER_RECORD_START);
                         t.AddDigitalInputsTrigger({4}, {true}, {}, TRIGGER_RECORD_STOP);
                     },
                     [](const CheckedRecording& f)
                     {
                         std::string out;
                         if (!Has(f.columns, "DIST:1:-1") || !Has(f.columns, "DIST:2:-1"))
                             out += "DIST1 and DIST2 not both recorded\n";
                         if (Has(f.columns, "DIST:-1:-1"))
                             out += "the one-word DIST of a VXM12 recorded\n";
                         out += Within("first record", f.records.front(), 4, 7);
                         out += Within("last record", f.records.back(), 8, 10);
                         return out + Consecutive(f);
                     }});
    // VXM12: one word; input 2 (bit 1) first on at record 2, input 3 at record 4.
    cases.push_back({"digital inputs VXM12", "VXM12",
                     [](RecordingTriggerList& t)
                     {
                         t.AddDigitalInputsTrigger({2}, {true}, {}, TRIGGER_RECORD_START);
                         t.AddDigitalInputsTrigger({3}, {true}, {}, TRIGGER_RECORD_STOP);
                     },
                     [](const CheckedRecording& f)
                     {
                         std::string out;
                         if (!Has(f.columns, "DIST:-1:-1") || Has(f.columns, "DIST:1:-1"))
                             out += "not the VXM12's one DIST word\n";
                         out += Within("first record", f.records.front(), 2, 3);
                         out += Within("last record", f.records.back(), 4, 6);
                         return out + Consecutive(f);
                     }});
    // A value crossing: U1 carries (record mod 8) / 8 above its base; above +0.5 from the
    // phase 5 on, below +0.2 again at phase 0.
    cases.push_back(
        {"value crossing", "VXM240",
         [](RecordingTriggerList& t)
         {
             const double base = apptest::Expected("UTRMS", 1, 0);
             t.AddMeasuringValueTrigger(Voltage(), TRIGGER_COMPOP_GT,
                                        wxString::Format("%.3f", base + 0.5), TRIGGER_RECORD_START);
             t.AddMeasuringValueTrigger(Voltage(), TRIGGER_COMPOP_LT,
                                        wxString::Format("%.3f", base + 0.2), TRIGGER_RECORD_STOP);
         },
         [](const CheckedRecording& f)
         {
             // Without the inputs recorded a row's record is known modulo 8.
             std::string out = Within("first phase", f.records.front(), 5, 7);
             out += Within("last phase", f.records.back() % 8, 0, 1);
             return out + Within("rows", f.rows, 2, 5);
         }});
    // Time: rows from the start second on, none after the stop second's row. The start is set
    // as the triggers are programmed, with the instrument connected, and far enough ahead for
    // the recording to be running by then (a slow run's connection may take seconds).
    auto window = std::make_shared<std::pair<long long, long long>>();
    cases.push_back({"time", "VXM240",
                     [window](RecordingTriggerList& t)
                     {
                         const wxDateTime start = SecondsFromNow(StartLead());
                         const wxDateTime stop = start + wxTimeSpan::Seconds(2);
                         *window = {start.GetTicks(), stop.GetTicks()};
                         t.SetTimeTrigger(start, TRIGGER_RECORD_START);
                         t.SetTimeTrigger(stop, TRIGGER_RECORD_STOP);
                     },
                     [window](const CheckedRecording& f)
                     {
                         const auto [from, to] = *window;
                         std::string out = Within("first date", f.dates.front(), from, from + 1);
                         out += Within("last date", f.dates.back(), to, to + 1);
                         return out + Within("rows", f.rows, 4, 20);
                     }});
    // Duration: started by time, stopped once a second has passed since the start.
    cases.push_back({"duration", "VXM240",
                     [](RecordingTriggerList& t)
                     {
                         t.SetTimeTrigger(SecondsFromNow(StartLead()), TRIGGER_RECORD_START);
                         t.SetDurationTrigger(wxTimeSpan::Milliseconds(1000), TRIGGER_RECORD_STOP);
                     },
                     [](const CheckedRecording& f)
                     {
                         const long long span = f.stamps.back() - f.stamps.front();
                         return Within("milliseconds from first to last row", span, 600, 1600);
                     }});
    return cases;
}

} // namespace

class TriggeredRecording : public CtrlSim, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(TriggeredRecording, TheTriggersStartAndStopTheRowsThatGoIntoTheFile)
{
    {
        const TriggerCase c = Cases().at(GetParam());
        SCOPED_TRACE(c.name);
        yrk::test::SimOptions opts;
        opts.model = c.model;
        opts.args = {"--deterministic"};
        yrk::test::SimProcess sim(opts);
        MakeConnected(sim);
        m_ctrl->GetTriggerList().Clear();
        c.program(m_ctrl->GetTriggerList());
        const std::string path = m_dir + "/" + c.name + ".jvr";

        ASSERT_TRUE(m_ctrl->StartTriggeredRecording(path));
        Answer(1001, JVPROTOCOL_STOPACK);
        Answer(1002, JVPROTOCOL_STOPACK);
        ASSERT_EQ(m_ctrl->GetState().GetMode(), JVMODE_RECORDING);
        // The stop trigger stops the plug-ins a second time; their acknowledgements end it.
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                const auto codes = CodesTo(1001);
                return std::count(codes.begin(), codes.end(), JVPROTOCOL_STOP) >= 2;
            },
            30))
            << "no stop trigger fired";
        Answer(1001, JVPROTOCOL_STOPACK);
        Answer(1002, JVPROTOCOL_STOPACK);
        EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
        EXPECT_EQ(m_ctrl->GetRecording(), nullptr);

        const CheckedRecording file = apptest::CheckRecording(path, "any");
        EXPECT_EQ(Problems(file), "") << file.output;
        ASSERT_GT(file.rows, 0) << file.output;
        EXPECT_EQ(file.rowsAttr, file.rows);
        EXPECT_EQ(c.check(file), "") << file.output;
        // The continuous-output query the instrument was given for the recording.
        std::string query;
        for (const std::string& line : sim.LoggedLines())
            if (line.find("ACTN") != std::string::npos)
                query = line;
        if (std::string(c.name) == "digital inputs VXM240")
        {
            EXPECT_NE(query.find("DIST1?"), std::string::npos) << query;
            EXPECT_NE(query.find("DIST2?"), std::string::npos) << query;
        }
        else if (std::string(c.name) == "digital inputs VXM12")
        {
            EXPECT_NE(query.find("DIST?"), std::string::npos) << query;
            EXPECT_EQ(query.find("DIST1?"), std::string::npos) << query;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TriggeredRecording, ::testing::Range(size_t(0), Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info)
                         {
                             std::string name = Cases().at(info.param).name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(CtrlSim, TheTriggerProgrammerComesBeforeTheFileAndItsCancelGivesTheStartUp)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    MakeConnected(sim);
    const struct
    {
        const char* name;
        bool confirm;
        bool starts;
    } cases[] = {
        {"cancelled", false, false},
        {"confirmed", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        size_t asked = 0;
        m_ctrl->GetTriggerList().Clear();
        m_ctrl->SetTriggerProgrammer(
            [&](wxWindow* parent, RecordingTriggerList& triggers)
            {
                ++asked;
                EXPECT_EQ(parent, m_ctrl);
                EXPECT_EQ(&triggers, &m_ctrl->GetTriggerList());
                triggers.AddDigitalInputsTrigger({2}, {true}, {}, TRIGGER_RECORD_START);
                triggers.AddDigitalInputsTrigger({3}, {true}, {}, TRIGGER_RECORD_STOP);
                return c.confirm;
            });
        // The output runs before the start, as the user sees it: this case's own "CONT ON"
        // (the log still holds the earlier cases').
        const size_t outputsBeforeStart = ContOns(sim);
        m_ctrl->GetState().SetFlags(JVSTATE_HOLD);
        m_ctrl->OnStartAll();
        ASSERT_TRUE(PumpUntil([&] { return ContOns(sim) > outputsBeforeStart; }, 10));
        ASSERT_TRUE(PumpUntil(
            [&] { return !m_ctrl->GetState().HasFlags(JVSTATE_HOLD | JVSTATE_IDLE); }, 10));
        m_sent.clear();
        const size_t outputsBefore = ContOns(sim);
        const std::string path = m_dir + "/programmed.jvr";
        EXPECT_EQ(m_ctrl->StartTriggeredRecording(path), c.starts);
        EXPECT_EQ(asked, 1u);
        Answer(1001, JVPROTOCOL_STOPACK);
        Answer(1002, JVPROTOCOL_STOPACK);
        if (!c.starts)
        {
            // Given up: nothing armed, no kind left, and the output and plug-ins run again.
            EXPECT_EQ(m_ctrl->GetState().GetFlags() & 0x640u, 0u);
            EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
            ASSERT_FALSE(CodesTo(1001).empty());
            EXPECT_EQ(CodesTo(1001).back(), static_cast<uint32_t>(JVPROTOCOL_START));
            EXPECT_TRUE(PumpUntil([&] { return ContOns(sim) == outputsBefore + 1; }, 10))
                << "the output is switched on again";
            EXPECT_FALSE(m_ctrl->GetState().HasFlags(JVSTATE_HOLD | JVSTATE_IDLE));
            struct stat st;
            EXPECT_NE(stat(path.c_str(), &st), 0) << "no file for a start given up";
            continue;
        }
        ASSERT_EQ(m_ctrl->GetState().GetMode(), JVMODE_RECORDING);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                const auto codes = CodesTo(1001);
                return std::count(codes.begin(), codes.end(), JVPROTOCOL_STOP) >= 2;
            },
            30));
        Answer(1001, JVPROTOCOL_STOPACK);
        Answer(1002, JVPROTOCOL_STOPACK);
        const CheckedRecording file = apptest::CheckRecording(path, "any");
        EXPECT_EQ(Problems(file), "") << file.output;
        ASSERT_GT(file.rows, 0) << file.output;
        EXPECT_GE(file.records.front(), 2) << "the programmed start";
        m_ctrl->GetState().SetFlags(JVSTATE_HOLD);
    }
}

TEST_F(CtrlSim, AnOverrangeIsShownBeforeTheStartAndItsCancelHoldsTheAcquisition)
{
    const struct
    {
        const char* name;
        int answer;
        bool starts;
    } cases[] = {{"OK records", wxID_OK, true}, {"Cancel holds", wxID_CANCEL, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        yrk::test::SimOptions opts;
        opts.args = {"--deterministic", "--set", "overrange=I2:105.3"};
        yrk::test::SimProcess sim(opts);
        MakeConnected(sim);
        m_ctrl->GetState().SetFlags(JVSTATE_HOLD);
        m_ctrl->OnStartAll();
        ASSERT_TRUE(sim.WaitForLogged("CONT ON"));
        m_sent.clear();
        guitest::RecordedBoxes().shown.clear();
        guitest::RecordedBoxes().answer = c.answer;
        const std::string path = m_dir + "/over.jvr";
        EXPECT_EQ(m_ctrl->StartStepRecording(path), c.starts);
        guitest::RecordedBoxes().answer = 0;
        std::vector<std::string> texts;
        for (const auto& box : guitest::RecordedBoxes().shown)
            texts.push_back(box.text.ToStdString());
        EXPECT_EQ(texts, (std::vector<std::string>{
                             "The following channels are in overrange: \nI2 (105.300000%)"}));
        Answer(1001, JVPROTOCOL_STOPACK);
        Answer(1002, JVPROTOCOL_STOPACK);
        if (c.starts)
        {
            EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_RECORDING);
            EXPECT_TRUE(m_ctrl->GetState().HasFlags(JVSTATE_STEP_RECORDING));
            m_ctrl->StopRecording();
            Answer(1001, JVPROTOCOL_STOPACK);
            Answer(1002, JVPROTOCOL_STOPACK);
        }
        else
        {
            // Held, as after "Pause": the plug-ins stopped and nothing starts them again.
            EXPECT_EQ(m_ctrl->GetState().GetMode(), JVMODE_INTERACTIVE);
            EXPECT_TRUE(m_ctrl->GetState().HasFlags(JVSTATE_HOLD));
            EXPECT_EQ(m_ctrl->GetState().GetFlags() & 0x640u, 0u);
            EXPECT_EQ(CodesTo(1001), (std::vector<uint32_t>{JVPROTOCOL_STOP}));
            struct stat st;
            EXPECT_NE(stat(path.c_str(), &st), 0);
        }
        TearDown();
        SetUp();
    }
}
