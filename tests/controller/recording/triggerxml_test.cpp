// The triggers' XML form: what the project file holds, read back by a second, independent parser
// (wx's own XML reader), and what our reader accepts or refuses.
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <wx/init.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <map>

#include "controller/recording/recordingtriggerlist.h"

using namespace yrk;

namespace
{

// Every property gets a value here, so that comparing a request read from XML with this one covers
// the whole set of them and not just the name.
JVRq Voltage()
{
    JVRq rq;
    rq.SetName("UTRMS");
    rq.SetRequestString("UTRMS?");
    rq.GetModes().SetAll();
    rq.SetDataType(2);
    rq.SetUnit("V");
    rq.SetChannel(1);
    rq.SetList(-1, -1);
    return rq;
}

// SaveXml fills the element it is handed, so the root is made and named here. It is linked into
// the document first, as the printer walks only what hangs below the document.
std::string Save(const RecordingTriggerList& list)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("recordingtriggerlist");
    doc.InsertEndChild(root);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do. After a failure the caller still gets the text written so far.
    EXPECT_TRUE(list.SaveXml(root));
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return printer.CStr();
}

// One element parsed from text, for the reader tests.
struct Parsed
{
    // Owns every node, so the element below is valid only as long as this object lives.
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* element = nullptr;
    explicit Parsed(const char* xml)
    {
        // The parse result is not looked at here. Text without a root element leaves the pointer
        // null, which the table test asserts against before it uses the element.
        doc.Parse(xml);
        element = doc.RootElement();
    }
};

class TriggerXml : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so wx is initialised before a test's
    // body runs and released after it.
    wxInitializer m_wx;
};

} // namespace

// The list goes out once and comes back twice: wx's reader flattens it into names and attribute
// maps to check the text itself, then our reader loads the same text to check the values. An error
// that our writer and reader share would pass the second check but not the first.
TEST_F(TriggerXml, ListWritesEveryKindInFileOrderAndAnotherParserReadsTheValues)
{
    RecordingTriggerList list;
    const wxDateTime start(18, wxDateTime::Dec, 2008, 10, 0, 0);
    list.SetTimeTrigger(start, TRIGGER_RECORD_START);
    list.SetDurationTrigger(wxTimeSpan(1, 30, 0, 500), TRIGGER_RECORD_STOP);
    list.AddMeasuringValueTrigger(Voltage(), TRIGGER_COMPOP_GT, "3e-7", TRIGGER_RECORD_START);
    // Two inputs need one operator between them: the first input and value, the operator, then the
    // second input and value.
    list.AddDigitalInputsTrigger({2, 5}, {true, false}, {TRIGGER_LOGIC_OR}, TRIGGER_RECORD_STOP);
    // Neither the operator nor action 7 is one that a working trigger would have. The entry shows
    // that the writer still produces an element for it, and that our reader takes that element
    // back.
    list.AddMeasuringValueTrigger(Voltage(), TRIGGER_COMPOP_NONE, "1", 7);

    const std::string xml = Save(list);
    wxStringInputStream in(wxString::FromUTF8(xml.c_str()));
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(in)) << xml;

    // The vector keeps the file's order, which is checked by index below, while the map lets
    // attributes be checked by name in whatever order they were written.
    std::vector<std::pair<wxString, std::map<wxString, wxString>>> children;
    for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n; n = n->GetNext())
    {
        std::map<wxString, wxString> attrs;
        for (wxXmlAttribute* a = n->GetAttributes(); a; a = a->GetNext())
        {
            attrs[a->GetName()] = a->GetValue();
        }
        children.emplace_back(n->GetName(), attrs);
    }
    // Fatal, because the checks below index up to children[4] and would run past the end of a
    // shorter vector.
    ASSERT_EQ(children.size(), 5u) << xml;
    // Digital inputs are written before measuring values, unlike the arrays' order.
    EXPECT_EQ(children[0].first, "timetrigger");
    EXPECT_EQ(children[1].first, "durationtrigger");
    EXPECT_EQ(children[2].first, "digitalinputstrigger");
    EXPECT_EQ(children[3].first, "measuringvaluetrigger");
    EXPECT_EQ(children[4].first, "measuringvaluetrigger");

    EXPECT_EQ(children[0].second["action"], "RecordStart");
    EXPECT_EQ(children[1].second["action"], "RecordStop");
    EXPECT_EQ(children[1].second["duration"], "5400"); // the 500 ms are dropped
    EXPECT_EQ(children[2].second["digitalinputs"], "2,5");
    EXPECT_EQ(children[2].second["digitalinputsvalues"], "1,0");
    // Operators are written as numbers, OR being 2, while actions are written as words and
    // comparison operators as signs.
    EXPECT_EQ(children[2].second["logicoperators"], "2");
    EXPECT_EQ(children[3].second["compop"], ">");
    EXPECT_EQ(children[3].second["value"], "UTRMS");
    EXPECT_EQ(children[3].second["channel"], "1");
    // A small limit keeps its digits: six decimals would have written 0.000000.
    double limit = 0;
    ASSERT_TRUE(triggertext::ParseWholeDouble(children[3].second["triggervalue"].utf8_str().data(),
                                              &limit));
    // Compared exactly and not within a tolerance: the written text must give the very same
    // double.
    EXPECT_EQ(limit, 3e-7);
    EXPECT_EQ(children[4].second["action"], "UnknownAction");
    // The map gives an empty string for an absent attribute as well. The load below tells the two
    // apart, since the reader refuses a measuring value trigger that has no compop.
    EXPECT_EQ(children[4].second["compop"], "");

    // And our own reader takes back what was written.
    tinyxml2::XMLDocument back;
    ASSERT_EQ(back.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    RecordingTriggerList read;
    ASSERT_TRUE(read.LoadXml(back.RootElement()));
    ASSERT_EQ(read.GetCount(), 5u);
    // Exact equality holds because the start time has whole seconds, the finest step the file's
    // time text carries.
    EXPECT_EQ(read.GetStartTimeTrigger()->GetTime(), start);
    EXPECT_EQ(read.GetDurationTrigger()->GetDuration(), wxTimeSpan(1, 30, 0, 0));
    // Compares the whole request, so a property lost or altered on the way through the file shows
    // up here.
    EXPECT_EQ(read.GetValueRequests().at(0), Voltage());
    wxArrayString mv = read.GetMeasuringValueDescriptions();
    ASSERT_EQ(mv.size(), 2u);
    EXPECT_TRUE(mv[1].EndsWith("do nothing")) << mv[1]; // action 7 read back as 0
    EXPECT_TRUE(mv[1].Contains(" noop ")) << mv[1];
    // Inputs, values and operators are paired by position: input 2 with true gives D2=1, operator
    // 0 follows it, and input 5 with false gives D5=0.
    EXPECT_EQ(read.GetDigitalInputsDescriptions()[0],
              "if digital inputs satisfy formula D2=1 OR D5=0 stop recording");
}

