// Recording headers of all three kinds: the document they write, read back
// by tinyxml2 walked on its own and by our reader, and the failure cases.
#include "src/recheader/jvrecordheader.h"
#include "src/recheader/jvwaverecordheader.h"

#include "tests/src/recfile/rec_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace yrk;
using yrk::test::AttributeNames;
using yrk::test::ChildNames;

namespace
{

// A zone with summer time, so that the local calendar fields are tested.
class RecordHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The third argument replaces a TZ that is already set, and tzset makes the C library take
        // it over. Without both, the calendar fields in the expected documents would depend on the
        // zone of the machine that runs the tests.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
};

// 2025-12-18 09:51:14 and 2025-07-01 12:00:00 in Berlin.
const int64_t kWinter = 1766047874;
// Berlin is one hour ahead of UTC in December and two hours ahead in July, so these are 08:51:14
// and 10:00:00 in UTC. A conversion that ignored summer time would pass with the first and be an
// hour off with the second.
const int64_t kSummer = 1751364000;

// Builds the request that the tests of normal headers put together. A range of -1 to -1 means a
// single value without a list; otherwise both ends count, so 0 to 40 is 41 values. The data type
// is left as JVRq sets it, and the documents and column types below expect that to be 2.
JVRq Rq(const char* name, int channel, int first, int last, const char* unit = "")
{
    JVRq rq;
    rq.SetName(name);
    rq.SetRequestString(name);
    // With all modes set the mask is 31, which is the modes="31" of the written documents.
    rq.GetModes().SetAll();
    rq.SetChannel(channel);
    rq.SetList(first, last);
    rq.SetUnit(unit);
    return rq;
}

// A well-formed header text with one part replaced, for the failure table.
std::string HeaderText(const std::string& replaceWhat = "", const std::string& by = "")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"iso8859-1\"?>\n"
                       "<head>\n"
                       "<Juvano version=\"1.18\"/>\n"
                       "<device idn=\"A,B,C,D\"/>\n"
                       "<date year=\"2025\" month=\"11\" day=\"18\"/>\n"
                       "<time hour=\"9\" minute=\"51\" second=\"14\"/>\n"
                       "<comment text=\"c\"/>\n"
                       "<recordset rows=\"5\" requests=\"2\">\n"
                       "<request value=\"U\" request_string=\"U\" modes=\"31\" datatype=\"2\""
                       " unit=\"V\" channel=\"1\" minlist=\"-1\" maxlist=\"-1\"/>\n"
                       "<request value=\"I\" request_string=\"I\" modes=\"31\" datatype=\"3\""
                       " unit=\"A\" channel=\"2\" minlist=\"1\" maxlist=\"3\"/>\n"
                       "</recordset>\n"
                       "</head>\n";
    if (!replaceWhat.empty())
    {
        // Only the first match is replaced. That is enough for an attribute or an empty element,
        // but a tag name that stands in an opening and a closing tag needs ReplaceAll, or the text
        // would no longer be well-formed.
        const size_t at = text.find(replaceWhat);
        // Names a pattern that does not occur in the text. The replace after it would then throw
        // out_of_range, so a stale table row cannot pass by testing the unchanged header.
        EXPECT_NE(at, std::string::npos) << replaceWhat;
        text.replace(at, replaceWhat.size(), by);
    }
    return text;
}

// Renames an element in its opening and closing tag alike, so that the document stays well-formed
// and the reader has to refuse it for the name. The search goes on behind the inserted text, so a
// replacement that contains the pattern is not replaced again. The pattern must not be empty: it
// would be found at each position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& by)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    {
        text.replace(at, what.size(), by);
    }
    return text;
}

} // namespace

