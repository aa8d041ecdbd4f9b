// The trigger list: editing, validation and evaluation row by row, with the events it posts.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <atomic>
#include <thread>

#include "controller/recording/recordingtriggerlist.h"
#include "controller/recording/triggerevent.h"

using namespace yrk;

namespace
{

// Counts the trigger events that reach it.
class Owner : public wxEvtHandler
{
public:
    // One handler serves the three event types and notes only the type, in order of arrival, so a
    // test can compare whole sequences.
    Owner()
    {
        auto note = [this](TriggerEvent& e) { m_events.push_back(e.GetEventType()); };
        Bind(JVEVT_TRIGGER_RECORD_START, note);
        Bind(JVEVT_TRIGGER_RECORD_STOP, note);
        Bind(JVEVT_TRIGGER_FETCH_SAMPLING, note);
    }
    // What arrived since the last call.
    std::vector<wxEventType> Take()
    {
        // No event loop runs here, so queued events are delivered by hand. wxWidgets creates
        // m_pendingEvents only when the first event is queued, hence the null check, and
        // ProcessPendingEvents handles one event per call, hence the loop.
        while (m_pendingEvents && !m_pendingEvents->IsEmpty())
        {
            ProcessPendingEvents();
        }
        std::vector<wxEventType> out;
        out.swap(m_events);
        return out;
    }

private:
    std::vector<wxEventType> m_events;
};

// Builds the request a measuring-value trigger needs; Value("P") is named "P" and asks "P?".
JVRq Value(const char* name)
{
    JVRq rq;
    rq.SetName(name);
    rq.SetRequestString(wxString(name) + "?");
    rq.GetModes().SetAll();
    rq.SetDataType(2);
    return rq;
}

const wxDateTime T0(18, wxDateTime::Dec, 2008, 10, 0, 0);

// Row times are offsets from T0, so the tests do not depend on the clock: At(5000) is 10:00:05,
// At(-1) lies just before T0.
wxDateTime At(long long ms)
{
    return T0 + wxTimeSpan::Milliseconds(ms);
}

class TriggerList : public ::testing::Test
{
protected:
    TriggerList() { m_list.SetOwner(&m_owner); }
    // The order of the members matters: wxWidgets is initialized before the owner and the list and
    // shut down after them, and the list goes before the owner it posts to.
    wxInitializer m_wx;
    Owner m_owner;
    RecordingTriggerList m_list;
};

// References, not copies: wxWidgets hands out event type numbers during static initialization,
// whose order across source files is not fixed, so a copy could be taken before the number is
// there.
const wxEventType& Start = JVEVT_TRIGGER_RECORD_START;
const wxEventType& Stop = JVEVT_TRIGGER_RECORD_STOP;
using Events = std::vector<wxEventType>;

} // namespace

TEST_F(TriggerList, TimeTriggersFireOnceWhenARowIsStrictlyLater)
{
    m_list.SetTimeTrigger(T0, TRIGGER_RECORD_START);
    m_list.SetTimeTrigger(At(5000), TRIGGER_RECORD_STOP);
    m_list.EvaluateTime(At(-1));
    EXPECT_EQ(m_owner.Take(), Events{});
    m_list.EvaluateTime(T0);
    EXPECT_EQ(m_owner.Take(), Events{}) << "a row stamped exactly at the time is not later";
    m_list.EvaluateTime(At(1));
    EXPECT_EQ(m_owner.Take(), Events{Start});
    // The start time is the stamp of the row that fired, not the trigger's own time T0.
    EXPECT_EQ(m_list.GetStartTime(), At(1));
    m_list.EvaluateTime(At(2));
    EXPECT_EQ(m_owner.Take(), Events{}) << "fired once only";
    m_list.EvaluateTime(At(5001));
    EXPECT_EQ(m_owner.Take(), Events{Stop});
    m_list.EvaluateTime(At(6000));
    EXPECT_EQ(m_owner.Take(), Events{});

    // Reset arms every trigger again.
    m_list.Reset();
    EXPECT_FALSE(m_list.GetStartTime().IsValid());
    m_list.EvaluateTime(At(6001));
    // One row fires both. The start has to be handled first, since a stop without a start before
    // it posts nothing.
    EXPECT_EQ(m_owner.Take(), (Events{Start, Stop}));
}

