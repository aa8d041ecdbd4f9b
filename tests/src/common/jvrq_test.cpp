// The request descriptor: texts, comparisons, the 62-byte record and the XML form.
#include "src/common/jvcommon.h"
#include "src/common/vxmdataformatter.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace yrk;

namespace
{

// Builds a request in mode 0, so its mask is 1. The data type stays at the default of JVRq, and -1
// for both list ends means no list.
JVRq MakeRq(const char* name, int channel, int first, int last, const char* unit = "",
            const char* request = "R")
{
    JVRq rq;
    rq.SetName(name);
    rq.SetRequestString(request);
    rq.GetModes().Add(0);
    rq.SetChannel(channel);
    rq.SetList(first, last);
    rq.SetUnit(unit);
    return rq;
}

std::vector<uint8_t> Bytes(const JVRqRaw& raw)
{
    return std::vector<uint8_t>(raw.bytes.begin(), raw.bytes.end());
}

// The attributes of the first element in an XML text, in the order written,
// read with a scanner of its own (not through tinyxml2).
std::vector<std::pair<std::string, std::string>> ScanAttributes(const std::string& xml)
{
    std::vector<std::pair<std::string, std::string>> out;
    size_t p = xml.find('<');
    p = xml.find(' ', p);
    const size_t end = xml.find('>', p);
    // Each round takes the name up to '=' and the value between the next two quotes, then goes on
    // behind the closing quote. The "/" before the '>' has no '=' in front of the end, which stops
    // the loop. The end is the first '>' in the text, so a value must not contain one.
    while (p < end)
    {
        while (p < end && xml[p] == ' ')
        {
            ++p;
        }
        const size_t eq = xml.find('=', p);
        if (eq == std::string::npos || eq > end)
        {
            break;
        }
        const size_t q1 = xml.find('"', eq);
        const size_t q2 = xml.find('"', q1 + 1);
        out.emplace_back(xml.substr(p, eq - p), xml.substr(q1 + 1, q2 - q1 - 1));
        p = q2 + 1;
    }
    return out;
}

} // namespace

TEST(JVRqTest, DefaultIsInvalidAndEqualToEverything)
{
    JVRq rq;
    EXPECT_FALSE(rq.IsValid());
    EXPECT_EQ(rq.GetValueCount(), 0);
    EXPECT_EQ(rq.GetDisplayName(), "");
    EXPECT_EQ(rq.GetDisplayName(0), "");
    EXPECT_EQ(rq.GetDataType(), 2);
    EXPECT_EQ(rq.GetChannel(), -1);
    // An invalid request on the left side equals whatever stands on the right, so the order of the
    // operands matters.
    EXPECT_TRUE(rq == MakeRq("U", 1, 0, 3));
    // Equality is not symmetric: a valid one is not equal to an invalid one
    // with other fields.
    EXPECT_FALSE(MakeRq("U", 1, 0, 3) == rq);
}

namespace
{

// Stands in for the controller's catalogue values and definitions.
struct Definition
{
    wxString shortName, unit, requestText;
    int dataType;
    MeasuringModeList modes;
    // JVRq::Init and InitByName accept this local type, so they are templates, and the getters
    // here need the names they call.
    const wxString& GetShortName() const { return shortName; }
    int GetDataType() const { return dataType; }
    const MeasuringModeList& GetModes() const { return modes; }
    const wxString& GetUnit() const { return unit; }
    const wxString& GetRequestText() const { return requestText; }
};

} // namespace