// The writer's text form and the strict parser must be exact inverses. The values are chosen to
// break a fixed number of decimals: 3e-7 would vanish, and 123456789.123456789 needs more digits
// than six decimals give it.
TEST_F(TriggerXml, LimitsReadBackExactly)
{
    for (double v : {3e-7, 0.1, -12.5, 1e300, 123456789.123456789, 0.0})
    {
        // Starts at a value that is not in the list, so a parser that reports success without
        // storing a result fails for every entry, 0.0 included.
        double back = 1;
        ASSERT_TRUE(triggertext::ParseWholeDouble(triggertext::FormatLimit(v).c_str(), &back)) << v;
        EXPECT_EQ(back, v);
    }
}

// Shows where the reader is strict and where it is lenient. A required attribute that is absent,
// or a number with trailing text, refuses the element; an unknown action word, an unknown operator
// sign or an unreadable time does not.
TEST_F(TriggerXml, ElementsTheReaderAcceptsOrRefuses)
{
    // Begins with a space because it is appended directly behind the closing quote of the action
    // attribute.
    const std::string rq =
        R"( value="UTRMS" request_string="UTRMS?" modes="31" datatype="2" unit="V" channel="1" minlist="-1" maxlist="-1")";
    struct Case
    {
        std::string xml;
        bool accepted;
    };
    // The duration limits come from two types. 9300000000000000 s is 9.3e18 ms, above the 64-bit
    // maximum of about 9.22e18. 128849018880 s is 2147483648 minutes, one more than a 32-bit int
    // holds, while 128849018879 s is 2147483647 minutes and 59 seconds and so still fits. The
    // negative cases mirror these.
    const Case cases[] = {
        {R"(<timetrigger time="12/18/08 10:00:00"/>)", false}, // no action
        {R"(<timetrigger action="RecordStart"/>)", false},
        {R"(<timetrigger action="RecordStart" time="garbage"/>)", true},
        {R"(<durationtrigger action="RecordStop" duration="12a"/>)", false},
        {R"(<durationtrigger action="RecordStop" duration=""/>)", false},
        {R"(<durationtrigger action="Whatever" duration="-30"/>)", true},
        // A duration whose milliseconds do not fit, or whose minutes the time span cannot
        // count, is no duration: it must not wrap into another one.
        {R"(<durationtrigger action="RecordStop" duration="9300000000000000"/>)", false},
        {R"(<durationtrigger action="RecordStop" duration="-9300000000000000"/>)", false},
        {R"(<durationtrigger action="RecordStop" duration="128849018880"/>)", false},
        {R"(<durationtrigger action="RecordStop" duration="-128849018880"/>)", false},
        {R"(<durationtrigger action="RecordStop" duration="128849018879"/>)", true},
        {R"(<durationtrigger action="RecordStop" duration="-128849018879"/>)", true},
        {R"(<digitalinputstrigger action="RecordStop" digitalinputs="1" digitalinputsvalues="1"/>)",
         false},
        {R"(<digitalinputstrigger action="RecordStop" digitalinputs="" digitalinputsvalues="" logicoperators=""/>)",
         true},
        {"<measuringvaluetrigger action=\"RecordStart\"" + rq +
             R"( compop=">" triggervalue="12.5V"/>)",
         false},
        {"<measuringvaluetrigger action=\"RecordStart\"" + rq +
             R"( compop=">" triggervalue="12.5"/>)",
         true},
        {"<measuringvaluetrigger action=\"RecordStart\"" + rq +
             R"( compop=">" triggervalue="nan"/>)",
         false},
        {"<measuringvaluetrigger action=\"RecordStart\"" + rq + R"( triggervalue="1"/>)", false},
        {"<measuringvaluetrigger action=\"RecordStart\"" + rq + R"( compop="~" triggervalue="1"/>)",
         true},
        {R"(<measuringvaluetrigger action="RecordStart" compop=">" triggervalue="1"/>)",
         false}, // no request
    };
    for (const Case& c : cases)
    {
        Parsed p(c.xml.c_str());
        ASSERT_NE(p.element, nullptr) << c.xml;
        const std::string name = p.element->Name();
        bool ok = false;
        if (name == "timetrigger")
        {
            // A new temporary trigger for each case, so nothing that one element set can influence
            // the result of the next.
            ok = TimeTrigger().LoadXml(p.element);
        }
        else if (name == "durationtrigger")
        {
            ok = DurationTrigger().LoadXml(p.element);
        }
        else if (name == "digitalinputstrigger")
        {
            ok = DigitalInputsTrigger().LoadXml(p.element);
        }
        else
        {
            // Takes every name not matched above, so a case for a further kind of element needs
            // its own branch, or it would be read as a measuring value trigger.
            ok = MeasuringValueTrigger().LoadXml(p.element);
        }
        EXPECT_EQ(ok, c.accepted) << c.xml;
    }
}

