/*
 * These tests check the command classes in memory, with no instrument or database. The base class
 * turns a name, type letters, suffix and group count into query and set texts. Measuring values
 * add a list range and refuse writing, while settings carry a value and can be saved to and loaded
 * from XML attributes. The last test covers the owning arrays that hold both kinds, whose copies
 * must not share objects with their source.
 */
#include "controller/device/commands/vxmcommand.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>

using namespace yrk;

namespace
{

// One row holds the constructor arguments, the value to write and the two expected texts. An empty
// set text means that nothing may be sent.
struct CommandCase
{
    const char* type;
    int suffix;
    int groups;
    const char* value;
    const char* query;
    const char* set;
};

} // namespace

TEST(VXMCommandBase, BuildsQueryAndSetTexts)
{
    // The suffix is a count starting at 1, the group number is the highest index starting at 0.
    // Suffix 3 gives ABC1 to ABC3 and needs three items, while groups 1 gives the indices 0 and 1
    // and needs two. With neither above zero the value is written whole, semicolons and blanks
    // included. An empty item between semicolons is still an item, so "a;;c" fills three groups.
    const CommandCase cases[] = {
        // Groups win over suffixes, for reading and for writing.
        {"rw", 2, 1, "5;7", "ABC? 0;ABC? 1", "ABC 5 0;ABC 7 1"},
        {"rw", 3, 0, "1;2;3", "ABC1?;ABC2?;ABC3?", "ABC1 1;ABC2 2;ABC3 3"},
        {"rw", 0, 2, "a;;c", "ABC? 0;ABC? 1;ABC? 2", "ABC a 0;ABC  1;ABC c 2"},
        {"rw", 0, 0, "1;2", "ABC?", "ABC 1;2"},
        {"rw", -1, -4, " x ", "ABC?", "ABC  x "},
        // Item counts that do not fit give no text.
        {"rw", 3, 0, "1;2", "ABC1?;ABC2?;ABC3?", ""},
        {"rw", 3, 0, "1;2;3;", "ABC1?;ABC2?;ABC3?", ""},
        {"rw", 0, 1, "5", "ABC? 0;ABC? 1", ""},
        {"rw", 1, 0, "5;", "ABC1?", ""},
        // Without "w" nothing can be written; an upper-case W is not a "w".
        {"rc", 0, 0, "1", "ABC?", ""},
        {"r", 2, 0, "1;2", "ABC1?;ABC2?", ""},
        {"rW", 0, 0, "1", "ABC?", ""},
        {"cw", 0, 0, "1", "ABC?", "ABC 1"},
    };
    for (const CommandCase& c : cases)
    {
        SCOPED_TRACE(wxString::Format("type %s suffix %d groups %d value '%s'", c.type, c.suffix,
                                      c.groups, c.value)
                         .ToStdString());
        VXMCommandBase cmd("ABC", c.type, "0", c.suffix, c.groups);
        EXPECT_EQ(cmd.BuildQuery(), c.query);
        EXPECT_EQ(cmd.BuildSet(c.value), c.set);
    }
}

TEST(VXMCommandBase, ParsesModeTextAndTestsModeSets)
{
    // Only 0 and 3 survive, giving mask 9. The 9 is out of range, "x" and the empty piece are no
    // numbers, -1 is negative, and "4 " fails because of its trailing blank.
    VXMCommandBase cmd("ABC", "rw", "0;3;9;x;;-1;4 ", 0, 0);
    EXPECT_EQ(cmd.GetModes().GetMask(), (1u << 0) | (1u << 3));

    MeasuringModeList norm("0", ";");
    MeasuringModeList flick("2", ";");
    MeasuringModeList none;
    // The test is for a common mode, so an empty set matches nothing here. SplitByModes treats an
    // empty set differently and falls back on the context's modes.
    EXPECT_TRUE(cmd.IsInModes(norm));
    EXPECT_FALSE(cmd.IsInModes(flick));
    EXPECT_FALSE(cmd.IsInModes(none));
}