TEST_F(TriggerList, DurationCountsOnlyAfterAStartAndOnlyWhenStrictlyPassed)
{
    m_list.SetDurationTrigger(wxTimeSpan::Seconds(10), TRIGGER_RECORD_STOP);
    m_list.AddMeasuringValueTrigger(Value("P"), TRIGGER_COMPOP_GT, "5", TRIGGER_RECORD_START);
    m_list.EvaluateTime(At(20000));
    m_list.EvaluateValues({1.0});
    EXPECT_EQ(m_owner.Take(), Events{}) << "no start yet: the duration is not evaluated";

    m_list.EvaluateTime(At(30000));
    // Values carry no time of their own: a start they cause gets the time of the last
    // EvaluateTime, here At(30000). So each row calls EvaluateTime first.
    m_list.EvaluateValues({6.0});
    EXPECT_EQ(m_owner.Take(), Events{Start});
    EXPECT_EQ(m_list.GetStartTime(), At(30000));

    m_list.EvaluateTime(At(40000));
    m_list.EvaluateValues({6.0});
    EXPECT_EQ(m_owner.Take(), Events{Start})
        << "exactly 10 s: not due; the value trigger fires on every row";
    EXPECT_EQ(m_list.GetStartTime(), At(30000)) << "later firings do not move the start";

    // 40001 - 30000 = 10001 ms, just over the 10 s. The value 1.0 keeps the start trigger quiet,
    // so the stop stands alone.
    m_list.EvaluateTime(At(40001));
    m_list.EvaluateValues({1.0});
    EXPECT_EQ(m_owner.Take(), Events{Stop});
}

TEST_F(TriggerList, AStopBeforeAnyStartPostsNothingButIsMarkedFired)
{
    m_list.SetTimeTrigger(T0, TRIGGER_RECORD_STOP);
    m_list.SetTimeTrigger(At(1000), TRIGGER_RECORD_START);
    // The stop time T0 has passed, but nothing was started: no event goes out, yet the trigger
    // counts as fired and stays silent once the start comes.
    m_list.EvaluateTime(At(1));
    EXPECT_EQ(m_owner.Take(), Events{});
    m_list.EvaluateTime(At(1001));
    EXPECT_EQ(m_owner.Take(), Events{Start}) << "the stop trigger was used up before the start";
    m_list.EvaluateTime(At(2000));
    EXPECT_EQ(m_owner.Take(), Events{});
}

TEST_F(TriggerList, AStopTriggerThatHoldsOnEveryRowStopsOnce)
{
    m_list.SetTimeTrigger(T0, TRIGGER_RECORD_START);
    m_list.AddMeasuringValueTrigger(Value("U"), TRIGGER_COMPOP_GE, "230", TRIGGER_RECORD_STOP);
    m_list.AddDigitalInputsTrigger({1}, {true}, {}, TRIGGER_RECORD_STOP);
    m_list.EvaluateTime(At(1));
    m_list.EvaluateDigitalInputs(0);
    m_list.EvaluateValues({100.0});
    EXPECT_EQ(m_owner.Take(), Events{Start});
    // In each of these four rows input 1 is on and 231 >= 230, so two stop triggers hold eight
    // times in all, and still one stop is posted.
    for (int row = 2; row < 6; ++row)
    {
        m_list.EvaluateTime(At(row));
        m_list.EvaluateDigitalInputs(1);
        m_list.EvaluateValues({231.0});
    }
    EXPECT_EQ(m_owner.Take(), Events{Stop});
}

