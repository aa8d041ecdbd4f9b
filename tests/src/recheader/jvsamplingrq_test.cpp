// Sampling and spectrum value names, transient and waveform parameters.
#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvtransientparams.h"
#include "src/recheader/jvwaveformparams.h"
#include "src/recheader/jvwaverecordheader.h"
#include "src/xml/jvxml.h"

#include "tests/src/recfile/rec_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace yrk;
using yrk::test::AttributeNames;
using yrk::test::ChildNames;

namespace
{

// Compared as a character, so that the tests do not depend on the encoding of this source file.
const wxString kDegree = wxString(wxUniChar(0xB0));

// The text belongs to the printer, so it is copied into the returned string before the printer
// goes out of scope.
std::string Print(const tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return printer.CStr();
}

} // namespace

TEST(JVSamplingRqTest, NamesCodesAndQueries)
{
    struct Case
    {
        JVSamplingRq rq;
        int code;
        const char* unit;
        const char* shortName;
        const char* query;
    };
    // The letter selects the code and the unit: u is 5 in volts, i is 4 in amperes, p is 6 in
    // watts. A letter that is not one of them gives code -1 and an empty unit and short name, but
    // a query is still put together with the -1 in it. So the query text alone does not tell
    // whether a request is usable.
    const std::vector<Case> cases = {
        {JVSamplingRq('u', 1, 0, 1023), 5, "V", "u1", "WAVE1? 5,(0:1023)"},
        {JVSamplingRq('i', 3, 5, 9), 4, "A", "i3", "WAVE3? 4,(5:9)"},
        {JVSamplingRq('p', 2, 0, 0), 6, "W", "p2", "WAVE2? 6,(0:0)"},
        {JVSamplingRq('U', 1, 0, 9), -1, "", "", "WAVE1? -1,(0:9)"}, // case-sensitive
        {JVSamplingRq(), -1, "", "", "WAVE-1? -1,(-1:-1)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(c.rq.GetQuantityCode(), c.code);
        EXPECT_EQ(c.rq.GetUnit(), c.unit);
        EXPECT_EQ(c.rq.GetShortName(), c.shortName);
        EXPECT_EQ(c.rq.GetQuery(), c.query);
        // One value whatever the sample range: 0 to 1023 gives 1024 samples of the same column,
        // not 1024 columns.
        EXPECT_EQ(c.rq.GetValueCount(), 1);
    }
    // Two requests are equal when they mean the same signal. Letter and channel count, the sample
    // range does not.
    EXPECT_EQ(JVSamplingRq('u', 1, 0, 9), JVSamplingRq('u', 1, 50, 60));
    EXPECT_NE(JVSamplingRq('u', 1, 0, 9), JVSamplingRq('u', 2, 0, 9));

    // The general request drops the sample range: the request string ends after the code, and the
    // list stays at -1 to -1, which means a single value. The range 0 to 99 cannot be had back
    // from it.
    const JVRq rq = JVSamplingRq('i', 2, 0, 99).ToRq();
    EXPECT_EQ(rq.GetName(), "i");
    EXPECT_EQ(rq.GetRequestString(), "WAVE2? 4");
    EXPECT_EQ(rq.GetModes().GetMask(), 31u);
    EXPECT_EQ(rq.GetDataType(), 2);
    EXPECT_EQ(rq.GetUnit(), "A");
    EXPECT_EQ(rq.GetChannel(), 2);
    EXPECT_EQ(rq.GetMinList(), -1);
    EXPECT_EQ(rq.GetMaxList(), -1);
    EXPECT_EQ(rq.GetDisplayName(), "i2");
}

TEST(JVSamplingRqTest, BlockQueriesCoverTheRangeExactly)
{
    // A range of 2500 samples, as both ends count. Blocks of 1000 cut it into 1000, 1000 and 500.
    const JVSamplingRq rq('u', 1, 0, 2499);
    struct Block
    {
        int32_t b;
        const char* query;
        int32_t count;
    };
    // Each block begins one past the end of the block before it, so no sample is asked for twice
    // or left out. The third would run to 2999 and is cut at the end index 2499, which leaves 500.
    const std::vector<Block> blocks = {
        {0, "WAVE1? 5,(0:999)", 1000},
        {1, "WAVE1? 5,(1000:1999)", 1000},
        {2, "WAVE1? 5,(2000:2499)", 500},
    };
    for (const Block& b : blocks)
    {
        // No block has this count, so a call that did not write it would be noticed.
        int32_t count = -7;
        EXPECT_EQ(rq.GetBlockQuery(b.b, 1000, &count), b.query);
        EXPECT_EQ(count, b.count);
    }
    int32_t untouched = -7;
    // Block 3 would begin at 3000, behind the last index 2499. The empty query is the sign for a
    // caller's loop to stop, and the count is then left as it was.
    EXPECT_EQ(rq.GetBlockQuery(3, 1000, &untouched), "");
    EXPECT_EQ(untouched, -7);

    // A range of one sample that does not begin at zero. Block 0 holds it whatever the block size,
    // and block 1 is already past the end, even with a size of 1.
    const JVSamplingRq one('i', 2, 100, 100);
    for (int32_t n : {1, 7, 4000})
    {
        int32_t count = 0;
        EXPECT_EQ(one.GetBlockQuery(0, n, &count), "WAVE2? 4,(100:100)");
        EXPECT_EQ(count, 1);
        EXPECT_EQ(one.GetBlockQuery(1, n, &count), "");
    }
    // A block size that would never end the caller's loop gives no block.
    EXPECT_EQ(rq.GetBlockQuery(0, 0, nullptr), "");
    // Offsets that would wrap in 32 bits lie past the end.
    EXPECT_EQ(rq.GetBlockQuery(2147483647, 4000, nullptr), "");
}

TEST(JVSpectrumRqTest, NamesUnitsAndRequests)
{
    // The short name is put together from the prefix, an H, the letter and PH for kind P; GetName
    // adds the channel. The unit follows the kind here: a phase is in degrees although the letter
    // U alone would mean volts.
    JVSpectrumRq phase('U', 'P', 2);
    phase.SetPrefix("X");
    EXPECT_EQ(phase.GetShortName(), "XHUPH");
    EXPECT_EQ(phase.GetName(), "XHUPH2");
    EXPECT_EQ(phase.GetUnit(), kDegree);
    // The unit has to fit into the iso8859-1 headers as one byte, not as the two of UTF-8.
    EXPECT_EQ(ToLatin1(phase.GetUnit()), "\xB0");

    struct Case
    {
        char letter, kind;
        const char* shortName;
        const char* name;
        const char* unit;
    };
    // For kind A the letter decides the unit, and only as a capital: a small u still makes a name
    // but has no unit. The frequency axis has neither letter nor channel in its name, so it reads
    // HFRQ although channel 1 was given.
    const std::vector<Case> cases = {
        {'U', 'A', "HUAM", "HUAM1", "V"},  {'I', 'A', "HIAM", "HIAM1", "A"},
        {'P', 'A', "HPAM", "HPAM1", "W"},  {'Q', 'A', "HQAM", "HQAM1", "var"},
        {'S', 'A', "HSAM", "HSAM1", "VA"}, {'F', 'F', "HFRQ", "HFRQ", "Hz"},
        {'u', 'A', "HuAM", "HuAM1", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const JVSpectrumRq rq(c.letter, c.kind, 1);
        EXPECT_EQ(rq.GetShortName(), c.shortName);
        EXPECT_EQ(rq.GetName(), c.name);
        EXPECT_EQ(rq.GetUnit(), c.unit);
    }
    EXPECT_EQ(JVSpectrumRq('I', 'P', 3).GetName(), "HIPH3");

    JVSpectrumRq f1('U', 'F', 1), f2('I', 'F', 3);
    f2.SetPrefix("Z");
    EXPECT_EQ(f1, f2); // every frequency axis is "HFRQ"
    EXPECT_NE(JVSpectrumRq('U', 'A', 1), JVSpectrumRq('U', 'A', 2));

    // The name goes without the channel and the request string with it. The display name adds the
    // channel field to the name, so a name that already held the 2 would be shown as XHUPH22.
    const JVRq rq = phase.ToRq();
    EXPECT_EQ(rq.GetName(), "XHUPH");
    EXPECT_EQ(rq.GetRequestString(), "XHUPH2");
    EXPECT_EQ(rq.GetModes().GetMask(), 31u);
    EXPECT_EQ(rq.GetUnit(), kDegree);
    EXPECT_EQ(rq.GetChannel(), 2);
    EXPECT_EQ(rq.GetDisplayName(), "XHUPH2");
}

TEST(JVSamplingRqTest, XmlFormsInOrderAndTheirFailures)
{
    tinyxml2::XMLDocument doc;
    // SaveXml fills in attributes only. The caller chooses the element's name, which is how the
    // same kind of request can stand as "rq" in one place and as "request" in another.
    tinyxml2::XMLElement* s = doc.NewElement("request");
    doc.InsertEndChild(s);
    JVSamplingRq('p', 3, 10, 20).SaveXml(s);
    EXPECT_EQ(AttributeNames(s),
              (std::vector<std::string>{"name", "channel", "startidx", "endidx"}));
    // Printed before the second element is added, so the document holds just this one.
    EXPECT_EQ(Print(doc), "<request name=\"p\" channel=\"3\" startidx=\"10\" endidx=\"20\"/>\n");

    JVSpectrumRq spec('U', 'P', 2);
    spec.SetPrefix("X");
    tinyxml2::XMLElement* h = doc.NewElement("rq");
    doc.InsertEndChild(h);
    spec.SaveXml(h);
    EXPECT_EQ(AttributeNames(h), (std::vector<std::string>{"prefix", "name", "type", "channel"}));

    JVSpectrumRq back;
    ASSERT_TRUE(back.LoadXml(h));
    EXPECT_EQ(back.GetName(), "XHUPH2");

    struct Case
    {
        const char* xml;
        bool ok;
        char letter;
        int32_t channel, start, end;
    };
    // The attributes are read in the order name, channel, startidx, endidx, and reading stops at
    // the first one that fails. What came before is kept and the rest stays at its default, so a
    // channel of "x" leaves the start at -1 although startidx="7" is there. Numbers may have
    // blanks in front and text behind them: " 2x" is 2, and "0x10" is 0 because the decimal
    // reading ends at the x.
    const std::vector<Case> cases = {
        {"<r name=\" u\" channel=\" 2x\" startidx=\"0\" endidx=\"99\"/>", true, 'u', 2, 0, 99},
        // Missing "endidx": the three before are taken.
        {"<r name=\"i\" channel=\"4\" startidx=\"7\"/>", false, 'i', 4, 7, -1},
        {"<r name=\"i\" channel=\"x\" startidx=\"7\" endidx=\"8\"/>", false, 'i', -1, -1, -1},
        {"<r name=\"\" channel=\"1\" startidx=\"7\" endidx=\"8\"/>", false, '?', -1, -1, -1},
        {"<r name=\"u\" channel=\"0x10\" startidx=\"7\" endidx=\"8\"/>", true, 'u', 0, 7, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument d;
        ASSERT_EQ(d.Parse(c.xml), tinyxml2::XML_SUCCESS);
        // A new object for each row, so that the ? and -1 of the expectations are defaults and not
        // left over from the row before.
        JVSamplingRq rq;
        EXPECT_EQ(rq.LoadXml(d.RootElement()), c.ok);
        EXPECT_EQ(rq.GetLetter(), c.letter);
        EXPECT_EQ(rq.GetChannel(), c.channel);
        EXPECT_EQ(rq.GetStartIdx(), c.start);
        EXPECT_EQ(rq.GetEndIdx(), c.end);
    }

    tinyxml2::XMLDocument d;
    ASSERT_EQ(d.Parse("<rq name=\"I\" type=\"A\" channel=\"3\"/>"), tinyxml2::XML_SUCCESS);
    JVSpectrumRq noPrefix;
    // Set beforehand to show that a missing prefix attribute is accepted and also clears the old
    // prefix; the name would be oldHIAM3 otherwise.
    noPrefix.SetPrefix("old");
    EXPECT_TRUE(noPrefix.LoadXml(d.RootElement()));
    EXPECT_EQ(noPrefix.GetName(), "HIAM3");
}

TEST(JVTransientParamsTest, SampleCounts)
{
    JVTransientParams p;
    p.m_recordingRate = 10000.0f;
    p.m_recordingDuration = 0.5f;
    p.m_pretrigger = 20.0f;
    // 10000 samples a second for half a second are 5000; the pretrigger of 20 percent puts 1000 of
    // them before the trigger and leaves 4000 after it.
    EXPECT_EQ(p.GetSampleCounts(), std::make_pair(1000, 4000));
    p.m_postCount = 77; // ignored while the pre count is 0
    EXPECT_EQ(p.GetSamplesBefore(), 1000);
    EXPECT_EQ(p.GetSamplesAfter(), 4000);
    // Once the pre count is not 0, both counts are taken as they stand, and rate, duration and
    // pretrigger no longer matter.
    p.m_preCount = 131071;
    p.m_postCount = 131073;
    EXPECT_EQ(p.GetSampleCounts(), std::make_pair(131071, 131073));

    JVTransientParams bad;
    // A negative rate gives a total of -10 samples, which becomes no samples on either side
    // instead of negative counts.
    bad.m_recordingRate = -5.0f;
    bad.m_recordingDuration = 2.0f;
    EXPECT_EQ(bad.GetSampleCounts(), std::make_pair(0, 0));
    bad.m_recordingRate = 1e30f;
    bad.m_recordingDuration = 1e30f; // infinite total
    EXPECT_EQ(bad.GetSampleCounts(), std::make_pair(0, 0));
    // The total is now 1e30, finite but far beyond an int. Half of it is still too large, so the
    // result is the largest 32-bit value and not half of that value.
    bad.m_recordingDuration = 1.0f;
    bad.m_pretrigger = 50.0f; // a total beyond 32 bits is clamped
    EXPECT_EQ(bad.GetSamplesBefore(), 2147483647);
}

TEST(JVTransientParamsTest, SignalRequestsPerModel)
{
    // Returns the short names in the order of the list, and checks on the way that each request
    // has the range 0 to 0, as the model decides only on signals and not on samples.
    auto names = [](const std::vector<JVSamplingRq>& list)
    {
        std::vector<std::string> out;
        for (const JVSamplingRq& rq : list)
        {
            EXPECT_EQ(rq.GetStartIdx(), 0);
            EXPECT_EQ(rq.GetEndIdx(), 0);
            out.push_back(rq.GetShortName().ToStdString());
        }
        return out;
    };
    JVTransientParams p;
    // Read as a bit mask: 5 has bits 0 and 2 set, which stand for channels 1 and 3.
    p.m_transientChannels = 5;
    // Source 3 gives u and source 1 gives i, each for both channels of the mask, in the order of
    // the sources. Source 9 adds no request.
    p.m_signalSource = {3, 1, 9};
    EXPECT_EQ(names(p.GetSignalRequests("VXM240")),
              (std::vector<std::string>{"u1", "u3", "i1", "i3"}));
    // The same mask leaves only channel 1 on this model, and a model that is not known gets no
    // requests at all.
    EXPECT_EQ(names(p.GetSignalRequests("VXM12")), (std::vector<std::string>{"u1", "i1"}));
    EXPECT_TRUE(p.GetSignalRequests("VXM999").empty());

    // For this model the source itself holds the channel, so the mask 5 from above has no effect.
    // The hundreds choose the letter: 1 is i, 2 is u, 3 is p, and 400 gives nothing. The rest
    // gives the channel, normally one more, so 305 is p6, but 107 is i8, 108 is i7 and 209 is u8.
    p.m_signalSource = {100, 107, 108, 209, 305, 400};
    EXPECT_EQ(names(p.GetSignalRequests("VXM360")),
              (std::vector<std::string>{"i1", "i8", "i7", "u8", "p6"}));

    const std::vector<std::pair<int32_t, char>> letters = {{1, 'i'}, {5, 'i'}, {3, 'u'}, {6, 'u'},
                                                           {7, 'p'}, {2, 'e'}, {0, 'e'}};
    for (const auto& l : letters)
    {
        EXPECT_EQ(JVTransientParams::GetQuantityLetter(l.first), l.second) << l.first;
    }
    EXPECT_EQ(JVTransientParams::GetSourceChannel(7), 8);
    // The numbers 7 and 8 come out crosswise, as 8 and 7, so the channel is not simply the number
    // plus one.
    EXPECT_EQ(JVTransientParams::GetSourceChannel(8), 7);
    EXPECT_EQ(JVTransientParams::GetSourceChannel(1203), 4);
}

TEST(JVTransientParamsTest, XmlRoundTripAndReading)
{
    JVTransientParams p;
    // A value that a float cannot hold exactly. Ten decimals show the float nearest to it,
    // 0.1000000015, and that text reads back as the same float.
    p.m_recordingRate = 0.1f;
    p.m_andConditions = {1, -2};
    p.m_limitA = {1.5f};
    p.m_signalSource = {3};
    p.m_transientChannels = 5;
    p.m_eventFunction = 2;
    p.m_pretrigger = 20.0f;
    p.m_recordingDuration = 0.5f;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* parent = doc.NewElement("waveformparams");
    doc.InsertEndChild(parent);
    p.SaveXml(parent);
    const tinyxml2::XMLElement* t = parent->FirstChildElement("transientparams");
    ASSERT_NE(t, nullptr);
    // All nine groups are written although only three lists have content. An empty list needs its
    // element too, because the reader refuses a document in which a group is missing.
    EXPECT_EQ(ChildNames(t),
              (std::vector<std::string>{"groupandconditions", "grouporconditions", "grouplimita",
                                        "grouplimitb", "grouptransientduration", "groupdt",
                                        "groupdy", "groupoverx", "signalsources"}));
    // The pre and post counts are not among the attributes, so they do not survive a round trip.
    EXPECT_EQ(AttributeNames(t),
              (std::vector<std::string>{"recordingrate", "transientchannels", "eventfunction",
                                        "pretrigger", "recordingduration"}));
    EXPECT_STREQ(t->Attribute("recordingrate"), "0.1000000015");
    EXPECT_STREQ(t->Attribute("transientchannels"), "5");
    const tinyxml2::XMLElement* a = t->FirstChildElement("groupandconditions");
    EXPECT_STREQ(a->FirstChildElement("andconditions")->GetText(), "1");
    EXPECT_STREQ(a->LastChildElement("andconditions")->GetText(), "-2");
    EXPECT_STREQ(t->FirstChildElement("grouplimita")->FirstChildElement("limita")->GetText(),
                 "1.5000000000");

    // LoadXml is given the parent, as SaveXml was, and finds the "transientparams" element below
    // it by itself.
    JVTransientParams back;
    ASSERT_TRUE(back.LoadXml(parent));
    EXPECT_EQ(back.m_andConditions, p.m_andConditions);
    EXPECT_EQ(back.m_limitA, p.m_limitA);
    EXPECT_EQ(back.m_signalSource, p.m_signalSource);
    EXPECT_FLOAT_EQ(back.m_recordingRate, 0.1f);
    EXPECT_EQ(back.m_transientChannels, 5);
    EXPECT_EQ(back.GetSampleCounts(), p.GetSampleCounts());
}

TEST(JVTransientParamsTest, LoadFailuresKeepWhatWasRead)
{
    // The five groups that stand before "groupdt", all empty, so that each row of the table can
    // vary that group and what follows it.
    const std::string groups = "<groupandconditions/><grouporconditions/><grouplimita/>"
                               "<grouplimitb/><grouptransientduration/>";
    struct Case
    {
        std::string xml;
        bool ok;
    };
    // There is no recordingrate here. It is the one attribute that may be missing, whereas a row
    // below without recordingduration is refused.
    const std::string attrs =
        " transientchannels=\"1\" eventfunction=\"0\" pretrigger=\"1\" recordingduration=\"2\"";
    const std::vector<Case> cases = {
        {"<p/>", true}, // no element: nothing to read
        {"<p><transientparams" + attrs + ">" + groups +
             "<groupdt><dt>1e3</dt><dt>12abc</dt></groupdt><groupdy/><groupoverx/>"
             "<signalsources/></transientparams></p>",
         true},
        {"<p><transientparams" + attrs + ">" + groups +
             "<groupdt><dt>4</dt><dt>abc</dt></groupdt><groupdy/><groupoverx/>"
             "<signalsources/></transientparams></p>",
         false},
        {"<p><transientparams" + attrs + ">" + groups +
             "<groupdy/><groupoverx/><signalsources/></transientparams></p>",
         false}, // no "groupdt"
        {"<p><transientparams transientchannels=\"1\" eventfunction=\"0\" pretrigger=\"1\">" +
             groups + "<groupdt/><groupdy/><groupoverx/><signalsources/></transientparams></p>",
         false}, // no "recordingduration"
        {"<p><transientparams" + attrs + ">" + groups +
             "<groupdt><dt></dt></groupdt><groupdy/><groupoverx/><signalsources/>"
             "</transientparams></p>",
         false}, // an item without text
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(cases[i].xml.c_str()), tinyxml2::XML_SUCCESS);
        JVTransientParams p;
        // Values set before loading show what a load changes: they have to stay when there is no
        // element to read and give way when there is one.
        p.m_recordingRate = 9.0f;
        p.m_dt = {7.0f};
        EXPECT_EQ(p.LoadXml(doc.RootElement()), cases[i].ok);
        if (i == 0)
        {
            EXPECT_EQ(p.m_dt, std::vector<float>{7.0f});
            EXPECT_EQ(p.m_recordingRate, 9.0f);
        }
        if (i == 1)
        {
            // An item is read as a leading number, so 1e3 is 1000 and 12abc is 12.
            EXPECT_EQ(p.m_dt, (std::vector<float>{1000.0f, 12.0f}));
            EXPECT_EQ(p.m_recordingRate, 0.0f); // missing rate reads as 0
            EXPECT_EQ(p.m_recordingDuration, 2.0f);
        }
        if (i == 2)
        {
            // The 4 before the unreadable item is kept and the old 7 is gone, so after a failed
            // load the list is neither the old one nor complete.
            EXPECT_EQ(p.m_dt, std::vector<float>{4.0f});
        }
    }
}

TEST(JVWaveformParamsTest, WritesNumbersFixedWithTenDecimals)
{
    JVWaveformParams w;
    w.m_recordRate = 100000.0f;
    w.m_timeBase = 1.5f;
    w.m_physicalChannels = {1, 2, 3};
    w.m_baseFrequencies = {50.0f};
    w.m_groupFilters = {-1};
    w.m_spectrumRequests = {JVSpectrumRq('F', 'F', 1), JVSpectrumRq('U', 'A', 1)};
    w.m_useTransientRecording = true;
    w.m_stepSize = 5.0f;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* head = doc.NewElement("head");
    doc.InsertEndChild(head);
    w.SaveXml(head);
    const tinyxml2::XMLElement* e = head->FirstChildElement("waveformparams");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(AttributeNames(e),
              (std::vector<std::string>{"memorysize", "syncchannel", "recordrate", "timebase",
                                        "memorystart", "triggertime", "memorystop",
                                        "usetransientrecording", "fundamentalfrequency",
                                        "maximumharmonic", "numberofinterharmonics", "nofilter",
                                        "usemaximumrecordingrate"}));
    EXPECT_EQ(ChildNames(e),
              (std::vector<std::string>{"physicalchannels", "linkedchannels", "basefrequencies",
                                        "groupfilters", "spectrumrequests", "transientparams"}));
    // Fixed notation even for large round values, so no exponent appears in the file.
    EXPECT_STREQ(e->Attribute("recordrate"), "100000.0000000000");
    EXPECT_STREQ(e->Attribute("timebase"), "1.5000000000");
    // Not set by this test: 1 is the value a new object has.
    EXPECT_STREQ(e->Attribute("syncchannel"), "1");
    EXPECT_STREQ(e->Attribute("usetransientrecording"), "1");
    EXPECT_STREQ(e->Attribute("nofilter"), "0");
    // Attribute gives null for a name that is not there, so this shows that the step size is not
    // written, although it was set to 5.
    EXPECT_EQ(e->Attribute("stepsize"), nullptr);
    std::vector<std::string> channels;
    // The items are compared as texts, since a number read back would not show whether a channel
    // was written as 1 or as 1.0000000000.
    for (const tinyxml2::XMLElement* c =
             e->FirstChildElement("physicalchannels")->FirstChildElement("channel");
         c; c = c->NextSiblingElement("channel"))
    {
        channels.push_back(c->GetText());
    }
    EXPECT_EQ(channels, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_STREQ(e->FirstChildElement("basefrequencies")->FirstChildElement("frequency")->GetText(),
                 "50.0000000000");

    JVWaveformParams back;
    ASSERT_TRUE(back.LoadXml(head));
    EXPECT_EQ(back.m_physicalChannels, w.m_physicalChannels);
    EXPECT_EQ(back.m_groupFilters, w.m_groupFilters);
    EXPECT_EQ(back.m_baseFrequencies, w.m_baseFrequencies);
    EXPECT_EQ(back.m_recordRate, w.m_recordRate);
    EXPECT_TRUE(back.m_useTransientRecording);
    // Has to end the test when the size is wrong, because the next line reaches for the second
    // element.
    ASSERT_EQ(back.m_spectrumRequests.size(), 2u);
    EXPECT_EQ(back.m_spectrumRequests[1].GetName(), "HUAM1");
    EXPECT_EQ(back.m_stepSize, 0.0f); // not stored
}

// An instrument reports NaN for the frequency of a channel without signal: floats without
// digits are written so that they read back as they were, with the texts the C library wrote
// for them before.
TEST(JVWaveformParamsTest, FloatsThatAreNoNumberReadBackAsTheyWere)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    JVWaveformParams w;
    // The negative NaN is written as nan like the other one, so the sign of a NaN is not kept. An
    // infinity does keep its sign, as the time base shows.
    w.m_baseFrequencies = {50.0f, nan, -nan};
    w.m_recordRate = inf;
    w.m_timeBase = -inf;
    w.m_fundamentalFrequency = nan;
    // The nested transient parameters go through their own SaveXml and LoadXml and need the same
    // treatment of such floats in lists and attributes.
    w.m_transientParams.m_limitA = {nan, -inf};
    w.m_transientParams.m_pretrigger = nan;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* head = doc.NewElement("head");
    doc.InsertEndChild(head);
    w.SaveXml(head);
    const tinyxml2::XMLElement* e = head->FirstChildElement("waveformparams");
    EXPECT_STREQ(e->Attribute("recordrate"), "inf");
    EXPECT_STREQ(e->Attribute("timebase"), "-inf");
    const tinyxml2::XMLElement* f = e->FirstChildElement("basefrequencies")->FirstChildElement();
    EXPECT_STREQ(f->NextSiblingElement()->GetText(), "nan");
    EXPECT_STREQ(f->NextSiblingElement()->NextSiblingElement()->GetText(), "nan");

    JVWaveformParams back;
    ASSERT_TRUE(back.LoadXml(head));
    ASSERT_EQ(back.m_baseFrequencies.size(), 3u);
    EXPECT_EQ(back.m_baseFrequencies[0], 50.0f);
    // A NaN is not equal to anything, itself included, so isnan is the only test that works; the
    // infinities can be compared as usual.
    EXPECT_TRUE(std::isnan(back.m_baseFrequencies[1]));
    EXPECT_TRUE(std::isnan(back.m_baseFrequencies[2]));
    EXPECT_EQ(back.m_recordRate, inf);
    EXPECT_EQ(back.m_timeBase, -inf);
    EXPECT_TRUE(std::isnan(back.m_fundamentalFrequency));
    ASSERT_EQ(back.m_transientParams.m_limitA.size(), 2u);
    EXPECT_TRUE(std::isnan(back.m_transientParams.m_limitA[0]));
    EXPECT_EQ(back.m_transientParams.m_limitA[1], -inf);
    EXPECT_TRUE(std::isnan(back.m_transientParams.m_pretrigger));

    // The texts read, with a sign, in any case and followed by more; a float beyond the range is
    // still refused, and so is a word that only begins like one of them.
    const struct
    {
        const char* text;
        bool ok;
        // For a refused text the value is not looked at. The 1e39 rows are refused because the
        // largest float is about 3.4e38, and they must not turn into an infinity, which only the
        // word itself may give.
        float value; // NaN: not a number expected
    } cases[] = {
        {"-nan", true, nan},   {"NaN", true, nan}, {" +inf", true, inf}, {"-Infinity", true, -inf},
        {"inf Hz", true, inf}, {"1e39", false, 0}, {"-1e39", false, 0},  {"na", false, 0},
        {"in", false, 0},      {"", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Neither 7 nor anything near it is expected, so a call that reports success without
        // storing a value is noticed.
        float v = 7.0f;
        EXPECT_EQ(ParseLeadingFloat(c.text, &v), c.ok);
        if (c.ok && std::isnan(c.value))
        {
            EXPECT_TRUE(std::isnan(v)) << v;
        }
        else if (c.ok)
        {
            EXPECT_EQ(v, c.value);
        }
    }
}

// A sampling-value recording whose header holds such floats is written and opens again.
TEST(JVWaveformParamsTest, ARecordingWithABaseFrequencyThatIsNoNumberOpens)
{
    // Declared before the recordings, so it is destroyed after them and the folder is removed only
    // when they are gone.
    yrk::test::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const wxString path = wxString::FromUTF8(dir.File("nan.jvs"));
    {
        auto* header = new JVWaveRecordHeader({JVSamplingRq('u', 1, 0, 0)});
        // The parameters are filled in before Create, so that the header of the new file already
        // holds the NaN.
        header->GetWaveformParams().m_baseFrequencies = {50.0f,
                                                         std::numeric_limits<float>::quiet_NaN()};
        header->GetWaveformParams().m_recordRate = 1000.0f;
        JVRec rec(JVREC_SAMPLING, header);
        ASSERT_TRUE(rec.Create(path));
        // One double is enough because the header has one column; AppendRow gets only a pointer
        // and no length, so the array behind it has to match the number of columns.
        const double value = 1.5;
        ASSERT_TRUE(rec.AppendRow(0, &value));
        // The writing object goes out of scope right after this, so the file is opened below by a
        // new one that knows only what is on the disk.
        ASSERT_TRUE(rec.Flush());
    }
    JVRec rec;
    ASSERT_TRUE(rec.LoadFile(path));
    // LoadFile makes the header by itself, and the cast yields null unless it chose the kind for
    // sampling values.
    const auto* header = dynamic_cast<const JVWaveRecordHeader*>(rec.GetHeader());
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->GetWaveformParams().m_baseFrequencies.size(), 2u);
    EXPECT_TRUE(std::isnan(header->GetWaveformParams().m_baseFrequencies[1]));
    EXPECT_EQ(rec.GetNumRows(), 1u);
}

TEST(JVWaveformParamsTest, LoadFailuresAndTolerances)
{
    const std::string lists = "<physicalchannels/><linkedchannels/><basefrequencies/>"
                              "<groupfilters/><spectrumrequests/>";
    // The three flags are left out on purpose, as is the "transientparams" element in the lists
    // above: the reader has to accept both as missing.
    const std::string attrs = " recordrate=\"1\" timebase=\"1\" memorystart=\"0\""
                              " triggertime=\"0\" memorystop=\"0\" syncchannel=\"1\""
                              " fundamentalfrequency=\"50\" maximumharmonic=\"40\""
                              " numberofinterharmonics=\"0\"";
    struct Case
    {
        std::string xml;
        bool ok;
    };
    // The checks after the load pick rows 0 and 5 by index, so new rows belong at the end. Unlike
    // "transientparams", a missing "waveformparams" element is a failure, as the row with the bare
    // element shows. Text behind a number is accepted, as in "4096 words", but text before it is
    // not.
    const std::vector<Case> cases = {
        {"<h><waveformparams memorysize=\"4096 words\"" + attrs + ">" + lists +
             "</waveformparams></h>",
         true},
        {"<h><waveformparams memorysize=\"x4096\"" + attrs + ">" + lists + "</waveformparams></h>",
         false},
        {"<h><waveformparams memorysize=\"1\"" + attrs +
             "><linkedchannels/><basefrequencies/><groupfilters/><spectrumrequests/>"
             "</waveformparams></h>",
         false}, // no "physicalchannels"
        {"<h/>", false},
        {"<h><waveformparams memorysize=\"1\"" + attrs +
             "><physicalchannels><channel>-1</channel></physicalchannels><linkedchannels/>"
             "<basefrequencies/><groupfilters/><spectrumrequests/></waveformparams></h>",
         false}, // a channel number is unsigned
        {"<h><waveformparams memorysize=\"1\"" + attrs +
             "><physicalchannels><note/><channel>4</channel></physicalchannels>"
             "<linkedchannels/><basefrequencies/><groupfilters/>"
             "<spectrumrequests><rq name=\"U\"/></spectrumrequests></waveformparams></h>",
         true}, // other children passed over; an incomplete "rq" is kept
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(cases[i].xml.c_str()), tinyxml2::XML_SUCCESS);
        JVWaveformParams w;
        // Set to true so that the false expected in row 0 comes from the load and is not just the
        // default.
        w.m_noFilter = true;
        EXPECT_EQ(w.LoadXml(doc.RootElement()), cases[i].ok);
        if (i == 0)
        {
            EXPECT_EQ(w.m_memorySize, 4096);
            EXPECT_FALSE(w.m_noFilter); // missing flag reads as false
        }
        if (i == 5)
        {
            // The "note" element before the channel is skipped and does not count as an empty or
            // unreadable item.
            EXPECT_EQ(w.m_physicalChannels, std::vector<uint32_t>{4});
            ASSERT_EQ(w.m_spectrumRequests.size(), 1u);
            // The "rq" has neither type nor channel, yet it stays in the list with the letter that
            // could be read, and the load still succeeds.
            EXPECT_EQ(w.m_spectrumRequests[0].GetLetter(), 'U');
        }
    }
}