TEST(VXMMeasuringValue, ParsesListTexts)
{
    // Brackets are optional. An empty text or empty brackets give -1 for both bounds, meaning no
    // list. Otherwise the leading digits of each side count and a side without digits is 0, so
    // "(12a:4b)" gives 12 and 4, and "(7)" without a colon gives 7 and 0.
    const struct
    {
        const char* text;
        int first;
        int last;
    } cases[] = {
        {"(1:40)", 1, 40}, {"0:39", 0, 39}, {"(0:99)", 0, 99}, {"(7)", 7, 0},       {"()", -1, -1},
        {"", -1, -1},      {"(x:5)", 0, 5}, {"(3:y)", 3, 0},   {"(12a:4b)", 12, 4}, {":", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        VXMMeasuringValue v("UH", "", "", "3", 4, 0, c.text, "V", "", 2);
        EXPECT_EQ(v.GetListMin(), c.first);
        EXPECT_EQ(v.GetListMax(), c.last);
    }
}

TEST(VXMMeasuringValue, IsReadOnlyWhateverTheRowSays)
{
    VXMMeasuringValue v("UTRMS", ":MEAS:VOLT", "Utrms", "0;1", 4, 0, "", "V", "RMS voltage", 2);
    EXPECT_EQ(v.GetType(), "r");
    EXPECT_EQ(v.BuildSet("1;2;3;4"), "NOT IMPLEMENTED");
    EXPECT_EQ(v.BuildQuery(), "UTRMS1?;UTRMS2?;UTRMS3?;UTRMS4?");
    EXPECT_EQ(v.GetScpiName(), ":MEAS:VOLT");
    EXPECT_EQ(v.GetScriptName(), "Utrms");
    EXPECT_EQ(v.GetDescription(), "RMS voltage");

    // The call through a base reference shows that the override is reached virtually, so code that
    // holds only a VXMCommandBase cannot build a set text for a measuring value either.
    VXMCommandBase& base = v;
    EXPECT_EQ(base.BuildSet("x"), "NOT IMPLEMENTED");
}

TEST(VXMConfigValue, ReadOnlySettingsAreNeverWritten)
{
    VXMConfigValue writable("FILT", "0;1;2;3;4", 0, 1, false, 2, "3;4");
    EXPECT_EQ(writable.GetType(), "rw");
    EXPECT_EQ(writable.GetSetString(), "FILT 3 0;FILT 4 1");
    EXPECT_EQ(writable.GetQueryString(), "FILT? 0;FILT? 1");

    // The read-only flag selects the type "rc", and without a "w" the base class builds no set
    // text even though a value is present.
    VXMConfigValue readOnly("*IDN", "0", 0, 0, true, 0, "YRK,VXM240,1,1.0");
    EXPECT_EQ(readOnly.GetType(), "rc");
    EXPECT_EQ(readOnly.GetSetString(), "");
    EXPECT_EQ(readOnly.GetQueryString(), "*IDN?");
}

TEST(VXMConfigValue, XmlFormRoundTripsAndLoadsAsWritable)
{
    VXMConfigValue original("URNG", "0;2", 3, 0, true, 4, "300;30;3");
    // Bit 31 is set on purpose: 0x80000005 is 2147483653, above the signed 32-bit maximum of
    // 2147483647. The mask must be written and read as unsigned or it would not survive the round
    // trip.
    original.GetModes().SetMask(0x80000005u);

    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* el = doc.NewElement("value");
    doc.InsertEndChild(el);
    original.SaveXML(el);
    EXPECT_STREQ(el->Attribute("name"), "URNG");
    EXPECT_STREQ(el->Attribute("suffix"), "3");
    EXPECT_STREQ(el->Attribute("group"), "0");
    EXPECT_STREQ(el->Attribute("modes"), "2147483653");
    EXPECT_STREQ(el->Attribute("priority"), "4");
    EXPECT_STREQ(el->Attribute("value"), "300;30;3");

    VXMConfigValue loaded;
    ASSERT_TRUE(loaded.LoadXML(el));
    EXPECT_EQ(loaded.GetShortName(), "URNG");
    EXPECT_EQ(loaded.GetSuffix(), 3);
    EXPECT_EQ(loaded.GetModes().GetMask(), 0x80000005u);
    EXPECT_EQ(loaded.GetPriority(), 4);
    EXPECT_EQ(loaded.GetValue(), "300;30;3");
    // Loaded settings are always writable.
    EXPECT_FALSE(loaded.IsReadOnly());
    EXPECT_EQ(loaded.GetType(), "rw");
    EXPECT_EQ(loaded.GetSetString(), "URNG1 300;URNG2 30;URNG3 3");
}

TEST(VXMConfigValue, XmlLoadStopsAtFirstMissingAttribute)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* el = doc.NewElement("value");
    el->SetAttribute("name", "CYCL");
    el->SetAttribute("suffix", "2");
    // "group" is missing; "modes" and later ones must not be read.
    el->SetAttribute("modes", "31");
    el->SetAttribute("priority", "9");
    el->SetAttribute("value", "0.2");

    // The object starts with values that differ from the element's, so the checks show which
    // fields were overwritten.
    VXMConfigValue v("OLD", "1", 0, 0, false, 1, "x");
    // Attributes are stored as they are read and not rolled back. After a false result the object
    // is a mixture: name and suffix are new, while modes, priority and value are still the old
    // ones.
    EXPECT_FALSE(v.LoadXML(el));
    EXPECT_EQ(v.GetShortName(), "CYCL");
    EXPECT_EQ(v.GetSuffix(), 2);
    EXPECT_EQ(v.GetModes().GetMask(), 1u << 1);
    EXPECT_EQ(v.GetPriority(), 1);
    EXPECT_EQ(v.GetValue(), "x");
    EXPECT_FALSE(v.LoadXML(nullptr));
}