TEST(JVRqTest, InitFromValuesAndDefinitions)
{
    const Definition date{"DATE_MS", "", "*TST? 20", 9, MeasuringModeList(31)};
    JVRq rq;
    // The arguments after the definition are the channel and the first and last list number, which
    // gives "DATE_MS2 (1:4)". The data type also goes on into the formatter below.
    ASSERT_TRUE(rq.Init(date, 2, 1, 4));
    EXPECT_EQ(rq.GetName(), "DATE_MS");
    EXPECT_EQ(rq.GetRequestString(), "*TST? 20");
    EXPECT_EQ(rq.GetDataType(), 9);
    EXPECT_EQ(rq.GetModes().GetMask(), 31u);
    EXPECT_EQ(rq.GetDisplayName(), "DATE_MS2 (1:4)");
    const VXMDataFormatter f = rq.GetFormatter();
    EXPECT_EQ(f.GetDigits(), 6);
    EXPECT_EQ(f.GetSeparator(), '.');
    EXPECT_EQ(f.GetDataType(), 9);

    const std::vector<Definition> defs = {{"U", "V", "", 2, MeasuringModeList("0", ";")},
                                          {"I", "A", "", 3, MeasuringModeList("1", ";")},
                                          {"I", "mA", "", 4, MeasuringModeList()}};
    // The fields are filled beforehand to show which of them InitByName replaces: name, request
    // string, unit and type come from the definition, channel and list go back to -1. The
    // definition has no request text, so its name serves as the request string.
    JVRq byName = MakeRq("X", 5, 1, 2, "W", "XR");
    byName.GetModes().SetMask(4);
    ASSERT_TRUE(byName.InitByName(defs, "I"));
    EXPECT_EQ(byName.GetName(), "I");
    EXPECT_EQ(byName.GetRequestString(), "I");
    EXPECT_EQ(byName.GetUnit(), "A"); // the first of that name
    EXPECT_EQ(byName.GetDataType(), 3);
    EXPECT_EQ(byName.GetModes().GetMask(), 4u); // the modes stay
    EXPECT_EQ(byName.GetChannel(), -1);
    EXPECT_EQ(byName.GetMinList(), -1);

    // A name that is not in the list gives false and leaves the request as it was.
    JVRq unchanged = MakeRq("X", 5, 1, 2, "W", "XR");
    EXPECT_FALSE(unchanged.InitByName(defs, "P"));
    EXPECT_EQ(unchanged.GetDisplayName(), "X5 (1:2)");
    EXPECT_EQ(unchanged.GetUnit(), "W");
}

TEST(JVRqTest, DisplayNamesAndQueryStrings)
{
    struct Case
    {
        JVRq rq;
        int index;
        const char* whole;
        const char* one;
        const char* query;
    };
    // The channel is shown from 1 up, and the unit only in the name of a single value. The index
    // counts from the start of the list: 4 in 1:40 is (:5), while 40 and -1 lie outside and fall
    // back to the whole range. The query pads list numbers to two digits, and a request string
    // that already holds its question mark is used as it stands.
    const std::vector<Case> cases = {
        {MakeRq("N", 1, -1, -1), 0, "N1", "N1", "R1?"},
        {MakeRq("N", 0, -1, -1, "V"), 0, "N", "N/V", "R?"},
        {MakeRq("N", -1, -1, -1), 0, "N", "N", "R?"},
        {MakeRq("N", 2, 1, 40, "V"), 4, "N2 (1:40)", "N2 (:5)/V", "R2? (01:40)"},
        {MakeRq("N", 2, 1, 40, "V"), 40, "N2 (1:40)", "N2 (1:40)/V", "R2? (01:40)"},
        {MakeRq("N", 2, 1, 40, "V"), -1, "N2 (1:40)", "N2 (1:40)/V", "R2? (01:40)"},
        {MakeRq("N", 1, 0, 3), 3, "N1 (0:3)", "N1 (:3)", "R1? (00:03)"},
        {MakeRq("N", 3, -1, -1), 0, "N3", "N3", "R3?"},
        {MakeRq("N", 3, 100, 120), 0, "N3 (100:120)", "N3 (:100)", "R3? (100:120)"},
        {MakeRq("D", 3, 0, 3, "", "*TST? 20"), 0, "D3 (0:3)", "D3 (:0)", "*TST? 20"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].rq.GetDisplayName(), cases[i].whole);
        EXPECT_EQ(cases[i].rq.GetDisplayName(cases[i].index), cases[i].one);
        EXPECT_EQ(cases[i].rq.GetQueryString(), cases[i].query);
    }
    // Without a list a request stands for one value; with one, both ends count, so 1:40 has 40.
    EXPECT_EQ(MakeRq("N", 1, -1, -1).GetValueCount(), 1);
    EXPECT_EQ(MakeRq("N", 1, 1, 40).GetValueCount(), 40);
}