// Compares the whole document byte for byte, so that indentation, attribute order and encoding are
// fixed as well as the values.
TEST_F(RecordHeaderTest, NormalHeaderDocumentAsWritten)
{
    JVRq phase = Rq("P", 2, 1, 2);
    // The degree sign is one character here and has to become the single byte B0 in the unit
    // attribute, as the document declares iso8859-1.
    phase.SetUnit(wxString(wxUniChar(0xB0)));
    JVRecordHeader h({Rq("U", 1, -1, -1, "V"), phase});
    h.SetTime(kWinter);
    h.SetDeviceIdn("VXM,VXM240,1234,1.0");
    // The literal is split because a hex escape takes in all hex digits that follow: the f of the
    // next letters and the C after the degree sign would otherwise become part of the escapes.
    h.SetComment(wxString::FromUTF8("Pr\xC3\xBC"
                                    "fung <20\xC2\xB0"
                                    "C>"));
    // Only the row count goes up; no row data is needed for the header to write rows="3".
    h.AddRows(3);
    const std::string text = h.ToXml();
    // The month counts from zero, so December is 11, while the day counts from one. The two UTF-8
    // pairs of the comment come out as the single bytes FC and B0, and its angle brackets as
    // entities.
    const std::string want =
        "<?xml version=\"1.0\" encoding=\"iso8859-1\"?>\n"
        "<head>\n"
        "    <Juvano version=\"1.18\"/>\n"
        "    <device idn=\"VXM,VXM240,1234,1.0\"/>\n"
        "    <date year=\"2025\" month=\"11\" day=\"18\"/>\n"
        "    <time hour=\"9\" minute=\"51\" second=\"14\"/>\n"
        "    <comment text=\"Pr\xFC"
        "fung &lt;20\xB0"
        "C&gt;\"/>\n"
        "    <recordset rows=\"3\" requests=\"2\">\n"
        "        <request value=\"U\" request_string=\"U\" modes=\"31\" datatype=\"2\" unit=\"V\""
        " channel=\"1\" minlist=\"-1\" maxlist=\"-1\"/>\n"
        "        <request value=\"P\" request_string=\"P\" modes=\"31\" datatype=\"2\""
        " unit=\"\xB0\" channel=\"2\" minlist=\"1\" maxlist=\"2\"/>\n"
        "    </recordset>\n"
        "</head>\n";
    EXPECT_EQ(text, want);
}

// Checks the writer against tinyxml2 first and against our reader second. A mistake that writer
// and reader share, such as a renamed attribute, would survive a plain round trip and is caught by
// the walk.
TEST_F(RecordHeaderTest, ReadBackByAnIndependentWalkAndByOurReader)
{
    for (int64_t when : {kWinter, kSummer})
    {
        SCOPED_TRACE(when);
        // One column for U and 41 for H, whose list runs from 0 to 40 with both ends counted;
        // hence the 42 columns expected after reading back.
        JVRecordHeader h({Rq("U", 1, -1, -1, "V"), Rq("H", 1, 0, 40)});
        h.SetTime(when);
        h.SetDeviceIdn("A,B,C,D");
        h.SetComment("note");
        h.SetNumRows(123456);
        const std::string text = h.ToXml();

        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        tinyxml2::XMLHandle root(doc.RootElement());
        const tinyxml2::XMLElement* head = root.ToElement();
        EXPECT_EQ(ChildNames(head), (std::vector<std::string>{"Juvano", "device", "date", "time",
                                                              "comment", "recordset"}));
        const tinyxml2::XMLElement* date = root.FirstChildElement("date").ToElement();
        EXPECT_EQ(AttributeNames(date), (std::vector<std::string>{"year", "month", "day"}));
        const tinyxml2::XMLElement* tod = root.FirstChildElement("time").ToElement();
        EXPECT_EQ(AttributeNames(tod), (std::vector<std::string>{"hour", "minute", "second"}));
        const bool winter = when == kWinter;
        // July is 6 and December 11, as months count from zero.
        EXPECT_EQ(date->IntAttribute("month"), winter ? 11 : 6);
        EXPECT_EQ(date->IntAttribute("day"), winter ? 18 : 1);
        EXPECT_EQ(tod->IntAttribute("hour"), winter ? 9 : 12);
        const tinyxml2::XMLElement* set = root.FirstChildElement("recordset").ToElement();
        EXPECT_EQ(AttributeNames(set), (std::vector<std::string>{"rows", "requests"}));
        EXPECT_STREQ(set->Attribute("rows"), "123456");
        EXPECT_EQ(AttributeNames(set->LastChildElement("request")),
                  (std::vector<std::string>{"value", "request_string", "modes", "datatype", "unit",
                                            "channel", "minlist", "maxlist"}));

        JVRecordHeader back;
        ASSERT_TRUE(back.FromXml(text));
        // The document holds only local calendar fields, so the reader has to turn them back with
        // the zone's rules. In the summer round, taking 12:00:00 as winter time would give a time
        // 3600 seconds off.
        EXPECT_EQ(back.GetTime(), when);
        EXPECT_EQ(back.GetVersion(), "1.18");
        EXPECT_EQ(back.GetDeviceIdn(), "A,B,C,D");
        EXPECT_EQ(back.GetComment(), "note");
        EXPECT_EQ(back.GetNumRows(), 123456u);
        EXPECT_EQ(back.GetNumCols(), 42u);
        EXPECT_EQ(back.GetRequests()[1].GetDisplayName(), "H1 (0:40)");
    }
}