// Looks at what a successful load leaves in the trigger, above all for the input that the reader
// tolerates instead of refusing.
TEST_F(TriggerXml, FieldsAsRead)
{
    {
        Parsed p(
            R"(<digitalinputstrigger action="RecordStop" digitalinputs="3,x,7" digitalinputsvalues="1,,0" logicoperators=""/>)");
        DigitalInputsTrigger t;
        ASSERT_TRUE(t.LoadXml(p.element));
        // The unreadable entry becomes 0 and keeps its place. Were it dropped, input 7 would move
        // up and pair with the second value instead of the third.
        EXPECT_EQ(t.GetInputs(), (std::vector<int>{3, 0, 7}));
        // The empty entry in the middle reads as true, and it too keeps its place in the list.
        EXPECT_EQ(t.GetValues(), (std::vector<bool>{true, true, false}));
        EXPECT_TRUE(t.GetOperators().empty());
    }
    {
        Parsed p(R"(<durationtrigger action="RecordStop" duration="-30"/>)");
        DurationTrigger t;
        ASSERT_TRUE(t.LoadXml(p.element));
        EXPECT_EQ(t.GetDuration(), wxTimeSpan::Seconds(-30));
        EXPECT_EQ(t.GetAction(), TRIGGER_RECORD_STOP);
    }
    {
        // The longest duration read is described as it is.
        Parsed p(R"(<durationtrigger action="RecordStop" duration="128849018879"/>)");
        DurationTrigger t;
        ASSERT_TRUE(t.LoadXml(p.element));
        // 1491308 days are 128849011200 s, which leaves 7679 s: 2 hours, 7 minutes and 59 seconds.
        // The day count shows that the text is made without overflowing on the way.
        EXPECT_EQ(
            t.GetDescription(),
            "after timespan of 1491308 days, 02 hours, 07 minutes, 59 seconds stop recording");
    }
    // The C library form of other systems and the "%c" form here both read back.
    for (const char* text : {"12/18/08 10:00:00", "Thu Dec 18 10:00:00 2008"})
    {
        // The joined string is a temporary that is gone after this statement. The element stays
        // usable because tinyxml2 parses a copy of the text held in the document.
        Parsed p(
            (std::string(R"(<timetrigger action="RecordStart" time=")") + text + "\"/>").c_str());
        TimeTrigger t;
        ASSERT_TRUE(t.LoadXml(p.element));
        EXPECT_EQ(t.GetTime(), wxDateTime(18, wxDateTime::Dec, 2008, 10, 0, 0)) << text;
    }
    {
        Parsed p(R"(<timetrigger action="Bogus" time="not a time"/>)");
        TimeTrigger t;
        ASSERT_TRUE(t.LoadXml(p.element));
        // The load succeeds although the time is unreadable, so code that uses a loaded trigger
        // has to check the time for validity itself.
        EXPECT_FALSE(t.GetTime().IsValid());
        EXPECT_EQ(t.GetAction(), TRIGGER_NO_ACTION);
    }
    // A trigger read from XML is never fired, whatever its copy was.
    TimeTrigger fired(wxDateTime::Now(), TRIGGER_RECORD_START);
    fired.SetFired();
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("timetrigger");
    doc.InsertEndChild(e);
    fired.SaveXml(e);
    TimeTrigger back;
    ASSERT_TRUE(back.LoadXml(e));
    EXPECT_FALSE(back.IsFired());
    // Now() carries milliseconds, which the written time does not. Dividing the millisecond counts
    // by 1000 compares whole seconds.
    EXPECT_EQ(back.GetTime().GetValue() / 1000, fired.GetTime().GetValue() / 1000);
}