TEST(JVRqTest, Comparisons)
{
    const JVRq a = MakeRq("N", 2, 1, 10);
    JVRq same = MakeRq("N", 2, 1, 10, "V", "OTHER");
    same.SetDataType(7);
    same.GetModes().SetMask(4);
    EXPECT_TRUE(a == same); // request string, type, unit and modes do not count
    EXPECT_TRUE(a != MakeRq("N", 2, 1, 11));
    EXPECT_TRUE(a != MakeRq("n", 2, 1, 10)); // names are case-sensitive
    EXPECT_TRUE(a != MakeRq("N", 3, 1, 10));

    // The name decides first, then the channel, then the first list number. The last list number
    // does not help: 2:2 is not less than 2:9, though the two are unequal.
    EXPECT_TRUE(MakeRq("A", 9, 9, 9) < MakeRq("B", 1, 1, 1));
    EXPECT_TRUE(MakeRq("B", 1, 9, 9) < MakeRq("B", 2, 1, 1));
    EXPECT_TRUE(MakeRq("B", 1, 1, 9) < MakeRq("B", 1, 2, 2));
    EXPECT_FALSE(MakeRq("B", 1, 2, 2) < MakeRq("B", 1, 2, 9));

    // Both ends belong to the range, so 1:10 and 10:20 share the value 10.
    EXPECT_TRUE(a.Overlaps(MakeRq("N", 2, 10, 20)));
    EXPECT_TRUE(MakeRq("N", 2, 3, 4).Overlaps(a));  // lies within
    EXPECT_TRUE(a.Overlaps(MakeRq("N", 2, 0, 30))); // holds it
    EXPECT_FALSE(a.Overlaps(MakeRq("N", 2, 11, 20)));
    EXPECT_FALSE(a.Overlaps(MakeRq("N", 3, 1, 10)));
    // 11 follows 10 without a gap, so these ranges could be joined; with 12 the value 11 would be
    // missing.
    EXPECT_TRUE(a.OverlapsOrAdjoins(MakeRq("N", 2, 11, 20)));
    EXPECT_TRUE(MakeRq("N", 2, 11, 20).OverlapsOrAdjoins(a));
    EXPECT_FALSE(a.OverlapsOrAdjoins(MakeRq("N", 2, 12, 20)));
    // Only -1 lies between these two ranges. Adding 1 to INT32_MAX to look for a neighbour would
    // overflow, and a wrapped result would make them seem to adjoin.
    EXPECT_FALSE(MakeRq("N", 2, 0, INT32_MAX).OverlapsOrAdjoins(MakeRq("N", 2, INT32_MIN, -2)));

    const JVRq wide = MakeRq("N", 2, 1, 40);
    EXPECT_TRUE(wide.Contains(MakeRq("N", 2, 5, 6)));
    EXPECT_FALSE(wide.Contains(MakeRq("N", 3, 5, 6)));
    EXPECT_FALSE(wide.Contains(MakeRq("N", 2, 0, 6)));

    JVRq copy;
    copy = same;
    // Assigning a request to itself must keep its texts and modes.
    copy = copy;
    EXPECT_EQ(copy.GetModes().GetMask(), 4u);
    EXPECT_EQ(copy.GetRequestString(), "OTHER");
}

TEST(JVRqRawTest, GoldenBytesBothWays)
{
    JVRq rq = MakeRq("P", 3, 1, 40, "", "P");
    rq.SetUnit(wxString::FromUTF8("\xC2\xB0"
                                  "C")); // the degree sign is one byte
    rq.GetModes().SetMask(0xFFFFFFFFu);
    rq.SetDataType(-2);
    // Four different bytes make the byte order visible: the record has to hold 04 03 02 01.
    rq.SetChannel(0x01020304);
    rq.SetList(-1, 0x7FFFFFFE);
    JVRqRaw raw;
    raw.bytes.fill(0xEE); // whatever was there before must not survive in the fields
    rq.ToRaw(raw);

    // The fields lie without gaps: name at 0 and request string at 16 with 16 bytes each, mode
    // mask at 32, data type at 36, unit at 40 with 10 bytes, channel at 50, first and last list
    // number at 54 and 58. Integers have the low byte first. The zeros here also demand that ToRaw
    // clears the unused rest of each text field.
    std::vector<uint8_t> want(62, 0);
    want[0] = 'P';
    want[16] = 'P';
    for (int i = 32; i < 36; ++i)
    {
        want[i] = 0xFF;
    }
    const uint8_t type[] = {0xFE, 0xFF, 0xFF, 0xFF};
    std::memcpy(&want[36], type, 4);
    want[40] = 0xB0;
    want[41] = 'C';
    const uint8_t tail[] = {0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F};
    std::memcpy(&want[50], tail, 12);
    EXPECT_EQ(Bytes(raw), want);

    // Reading starts from the bytes built by hand, not from ToRaw's result, so a mistake made the
    // same way in both directions would still show.
    const JVRq back(JVRqRaw::FromBytes(want.data()));
    EXPECT_EQ(back.GetName(), "P");
    EXPECT_EQ(back.GetRequestString(), "P");
    EXPECT_EQ(back.GetModes().GetMask(), 0xFFFFFFFFu);
    EXPECT_EQ(back.GetDataType(), -2);
    EXPECT_EQ(back.GetUnit(), wxString::FromUTF8("\xC2\xB0"
                                                 "C"));
    EXPECT_EQ(back.GetChannel(), 0x01020304);
    EXPECT_EQ(back.GetMinList(), -1);
    EXPECT_EQ(back.GetMaxList(), 0x7FFFFFFE);
}