TEST(VXMConfigValue, XmlTextsAreLatin1)
{
    // The degree sign is the two bytes C2 B0 in UTF-8 but the single byte B0 in Latin-1, so the
    // attribute checked below shows which encoding was written.
    VXMConfigValue v("UNIT", "0", 0, 0, false, 0, wxString::FromUTF8("20\xC2\xB0"));
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* el = doc.NewElement("value");
    v.SaveXML(el);
    EXPECT_STREQ(el->Attribute("value"), "20\xB0");
    VXMConfigValue back;
    ASSERT_TRUE(back.LoadXML(el));
    EXPECT_EQ(back.GetValue(), v.GetValue());
}

TEST(VXMOwningArray, CopiesAreDeepAndSortByPriority)
{
    auto source = std::make_unique<VXMConfigValueArray>();
    source->Add(new VXMConfigValue("B", "0", 0, 0, false, 3, "b"));
    // The 2 is a number of copies and not a position. One "B" and two copies of "A" make three,
    // with "B" still first.
    source->Insert(VXMConfigValue("A", "0", 0, 0, false, 1, "a"), 2);
    ASSERT_EQ(source->GetCount(), 3u);

    VXMConfigValueArray copy(*source);
    VXMConfigValueArray assigned;
    // The target holds an element beforehand, so a count of 3 rather than 4 shows that assignment
    // replaces the old content.
    assigned.Add(VXMConfigValue("OLD", "0", 0, 0, false, 0, ""));
    assigned = *source;
    // The source is first changed and then destroyed. A copy sharing its objects would show
    // "changed" or point to freed memory.
    source->Item(0).SetValue("changed");
    source.reset();

    for (const VXMConfigValueArray* a : {&copy, &assigned})
    {
        ASSERT_EQ(a->GetCount(), 3u);
        EXPECT_EQ(a->Item(0).GetShortName(), "B");
        EXPECT_EQ(a->Item(0).GetValue(), "b");
    }

    // Ascending by priority: both "A" with 1 come before "B" with 3.
    copy.Sort(&VXMConfigValue::ComparePriority);
    EXPECT_EQ(copy[0].GetShortName(), "A");
    EXPECT_EQ(copy[2].GetShortName(), "B");
    // Just one of the two equal entries goes, so an "A" is first again afterwards.
    copy.RemoveAt(0);
    EXPECT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy[0].GetShortName(), "A");

    // Copies keep the derived type's fields.
    VXMMeasuringValueArray values;
    values.Add(VXMMeasuringValue("UH", "", "", "3", 4, 0, "(0:40)", "V", "", 2));
    VXMMeasuringValueArray valuesCopy = values;
    values.Clear();
    EXPECT_EQ(valuesCopy[0].GetListMax(), 40);
}