TEST_F(TriggerList, MeasuringValueComparisons)
{
    struct Case
    {
        int op;
        double value;
        bool fires;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {TRIGGER_COMPOP_LT, 4.9, true},    {TRIGGER_COMPOP_LT, 5.0, false},
        {TRIGGER_COMPOP_LE, 5.0, true},    {TRIGGER_COMPOP_LE, 5.1, false},
        {TRIGGER_COMPOP_EQ, 5.0, true},    {TRIGGER_COMPOP_EQ, 5.0001, false},
        {TRIGGER_COMPOP_GE, 5.0, true},    {TRIGGER_COMPOP_GE, 4.9, false},
        {TRIGGER_COMPOP_GT, 5.1, true},    {TRIGGER_COMPOP_GT, 5.0, false},
        {TRIGGER_COMPOP_GT, nan, false},   {TRIGGER_COMPOP_LT, nan, false},
        {TRIGGER_COMPOP_NONE, 1.0, false}, {9, 1.0, false},
    };
    for (const Case& c : cases)
    {
        // A fresh list per case, so that no start time or fired mark carries over.
        RecordingTriggerList list;
        list.SetOwner(&m_owner);
        list.AddMeasuringValueTrigger(Value("I"), c.op, "5", TRIGGER_RECORD_START);
        list.EvaluateTime(T0);
        list.EvaluateValues({c.value});
        EXPECT_EQ(m_owner.Take().size(), c.fires ? 1u : 0u)
            << "op " << c.op << " value " << c.value;
    }
    // A NaN limit never holds either.
    EXPECT_FALSE(MeasuringValueTrigger(Value("I"), TRIGGER_COMPOP_EQ, "x", 1).Holds(nan));
    // The values go to the triggers in order; a missing value never holds.
    m_list.AddMeasuringValueTrigger(Value("A"), TRIGGER_COMPOP_GT, "1", TRIGGER_RECORD_START);
    m_list.AddMeasuringValueTrigger(Value("B"), TRIGGER_COMPOP_LT, "1", TRIGGER_FETCH_SAMPLING);
    m_list.EvaluateTime(T0);
    // 0 > 1 fails for A and 0 < 1 holds for B. The fetch event is posted although no recording was
    // started, unlike a stop.
    m_list.EvaluateValues({0.0, 0.0});
    EXPECT_EQ(m_owner.Take(), Events{JVEVT_TRIGGER_FETCH_SAMPLING});
    // Only A gets a value, and 2 > 1 holds; B has none and stays silent.
    m_list.EvaluateValues({2.0});
    EXPECT_EQ(m_owner.Take(), Events{Start});
    ASSERT_EQ(m_list.GetValueRequests().size(), 2u);
    EXPECT_EQ(m_list.GetValueRequests()[1].GetName(), "B");
}

TEST_F(TriggerList, DigitalInputsAndBindsTighterThanOr)
{
    // D1=1 OR D2=1 AND D3=1
    const std::vector<int> inputs{1, 2, 3};
    const std::vector<bool> values{true, true, true};
    const std::vector<int> ops{TRIGGER_LOGIC_OR, TRIGGER_LOGIC_AND};
    struct Case
    {
        uint32_t word;
        bool holds;
    };
    // Input n reads bit n-1, so 0b001 means D1 is on. 0b011 tells the precedence apart: D1 OR (D2
    // AND D3) holds, while strictly left to right (D1 OR D2) AND D3 would fail because D3 is off.
    const Case cases[] = {{0b001, true},  {0b000, false}, {0b010, false}, {0b110, true},
                          {0b100, false}, {0b111, true},  {0b011, true}};
    for (const Case& c : cases)
    {
        DigitalInputsTrigger t(inputs, values, ops, TRIGGER_RECORD_START);
        EXPECT_EQ(t.EvaluateSteps(c.word).back(), c.holds) << c.word;
        RecordingTriggerList list;
        list.SetOwner(&m_owner);
        list.AddDigitalInputsTrigger(inputs, values, ops, TRIGGER_RECORD_START);
        list.EvaluateTime(T0);
        list.EvaluateDigitalInputs(c.word);
        // Asks only whether something was posted, since one evaluation can fire more than once.
        EXPECT_EQ(!m_owner.Take().empty(), c.holds) << c.word;
    }
    // Input states of 0, an operator that is neither AND nor OR, input 0 reading bit 31, and a
    // malformed trigger without inputs.
    EXPECT_TRUE(DigitalInputsTrigger({4}, {false}, {}, 1).EvaluateSteps(0b0111).back());
    // Input 1 is on and input 2 off, so the unknown operator 7 acts like OR; as AND it would give
    // false.
    EXPECT_TRUE(DigitalInputsTrigger({1, 2}, {true, true}, {7}, 1).EvaluateSteps(0b01).back());
    EXPECT_TRUE(DigitalInputsTrigger({0}, {true}, {}, 1).EvaluateSteps(0x80000000u).back());
    // Even without inputs the steps hold at least one entry, or back() would have nothing to read.
    // The result is false although every bit is set.
    EXPECT_FALSE(DigitalInputsTrigger({}, {}, {TRIGGER_LOGIC_OR}, 1).EvaluateSteps(~0u).back());
    // Once an earlier group held, each further operator is a firing: D1=1 OR D2=1 OR D3=1 with
    // only input 1 on fires three times.
    EXPECT_EQ(DigitalInputsTrigger({1, 2, 3}, values, {2, 2}, 1).EvaluateSteps(1),
              (std::vector<bool>{true, true, true}));
}