TEST(JVRqRawTest, RecordsAtUnalignedPositionsOfABlock)
{
    // Records follow each other without gaps; the second one starts at 62,
    // so none of its integers is aligned.
    std::vector<uint8_t> block(1 + 2 * JVRqRaw::Size, 0xAA);
    JVRqRaw raw;
    MakeRq("A", 1, 2, 3).ToRaw(raw);
    raw.CopyTo(&block[1]);
    MakeRq("B", 4, 5, 6, "W").ToRaw(raw);
    raw.CopyTo(&block[1 + JVRqRaw::Size]);
    // The byte in front of the first record must be left alone.
    EXPECT_EQ(block[0], 0xAA);
    const JVRq second(JVRqRaw::FromBytes(&block[1 + JVRqRaw::Size]));
    EXPECT_EQ(second.GetDisplayName(), "B4 (5:6)");
    // The channel of the second record is at 1 + 62 + 50 = 113, which is no multiple of 4, so the
    // number has to be put together from bytes and not read through an int pointer.
    EXPECT_EQ(GetI32LE(&block[1 + 62 + 50]), 4);
    EXPECT_EQ(GetI32LE(&block[1 + 62 + 58]), 6);
}

TEST(JVRqRawTest, OverlongTextsAreCutAndTerminatedInsideTheirField)
{
    // The texts have 17, 12 and 19 characters for fields of 16, 10 and 16 bytes. Since one byte is
    // kept for the terminator, 15, 9 and 15 characters remain.
    JVRq rq = MakeRq("ABCDEFGHIJKLMNOPQ", 1, -1, -1, "0123456789AB", "abcdefghijklmnopqrs");
    EXPECT_FALSE(rq.IsWithinRawLimits());
    JVRqRaw raw;
    raw.bytes.fill(0x55);
    rq.ToRaw(raw);
    // The length is given on both sides so that the terminating zero is compared too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw.bytes[0]), 16),
              std::string("ABCDEFGHIJKLMNO\0", 16));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw.bytes[16]), 16),
              std::string("abcdefghijklmno\0", 16));
    // The mode mask behind the request string is untouched by the text.
    EXPECT_EQ(GetU32LE(&raw.bytes[32]), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw.bytes[40]), 10),
              std::string("012345678\0", 10));
    EXPECT_EQ(GetI32LE(&raw.bytes[50]), 1);

    // 15 characters and the terminator just fill the field of the request string, so this is still
    // within the limits.
    EXPECT_TRUE(MakeRq("ABCDEFG", 1, -1, -1, "1234567", "abcdefghijklmno").IsWithinRawLimits());
}