TEST_F(TriggerXml, ListLoadStopsAtTheFirstBadChildAndKeepsWhatCameBefore)
{
    Parsed p(R"(<recordingtriggerlist>
        <durationtrigger action="RecordStop" duration="10"/>
        <timetrigger action="RecordStart" time="12/18/08 10:00:00"/>
        <other/>
        <durationtrigger action="RecordStop" duration="20"/>
        <durationtrigger action="RecordStop"/>
        <timetrigger action="RecordStop" time="12/18/08 11:00:00"/>
        <measuringvaluetrigger action="RecordStart" compop="&gt;" triggervalue="1"/>
      </recordingtriggerlist>)");
    RecordingTriggerList list;
    // A false result does not mean an empty list: descriptions are still present after it. A
    // caller has to go by the result, not by whether the list holds something.
    EXPECT_FALSE(list.LoadXml(p.element));
    EXPECT_EQ(list.GetTimeDescriptions().size(), 2u);
    EXPECT_EQ(list.GetDurationDescriptions().size(), 2u);
    EXPECT_TRUE(list.GetMeasuringValueDescriptions().empty());
    // A null element is refused as an ordinary failure, so a caller may pass on the result of a
    // lookup that found nothing.
    EXPECT_FALSE(RecordingTriggerList().LoadXml(nullptr));
}

TEST_F(TriggerXml, LimitTextsAndDescriptions)
{
    // A limit given as text to the constructor is read leniently, unlike the same value in XML: a
    // comma counts as the decimal point, reading stops at the first character that does not fit,
    // and text without a number gives 0. So "-1e3x" gives -1000, whereas "12.5V" in an element is
    // refused.
    const std::pair<const char*, double> limits[] = {
        {"12,5", 12.5}, {"20.5k", 20.5}, {"abc", 0.0}, {"-1e3x", -1000}};
    for (const auto& [text, value] : limits)
    {
        EXPECT_EQ(MeasuringValueTrigger(Voltage(), TRIGGER_COMPOP_LT, text, TRIGGER_RECORD_START)
                      .GetTriggerValue(),
                  value)
            << text;
    }
    EXPECT_EQ(DurationTrigger(wxTimeSpan(1, 30, 0, 0), TRIGGER_RECORD_STOP).GetDescription(),
              "after timespan of 0 days, 01 hours, 30 minutes, 00 seconds stop recording");
    EXPECT_EQ(TimeTrigger(wxDateTime(18, wxDateTime::Dec, 2008, 10, 0, 0), TRIGGER_RECORD_START)
                  .GetDescription(),
              "at time 2008-12-18 10:00:00 start recording");
    EXPECT_EQ(DigitalInputsTrigger({1, 3}, {true, false}, {TRIGGER_LOGIC_AND}, TRIGGER_RECORD_STOP)
                  .GetDescription(),
              "if digital inputs satisfy formula D1=1 AND D3=0 stop recording");
    // The description shows the limit with six decimals, so it is for reading only; the file's
    // form is the one that keeps the exact value.
    EXPECT_EQ(MeasuringValueTrigger(Voltage(), TRIGGER_COMPOP_GE, "230", 3).GetDescription(),
              "if value of " + Voltage().GetDisplayName() + " >= 230.000000 fetch sampling values");
    // Numbers outside the known range must give a text too, since the constructors take an action
    // or operator as a plain number.
    EXPECT_EQ(RecordingTrigger::ActionText(9), "unknown action");
    EXPECT_EQ(MeasuringValueTrigger::CompopText(9), "unknown operator");
}