TEST_F(TriggerList, ValidateMessages)
{
    struct Case
    {
        std::function<void(RecordingTriggerList&)> program;
        wxString messages;
    };
    // Actions are written as numbers here: 1 starts, 2 stops. Messages are compared as one text,
    // so their order counts too. In the last case the negative duration still counts as a stop
    // trigger, so a missing stop is not reported.
    const Case cases[] = {
        {[](RecordingTriggerList&) {}, "No start trigger defined\nNo stop trigger defined\n"},
        {[](RecordingTriggerList& l) { l.SetTimeTrigger(T0, 1); }, "No stop trigger defined\n"},
        {[](RecordingTriggerList& l) { l.AddDigitalInputsTrigger({1}, {true}, {}, 2); },
         "No start trigger defined\n"},
        {[](RecordingTriggerList& l)
         {
             l.SetTimeTrigger(T0, 1);
             l.SetTimeTrigger(At(-1000), 2);
         },
         "Stop time lies before start time\n"},
        {[](RecordingTriggerList& l)
         {
             l.SetTimeTrigger(T0, 1);
             l.SetTimeTrigger(At(1000), 2);
         },
         ""},
        {[](RecordingTriggerList& l)
         {
             l.AddMeasuringValueTrigger(Value("U"), 5, "1", 1);
             // Each negative stop duration gives its own message; the third, with the start
             // action, gives none.
             l.SetDurationTrigger(wxTimeSpan::Seconds(-5), 2);
             l.SetDurationTrigger(wxTimeSpan::Seconds(-6), 2);
             l.SetDurationTrigger(wxTimeSpan::Seconds(-7), 1);
         },
         "Duration of recording is negative\nDuration of recording is negative\n"},
        {[](RecordingTriggerList& l) { l.SetDurationTrigger(wxTimeSpan::Seconds(-5), 2); },
         "No start trigger defined\nDuration of recording is negative\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        RecordingTriggerList list;
        cases[i].program(list);
        EXPECT_EQ(list.Validate(), cases[i].messages) << "case " << i;
    }
}

TEST_F(TriggerList, EditingKeepsOneTriggerPerTimeAndActionAndRemovesByIndex)
{
    m_list.SetTimeTrigger(T0, TRIGGER_RECORD_START);
    m_list.SetTimeTrigger(T0, TRIGGER_RECORD_START);
    EXPECT_EQ(m_list.GetCount(), 1u);
    m_list.SetTimeTrigger(At(60000), TRIGGER_RECORD_START);
    ASSERT_EQ(m_list.GetCount(), 2u);
    EXPECT_EQ(m_list.GetStartTimeTrigger()->GetTime(), At(60000)) << "the newer start comes first";
    m_list.SetTimeTrigger(At(120000), TRIGGER_RECORD_STOP);
    m_list.SetDurationTrigger(wxTimeSpan::Seconds(5), TRIGGER_RECORD_STOP);
    m_list.SetDurationTrigger(wxTimeSpan::Seconds(5), TRIGGER_RECORD_STOP);
    m_list.AddMeasuringValueTrigger(Value("U"), 1, "1", TRIGGER_RECORD_STOP);
    m_list.AddDigitalInputsTrigger({1}, {true}, {}, TRIGGER_RECORD_START);
    // Two start times, one stop time, one duration, one value and one digital trigger: the
    // repeated 5 s duration added nothing.
    EXPECT_EQ(m_list.GetCount(), 6u);
    EXPECT_EQ(m_list.GetDescriptionsByAction(TRIGGER_RECORD_START).size(), 3u);

    const wxArrayString before = m_list.GetDescriptions();
    EXPECT_EQ(m_list.RemoveAt(-1), -1);
    // Valid indexes are 0 to 5 here; outside them RemoveAt returns -1 and leaves the list as it
    // was.
    EXPECT_EQ(m_list.RemoveAt(6), -1);
    EXPECT_EQ(m_list.GetDescriptions(), before);
    // Index 4 in list order is the measuring-value trigger (before the digital inputs).
    EXPECT_EQ(m_list.RemoveAt(4), 0);
    // Times take indexes 0 to 2 and the duration 3, so 4 was the value trigger.
    EXPECT_TRUE(m_list.GetMeasuringValueDescriptions().empty());
    EXPECT_TRUE(m_list.HasDigitalInputsTrigger());
    m_list.RemoveFirstByAction(RecordingTriggerList::KindTime, TRIGGER_RECORD_STOP);
    EXPECT_FALSE(m_list.GetStopTimeTrigger());

    // A copy keeps fired marks and times but not the owner.
    m_list.EvaluateTime(At(70000));
    EXPECT_EQ(m_owner.Take(), (Events{Start, Start})) << "both start times have passed";
    RecordingTriggerList copy;
    copy = m_list;
    EXPECT_EQ(copy.GetStartTime(), At(70000));
    EXPECT_EQ(copy.GetDescriptions(), m_list.GetDescriptions());
    copy.Reset();
    // After Reset both start times are armed and passed again. Had the copy taken over the owner,
    // two more starts would arrive there.
    copy.EvaluateTime(At(80000));
    EXPECT_EQ(m_owner.Take(), Events{});
    m_list.Clear();
    EXPECT_EQ(m_list.GetCount(), 0u);
    // The copy has its own entries: two start times, the duration and the digital trigger outlive
    // the Clear of the original.
    EXPECT_EQ(copy.GetCount(), 4u);
}

TEST_F(TriggerList, AnUnreadableTimeFiresOnTheFirstRow)
{
    RecordingTriggerList list;
    list.SetOwner(&m_owner);
    // A default-constructed wxDateTime is invalid. It fires even on a row stamped T0, with no
    // later row needed.
    list.SetTimeTrigger(wxDateTime(), TRIGGER_RECORD_START);
    list.EvaluateTime(T0);
    EXPECT_EQ(m_owner.Take(), Events{Start});
}

TEST_F(TriggerList, GuiThreadEditsAndSavesWhileTheFetchThreadEvaluates)
{
    m_list.SetTimeTrigger(T0, TRIGGER_RECORD_START);
    m_list.AddMeasuringValueTrigger(Value("U"), TRIGGER_COMPOP_GT, "0", TRIGGER_RECORD_STOP);
    std::atomic<bool> stop{false};
    std::atomic<long> rows{0};
    std::thread fetch(
        [&]
        {
            for (long r = 0; !stop; ++r)
            {
                m_list.EvaluateTime(At(r));
                m_list.EvaluateDigitalInputs(static_cast<uint32_t>(r));
                // The list holds one or two value triggers depending on how far the edits are, so
                // the second value may have no trigger to go to.
                m_list.EvaluateValues({1.0, 2.0});
                ++rows;
            }
        });
    RecordingTriggerList copy;
    // Goes on until the other thread has done at least 100 rows, so that edits and evaluation
    // overlap even if it starts late.
    for (int i = 0; i < 2000 || rows < 100; ++i)
    {
        m_list.AddDigitalInputsTrigger({1, 2}, {true, false}, {TRIGGER_LOGIC_OR},
                                       TRIGGER_RECORD_START);
        m_list.AddMeasuringValueTrigger(Value("I"), TRIGGER_COMPOP_LT, "3", TRIGGER_RECORD_START);
        copy = m_list;
        EXPECT_FALSE(m_list.GetDescriptions().empty());
        // The time trigger is at 0, "U" at 1, the new "I" at 2 and the digital trigger last.
        // Removing 2 and then the last one leaves the first two again. The count stays right
        // between the calls because only this thread edits.
        m_list.RemoveAt(2);
        m_list.RemoveAt(static_cast<int>(m_list.GetCount()) - 1);
    }
    stop = true;
    // The thread uses m_list and the local atomics, so it has to end before they do.
    fetch.join();
    EXPECT_EQ(m_list.GetCount(), 2u);
    // Drains the queue without a check, since the number of events depends on timing.
    m_owner.Take();
}