TEST(JVRqRawTest, UnterminatedFieldsAreReadOnlyToTheirEnd)
{
    // What follows each text field is not zero: 'r' behind the name, 'A' behind the request
    // string, 'B' behind the unit. A reader that looked for a terminator beyond the field would
    // return a longer text.
    std::vector<uint8_t> b(62, 0);
    std::memset(&b[0], 'n', 16);  // name without terminator
    std::memset(&b[16], 'r', 16); // request string without terminator
    PutU32LE(&b[32], 0x41414141); // would read as "AAAA" if a reader ran on
    std::memset(&b[40], 'u', 10); // unit without terminator
    PutI32LE(&b[50], 0x42424242);
    const JVRq rq(JVRqRaw::FromBytes(b.data()));
    EXPECT_EQ(rq.GetName(), wxString('n', 16));
    EXPECT_EQ(rq.GetRequestString(), wxString('r', 16));
    EXPECT_EQ(rq.GetUnit(), wxString('u', 10));
    EXPECT_EQ(rq.GetModes().GetMask(), 0x41414141u);

    // Bytes behind a terminator carry no meaning.
    std::vector<uint8_t> c(62, 0);
    std::memcpy(&c[0], "U\0junk", 6);
    EXPECT_EQ(JVRq(JVRqRaw::FromBytes(c.data())).GetName(), "U");
}

TEST(JVRqXmlTest, WrittenAttributesReadByAnIndependentScanner)
{
    JVRq rq = MakeRq("P", 2, 1, 40, "", "PA");
    rq.SetUnit(wxString::FromUTF8("\xC2\xB0"
                                  "C"));
    // The mask is written as a signed number: with the top bit set, 0x80000009 becomes -2147483648
    // + 9 = -2147483639.
    rq.GetModes().SetMask(0x80000009u);
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("request");
    doc.InsertEndChild(e);
    rq.SaveXML(e);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const std::string text = printer.CStr();

    // The order counts as well as the values. The unit is the single Latin-1 byte of the degree
    // sign, not the two bytes of UTF-8.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"value", "P"},
        {"request_string", "PA"},
        {"modes", "-2147483639"},
        {"datatype", "2"},
        {"unit", "\xB0"
                 "C"},
        {"channel", "2"},
        {"minlist", "1"},
        {"maxlist", "40"},
    };
    EXPECT_EQ(ScanAttributes(text), want);

    JVRq back;
    // Loading has to turn the negative number back into the same mask and the one byte back into
    // the degree sign.
    ASSERT_TRUE(back.LoadXML(e));
    EXPECT_EQ(back.GetModes().GetMask(), 0x80000009u);
    EXPECT_EQ(back.GetUnit(), rq.GetUnit());
    EXPECT_EQ(back.GetDisplayName(), "P2 (1:40)");
}

TEST(JVRqXmlTest, LoadReadsNumbersAsLeadingDecimalsAndStopsAtAMissingAttribute)
{
    tinyxml2::XMLDocument doc;
    // Numbers are read as LeadingInteger reads them: "7abc" is 7, " 3" is 3 and "x" is 0. Odd
    // digits do not make LoadXML fail.
    ASSERT_EQ(doc.Parse("<r value=\"U\" request_string=\"UR\" modes=\"0x10\" datatype=\"7abc\""
                        " unit=\"V\" channel=\" 3\" minlist=\"-1\" maxlist=\"x\"/>"),
              tinyxml2::XML_SUCCESS);
    JVRq rq;
    ASSERT_TRUE(rq.LoadXML(doc.RootElement()));
    EXPECT_EQ(rq.GetModes().GetMask(), 0u); // "0x10" is 0, not sixteen
    EXPECT_EQ(rq.GetDataType(), 7);
    EXPECT_EQ(rq.GetChannel(), 3);
    EXPECT_EQ(rq.GetMinList(), -1);
    EXPECT_EQ(rq.GetMaxList(), 0);

    ASSERT_EQ(doc.Parse("<r value=\"I\" request_string=\"IR\" modes=\"-1\" datatype=\"5\""
                        " channel=\"4\" minlist=\"1\" maxlist=\"2\"/>"),
              tinyxml2::XML_SUCCESS);
    JVRq partial;
    // LoadXML fills the fields as it goes, in the order SaveXML writes them. At the missing unit
    // it gives false, but what was read before stays in the object, and the channel keeps its
    // default although the element has one. After a failure the request is therefore half filled.
    EXPECT_FALSE(partial.LoadXML(doc.RootElement())); // no "unit"
    EXPECT_EQ(partial.GetName(), "I");
    EXPECT_EQ(partial.GetRequestString(), "IR");
    EXPECT_EQ(partial.GetModes().GetMask(), 0xFFFFFFFFu);
    EXPECT_EQ(partial.GetDataType(), 5);
    EXPECT_EQ(partial.GetChannel(), -1); // not reached
}