// Follows one list of requests through the column map. N takes column 0, the three values of M
// take 1 to 3, and P takes 4, so the map holds for each column the index of its request.
TEST_F(RecordHeaderTest, ColumnMapOfAWorkedExample)
{
    const JVRecordHeader h({Rq("N", 1, -1, -1), Rq("M", 2, 1, 3, "V"), Rq("P", 1, -1, -1)});
    EXPECT_EQ(h.GetNumCols(), 5u);
    EXPECT_EQ(h.GetNumValues(), 5u);
    EXPECT_EQ(h.GetColumnMap(), (std::vector<uint32_t>{0, 1, 1, 1, 2}));
    // A row takes 8 bytes and 4 more for each column: 8 + 5 * 4 = 28. The empty header at the end
    // of this test has just the 8.
    EXPECT_EQ(h.GetRowSize(), 28u);
    // M begins at column 1 with its element 1, so a request that starts at element 2 is found one
    // column further on, at 2.
    EXPECT_EQ(h.GetColumnIndex(Rq("M", 2, 2, 3)), 2);
    // Name and channel match, but element 4 lies beyond the recorded list 1 to 3. A list that is
    // only partly covered is not found at all, as its last columns would belong to P.
    EXPECT_EQ(h.GetColumnIndex(Rq("M", 2, 1, 4)), -1);
    EXPECT_EQ(h.GetColumnIndex(Rq("M", 3, 1, 1)), -1);
    EXPECT_EQ(h.GetColumnIndex(Rq("P", 1, -1, -1)), 4);
    // Column 3 is the third column of M and so its element 3. The name carries the one element
    // instead of the range, and the unit after a slash; N has no unit and gets no slash.
    EXPECT_EQ(h.GetColumnName(3), "M2 (:3)/V");
    EXPECT_EQ(h.GetColumnName(0), "N1");
    // The same walk over the request list, as every kind of header offers it.
    EXPECT_EQ(h.GetColumnOfRequest(Rq("M", 2, 2, 3)), 2);
    EXPECT_EQ(h.GetColumnOfRequest(Rq("M", 2, 3, 3)), 3);
    EXPECT_EQ(h.GetColumnOfRequest(Rq("M", 2, 1, 4)), -1);
    EXPECT_EQ(h.GetColumnOfRequest(Rq("P", 1, -1, -1)), 4);
    EXPECT_EQ(h.GetColumnOfRequest(Rq("Q", 1, -1, -1)), -1);
    EXPECT_EQ(h.GetColumnRequest(2).GetName(), "M");

    JVRq intCol = Rq("D", 1, -1, -1);
    // Differs from the type of the request beside it, so that a header which gave the same type
    // for each column would be noticed.
    intCol.SetDataType(7);
    const JVRecordHeader types({Rq("F", 1, -1, -1), intCol});
    EXPECT_EQ(types.GetColumnType(0), 2);
    EXPECT_EQ(types.GetColumnType(1), 7);

    const JVRecordHeader empty(std::vector<JVRq>{});
    EXPECT_EQ(empty.GetNumCols(), 0u);
    EXPECT_EQ(empty.GetRowSize(), 8u);
}

TEST_F(RecordHeaderTest, ReaderFailures)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool ok;
    };
    // The first row is the control: the unchanged text has to load, so a refusal further down
    // comes from the one change made there. The elements below "head" are required, as are the
    // numbers of date, time, rows and requests, while version, idn and the comment's text may be
    // missing. The count in requests="2" has to match the children exactly, and nothing but
    // "request" elements may stand between them.
    const std::vector<Case> cases = {
        {"whole", HeaderText(), true},
        {"not well-formed", HeaderText("</head>", "</hed>"), false},
        {"no head", ReplaceAll(HeaderText(), "head>", "root>"), false},
        {"no Juvano", HeaderText("<Juvano version=\"1.18\"/>", ""), false},
        {"no device", HeaderText("<device idn=\"A,B,C,D\"/>", ""), false},
        {"no date", HeaderText("<date year=\"2025\" month=\"11\" day=\"18\"/>", ""), false},
        {"no time", HeaderText("<time hour=\"9\" minute=\"51\" second=\"14\"/>", ""), false},
        {"no comment", HeaderText("<comment text=\"c\"/>", ""), false},
        {"no recordset", ReplaceAll(HeaderText(), "recordset", "records"), false},
        {"year not a number", HeaderText("year=\"2025\"", "year=\"y2025\""), false},
        {"no second", HeaderText(" second=\"14\"", ""), false},
        {"rows not a number", HeaderText("rows=\"5\"", "rows=\"-5\""), false},
        {"no requests", HeaderText(" requests=\"2\"", ""), false},
        {"too many children", HeaderText("requests=\"2\"", "requests=\"1\""), false},
        {"too few children", HeaderText("requests=\"2\"", "requests=\"3\""), false},
        {"comment between requests",
         HeaderText("/>\n<request value=\"I\"", "/><!-- x --><request value=\"I\""), false},
        {"text between requests", HeaderText("/>\n<request value=\"I\"", "/>x<request value=\"I\""),
         false},
        {"other element", HeaderText("/>\n<request value=\"I\"", "/><req/><request value=\"I\""),
         false},
        {"a list of billions of columns",
         HeaderText("minlist=\"1\" maxlist=\"3\"", "minlist=\"0\" maxlist=\"2000000000\""), false},
        {"no version", HeaderText(" version=\"1.18\"", ""), true},
        {"no idn", HeaderText(" idn=\"A,B,C,D\"", ""), true},
        {"no comment text", HeaderText(" text=\"c\"", ""), true},
        {"incomplete request", HeaderText(" unit=\"A\" channel=\"2\"", ""), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JVRecordHeader h;
        EXPECT_EQ(h.FromXml(c.text), c.ok);
    }

    JVRecordHeader h;
    // The version is read as a leading number, so 1.05b becomes 1.05 and the letter does not make
    // the header unreadable.
    ASSERT_TRUE(h.FromXml(HeaderText("version=\"1.18\"", "version=\"1.05b\"")));
    EXPECT_EQ(h.GetVersion(), "1.05");
    EXPECT_EQ(h.GetNumRows(), 5u);
    EXPECT_EQ(h.GetNumCols(), 4u); // 1 + 3 list values
    // Column 1 is the first of the three that belong to I, and so has that request's type 3.
    EXPECT_EQ(h.GetColumnType(1), 3);
    JVRecordHeader noVersion;
    ASSERT_TRUE(noVersion.FromXml(HeaderText(" version=\"1.18\"", "")));
    EXPECT_EQ(noVersion.GetVersion(), "");
    // An incomplete request is taken as far as it was read.
    JVRecordHeader partial;
    ASSERT_TRUE(partial.FromXml(HeaderText(" unit=\"A\" channel=\"2\"", "")));
    EXPECT_EQ(partial.GetRequests()[1].GetName(), "I");
    // The datatype attribute stands before the place of the missing unit, so it was already taken
    // when the reading of this request stopped.
    EXPECT_EQ(partial.GetRequests()[1].GetDataType(), 3);
}

TEST_F(RecordHeaderTest, AListThatEndsBeforeItBeginsIsDamaged)
{
    // Such a list counts back over the values before it, so every later column would be read
    // from another value's cells: the header is refused and says which value it is.
    const struct
    {
        const char* what;
        const char* range; // the attributes of the second request
        bool ok;
        // The text expected from GetDamage: name, channel and the range as read, or empty where
        // the header loads. A missing maxlist reads as -1, so 1 to -1 counts as a list that ends
        // before it begins, while -1 to -1 means no list and is accepted.
        const char* damage;
    } cases[] = {
        {"maxlist below minlist", "minlist=\"2\" maxlist=\"0\"", false, "I2 (2:0)"},
        {"a list of no value", "minlist=\"2\" maxlist=\"1\"", false, "I2 (2:1)"},
        {"maxlist missing", "minlist=\"1\"", false, "I2 (1:-1)"},
        {"far below", "minlist=\"40\" maxlist=\"-2000000000\"", false, "I2 (40:-2000000000)"},
        {"no list", "minlist=\"-1\" maxlist=\"-1\"", true, ""},
        {"one element", "minlist=\"3\" maxlist=\"3\"", true, ""},
        {"from the first element", "minlist=\"0\" maxlist=\"40\"", true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        JVRecordHeader h;
        EXPECT_EQ(h.FromXml(HeaderText("minlist=\"1\" maxlist=\"3\"", c.range)), c.ok);
        EXPECT_EQ(h.GetDamage(), c.damage);
        // What the reader took in is never a column map out of step with the requests.
        int64_t counted = 0;
        // Holds after a refused read too. For 2 to 0 a plain last - first + 1 gives -1 value, so a
        // request kept with such a range would put the sum out of step with the columns; the
        // signed 64-bit sum would show that instead of wrapping.
        for (const JVRq& rq : h.GetRequests())
            counted += rq.GetValueCount();
        EXPECT_EQ(counted, int64_t(h.GetNumCols()));
    }
    // A header that is not damaged but unreadable names no value; a later good read forgets an
    // earlier damage.
    JVRecordHeader h;
    // One object is used for all three reads. The first leaves a damage text behind, so the empty
    // text after the second shows that it was cleared and not merely never set.
    EXPECT_FALSE(
        h.FromXml(HeaderText("minlist=\"1\" maxlist=\"3\"", "minlist=\"2\" maxlist=\"0\"")));
    EXPECT_FALSE(h.GetDamage().empty());
    EXPECT_FALSE(h.FromXml(HeaderText("</head>", "</hed>")));
    EXPECT_TRUE(h.GetDamage().empty());
    EXPECT_TRUE(h.FromXml(HeaderText()));
    EXPECT_TRUE(h.GetDamage().empty());
}

TEST_F(RecordHeaderTest, WaveHeader)
{
    // The sample range 0 to 99 does not widen the header: each sampling request is one column with
    // the samples in its rows, which gives 8 + 3 * 4 = 20 bytes a row.
    JVWaveRecordHeader h(
        {JVSamplingRq('u', 1, 0, 99), JVSamplingRq('i', 1, 0, 99), JVSamplingRq('u', 2, 0, 99)});
    EXPECT_EQ(h.GetNumCols(), 3u);
    EXPECT_EQ(h.GetRowSize(), 20u);
    for (uint32_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ(h.GetColumnType(c), 2);
    }
    // The range plays no part in the search: 0 to 0 finds the column recorded with 0 to 99.
    EXPECT_EQ(h.GetColumnIndex(JVSamplingRq('i', 1, 0, 0).ToRq()), 1);
    JVRq listed = JVSamplingRq('u', 2, 0, 0).ToRq();
    // A sampling column holds one value in a row, so a request for list elements finds nothing
    // although name and channel match.
    listed.SetList(0, 3);
    EXPECT_EQ(h.GetColumnIndex(listed), -1);
    EXPECT_EQ(h.GetColumnName(2), "u2/V");
    EXPECT_EQ(h.GetColumnOfRequest(h.GetRequests()[2]), 2);
    EXPECT_EQ(h.GetColumnOfRequest(listed), -1);

    JVWaveformParams w;
    w.m_recordRate = 100000.0f;
    w.m_physicalChannels = {1, 2};
    w.m_transientParams.m_signalSource = {3};
    h.SetWaveformParams(w);
    h.SetTime(kSummer);
    h.SetNumRows(2048);
    const std::string text = h.ToXml();

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* head = doc.RootElement();
    EXPECT_EQ(ChildNames(head),
              (std::vector<std::string>{"Juvano", "device", "date", "time", "comment",
                                        "waveformparams", "recordset"}));
    const tinyxml2::XMLElement* set = head->FirstChildElement("recordset");
    EXPECT_STREQ(set->Attribute("rows"), "2048");
    EXPECT_STREQ(set->Attribute("requests"), "3");
    // This kind of header writes its requests with their own attributes, sample range included,
    // and not with the eight of a normal header.
    EXPECT_EQ(AttributeNames(set->FirstChildElement("request")),
              (std::vector<std::string>{"name", "channel", "startidx", "endidx"}));
    EXPECT_STREQ(set->LastChildElement("request")->Attribute("name"), "u");

    JVWaveRecordHeader back;
    ASSERT_TRUE(back.FromXml(text));
    EXPECT_EQ(back.GetTime(), kSummer);
    EXPECT_EQ(back.GetNumCols(), 3u);
    EXPECT_EQ(back.GetNumRows(), 2048u);
    EXPECT_EQ(back.GetSamplingRequests()[2].GetEndIdx(), 99);
    EXPECT_EQ(back.GetWaveformParams().m_recordRate, 100000.0f);
    EXPECT_EQ(back.GetWaveformParams().m_transientParams.m_signalSource, std::vector<int32_t>{3});

    // Without "waveformparams" the header does not load, whatever follows.
    const size_t from = text.find("<waveformparams");
    // The end is taken behind the closing tag so that the element goes as a whole. What is left is
    // still well-formed, and the refusal can only come from the absent element.
    const size_t to = text.find("</waveformparams>") + std::string("</waveformparams>").size();
    std::string without = text;
    without.erase(from, to - from);
    JVWaveRecordHeader none;
    EXPECT_FALSE(none.FromXml(without));
}

TEST_F(RecordHeaderTest, SpectrumHeader)
{
    const std::vector<JVSpectrumRq> list = {JVSpectrumRq('F', 'F', 1), JVSpectrumRq('U', 'A', 1),
                                            JVSpectrumRq('I', 'P', 2)};
    JVSpectrumRecordHeader h(list);
    EXPECT_EQ(h.GetNumCols(), 3u);
    EXPECT_EQ(h.GetRowSize(), 20u);
    EXPECT_EQ(h.GetColumnType(1), 2);
    // Kind F stands for the frequency axis, which the columns of a spectrum share, so letter and
    // channel do not matter: U on channel 7 finds the same column 0 as the plain HFRQ request
    // below.
    EXPECT_EQ(h.GetColumnIndex(JVSpectrumRq('U', 'F', 7).ToRq()), 0);
    JVRq hfrq;
    hfrq.SetName("HFRQ");
    hfrq.GetModes().SetAll();
    EXPECT_EQ(h.GetColumnIndex(hfrq), 0);
    EXPECT_EQ(h.GetColumnIndex(JVSpectrumRq('I', 'P', 2).ToRq()), 2);
    EXPECT_EQ(h.GetColumnIndex(JVSpectrumRq('I', 'P', 3).ToRq()), -1);
    EXPECT_EQ(h.GetColumnName(2), wxString::FromUTF8("HIPH2/\xC2\xB0"));
    EXPECT_EQ(h.GetSpectrumRequests().size(), 3u);

    JVWaveformParams w;
    w.m_fundamentalFrequency = 50.0f;
    // Differs on purpose from the three columns. The header takes the other parameters over but
    // keeps its own list, and the document written below has three "rq" items and none for Q.
    w.m_spectrumRequests = {JVSpectrumRq('Q', 'A', 1)};
    h.SetWaveformParams(w);
    EXPECT_EQ(h.GetWaveformParams().m_fundamentalFrequency, 50.0f);
    EXPECT_EQ(h.GetSpectrumRequests().size(), 3u); // the columns stay the header's
    h.SetDeviceIdn("idn");
    // The copy is asked for a column as well, so its column lookup has to work and not just its
    // plain fields.
    const JVSpectrumRecordHeader copy(h);
    EXPECT_EQ(copy.GetDeviceIdn(), "idn");
    EXPECT_EQ(copy.GetNumCols(), 3u);
    EXPECT_EQ(copy.GetColumnIndex(JVSpectrumRq('U', 'A', 1).ToRq()), 1);

    std::string text = h.ToXml();
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    // The requests stand twice: as "rq" items and as "request" children.
    const tinyxml2::XMLElement* rqs = doc.RootElement()
                                          ->FirstChildElement("waveformparams")
                                          ->FirstChildElement("spectrumrequests");
    const tinyxml2::XMLElement* set = doc.RootElement()->FirstChildElement("recordset");
    ASSERT_NE(rqs, nullptr);
    EXPECT_EQ(ChildNames(rqs), (std::vector<std::string>{"rq", "rq", "rq"}));
    EXPECT_EQ(ChildNames(set), (std::vector<std::string>{"request", "request", "request"}));
    EXPECT_STREQ(rqs->LastChildElement("rq")->Attribute("type"), "P");
    EXPECT_STREQ(set->LastChildElement("request")->Attribute("type"), "P");

    // A "recordset" that lists other requests wins.
    const size_t at = text.find("<request prefix=\"\" name=\"U\" type=\"A\"");
    ASSERT_NE(at, std::string::npos);
    // Type A behind the replaced part stays, so the second request becomes HSAM1 with the unit VA.
    text.replace(at, std::string("<request prefix=\"\" name=\"U\"").size(),
                 "<request prefix=\"\" name=\"S\"");
    JVSpectrumRecordHeader back;
    ASSERT_TRUE(back.FromXml(text));
    EXPECT_EQ(back.GetSpectrumRequests()[1].GetName(), "HSAM1");
    EXPECT_EQ(back.GetRequests()[1].GetUnit(), "VA");
    EXPECT_EQ(back.GetWaveformParams().m_fundamentalFrequency, 50.0f);
}

// A comment typed on several lines comes back as typed from any XML reader: white space other
// than the blank is written as character references (raw, a conforming reader would turn it
// into blanks). Quotes and brackets in the text do not confuse where a value ends.
TEST_F(RecordHeaderTest, ACommentOnSeveralLinesIsWrittenAsCharacterReferences)
{
    struct Case
    {
        const char* comment;
        // The attribute as it has to stand in the document: line feed is 10, tab 9 and carriage
        // return 13. A carriage return and line feed pair stays two references, so that neither is
        // lost on reading.
        const char* written;
    };
    const Case cases[] = {
        {"first\nsecond", "text=\"first&#10;second\""},
        {"a\tb\r\nc", "text=\"a&#9;b&#13;&#10;c\""},
        {"say \"x>y\"\n<z>", "text=\"say &quot;x&gt;y&quot;&#10;&lt;z&gt;\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.comment);
        JVRecordHeader h({Rq("U", 1, -1, -1, "V")});
        h.SetTime(kWinter);
        h.SetComment(c.comment);
        const std::string text = h.ToXml();
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
        // The document's own line ends stay as they were.
        EXPECT_NE(text.find("<head>\n    <Juvano"), std::string::npos) << text;
        JVRecordHeader back;
        ASSERT_TRUE(back.FromXml(text));
        EXPECT_EQ(back.GetComment(), c.comment);
    }
}
