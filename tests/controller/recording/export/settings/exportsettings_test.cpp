// The "exportsettings" element: the conversion family, what the exporter and the writers read
// from it and what they write into it.
#include "controller/recording/export/writers/jvcsvwriter.h"
#include "controller/recording/export/writers/jvspreadsheetmlwriter.h"
#include "tests/controller/recording/export/export_test_support.h"

#include <clocale>

using namespace yrk;
using namespace yrk::test;

// Values are checked first as raw attribute text, then the key "k" is rewritten for each case and
// read as a bool and as a uint32_t, so both readers judge the same text.
TEST(ExportSettingsTest, AttributeFamilyWritesCLocaleTextsAndReadsStrictly)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("exportsettings");
    SetXmlAttribute(e, "i", int32_t(-12));
    // The value is above 4294967295, so it comes back whole only if all 64 bits are written.
    SetXmlAttribute(e, "u", uint64_t(10240000000ull));
    SetXmlAttribute(e, "b1", true);
    SetXmlAttribute(e, "b0", false);
    SetXmlAttribute(e, "c", '\t');
    // A double is written with ten decimals, whatever its value needs: 2.5 becomes "2.5000000000".
    SetXmlAttribute(e, "d", 2.5);
    SetXmlAttribute(e, "t",
                    wxString::FromUTF8("D\xC3\xBC"
                                       "sseldorf/a b.csv"));
    EXPECT_STREQ(e->Attribute("i"), "-12");
    EXPECT_STREQ(e->Attribute("u"), "10240000000");
    EXPECT_STREQ(e->Attribute("b1"), "1");
    EXPECT_STREQ(e->Attribute("b0"), "0");
    EXPECT_STREQ(e->Attribute("c"), "\t");
    EXPECT_STREQ(e->Attribute("d"), "2.5000000000");
    EXPECT_STREQ(e->Attribute("t"), "D\xC3\xBCsseldorf/a b.csv");
    // Setting a key again replaces it.
    SetXmlAttribute(e, "i", int32_t(7));
    EXPECT_STREQ(e->Attribute("i"), "7");

    // The unsigned reader skips leading blanks and stops at the first character that is no digit,
    // so " 12abc" gives 12 and "0x10" gives 0. It refuses a minus sign, a text without digits, and
    // 4294967296, which is one more than 32 bits hold. The bool reader takes neither "true" nor a
    // number other than 0 and 1.
    const struct
    {
        const char* text;
        bool boolOk;
        bool boolValue;
        bool unsignedOk;
        uint32_t unsignedValue;
    } cases[] = {
        {"1", true, true, true, 1},       {"0", true, false, true, 0},
        {"true", false, false, false, 0}, {"2", false, false, true, 2},
        {"-1", false, false, false, 0},   {" 12abc", false, false, true, 12},
        {"", false, false, false, 0},     {"4294967296", false, false, false, 0},
        {"0x10", true, false, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        e->SetAttribute("k", c.text);
        bool b = false;
        // No case expects 99, so a read that reports success without storing a value would show
        // up.
        uint32_t u = 99;
        EXPECT_EQ(GetXmlAttribute(e, "k", &b), c.boolOk);
        // The value is compared just where the read succeeds; what the variable holds after a
        // refused read is left open here.
        if (c.boolOk)
        {
            EXPECT_EQ(b, c.boolValue);
        }
        EXPECT_EQ(GetXmlAttribute(e, "k", &u), c.unsignedOk);
        if (c.unsignedOk)
        {
            EXPECT_EQ(u, c.unsignedValue);
        }
    }
    // A one-character value is the first character, blanks and tabulators included.
    char ch = 0;
    e->SetAttribute("k", " ;");
    ASSERT_TRUE(GetXmlAttribute(e, "k", &ch));
    EXPECT_EQ(ch, ' ');
    e->SetAttribute("k", "");
    EXPECT_FALSE(GetXmlAttribute(e, "k", &ch));
    // Only an ASCII character: one of several bytes (a middle dot) would be cut to its first.
    e->SetAttribute("k", "\xC2\xB7");
    EXPECT_FALSE(GetXmlAttribute(e, "k", &ch));
    EXPECT_FALSE(GetXmlAttribute(e, "missing", &ch));
    uint64_t big = 0;
    // The key "u" still holds the text set at the top, so this closes the round trip through the
    // 64-bit reader.
    ASSERT_TRUE(GetXmlAttribute(e, "u", &big));
    EXPECT_EQ(big, 10240000000ull);
}

// The two failures differ for the caller: after an entry that is no number the list holds the
// numbers before it, after a missing list element it is empty.
TEST(ExportSettingsTest, ColumnListReadsInOrderAndStopsAtANonNumber)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("exportsettings");
    // The -1 and the repeated 3 must survive, in this order: the list is neither sorted nor freed
    // of duplicates.
    SetXmlList(e, "selectedcolumns", "col", {-1, 3, 0, 3});
    // The 42 must be gone after the read, which shows that the list is replaced and not appended
    // to.
    std::vector<int32_t> list = {42};
    ASSERT_TRUE(GetXmlList(e, "selectedcolumns", &list));
    EXPECT_EQ(list, (std::vector<int32_t>{-1, 3, 0, 3}));
    // The new child goes behind the four numbers, so the read fails at the fifth entry.
    e->FirstChildElement("selectedcolumns")->InsertNewChildElement("col")->SetText("x");
    EXPECT_FALSE(GetXmlList(e, "selectedcolumns", &list));
    EXPECT_EQ(list, (std::vector<int32_t>{-1, 3, 0, 3}));
    EXPECT_FALSE(GetXmlList(e, "other", &list));
    EXPECT_TRUE(list.empty());
}

TEST(ExportSettingsTest, MinimalElementLoadsEveryDefaultAndACsvWriter)
{
    // The column list is present but empty, which loads; a list element that is missing altogether
    // is refused, as the next test shows.
    Settings s(std::vector<int32_t>{});
    // The ending in capitals must still select the CSV writer, and the name itself must keep its
    // case.
    s.Set("filename", "/tmp/x/out.CSV");
    JVExportContOn exporter;
    ASSERT_TRUE(exporter.LoadSettings(s));
    EXPECT_TRUE(exporter.GetColumns().empty());
    EXPECT_EQ(exporter.GetStartIdx(), 0u);
    EXPECT_EQ(exporter.GetNthValue(), 1);
    EXPECT_TRUE(exporter.GetWriteHeader());
    EXPECT_TRUE(exporter.GetWriteColumnHeaders());
    EXPECT_EQ(exporter.GetDecimalSeparator(), '.');
    EXPECT_EQ(exporter.GetNumDigits(), 6);
    // The exporter hands out its writer as a base pointer, so the cast is what tells which kind
    // LoadSettings created; it gives null for another kind.
    auto* csv = dynamic_cast<JVCSVWriter*>(exporter.GetWriter());
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(csv->GetSeparator(), ';');
    EXPECT_EQ(csv->GetMaxNumRows(), JVTableWriterBase::NoRowLimit);
    EXPECT_EQ(csv->GetMaxFileSize(), JVTableWriterBase::NoSizeLimit);
    EXPECT_FALSE(csv->HasLimit());
    EXPECT_EQ(csv->GetFileName(), "/tmp/x/out.CSV");
}

// Each case starts from settings that load and changes a single key, so the result can be put down
// to that key. A missing required key, an unknown type or an unknown file ending refuses the load,
// while an odd value of an optional key does not.
TEST(ExportSettingsTest, WhatTheExporterRefusesAndWhatItReadsAsItsDefault)
{
    const struct
    {
        // For "/tmp/a.csv/out" the load must fail: the ending is taken from the file name, not
        // from a folder in the path.
        const char* key; // removed, or set to value
        const char* value;
        bool loads;
    } cases[] = {
        {"exporttype", nullptr, false},
        {"filename", nullptr, false},
        {"selectedcolumns", nullptr, false},
        {"exporttype", "3", false},
        {"filename", "/tmp/out.ods", false},
        {"filename", "/tmp/out", false},
        {"filename", "/tmp/a.csv/out", false},
        {"filename", "/tmp/out.xls", true},
        {"filename", "/tmp/out.Txt", true},
        {"exporttype", "2", true},
        {"writeheader", "true", true},
        {"nthvalue", "0", true},
        {"nthvalue", "-3", true},
        {"numdigits", "4000000000", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(none)"));
        Settings s;
        s.Set("filename", "/tmp/out.csv");
        // The columns are a child element and not an attribute, so they are removed through the
        // element itself.
        if (std::string(c.key) == "selectedcolumns")
        {
            s.Element()->DeleteChild(s.Element()->FirstChildElement("selectedcolumns"));
        }
        else if (!c.value)
        {
            s.Remove(c.key);
        }
        else
        {
            s.Set(c.key, c.value);
        }
        JVExportContOn exporter;
        EXPECT_EQ(exporter.LoadSettings(s), c.loads);
        if (c.loads)
        {
            // These hold for every case that loads: "true" is no readable bool, so the header
            // stays on by default, an nthvalue of 0 or -3 comes out as at least 1, and 4000000000
            // digits end up no higher than MaxDigits.
            EXPECT_TRUE(exporter.GetWriteHeader());
            EXPECT_GE(exporter.GetNthValue(), 1);
            EXPECT_LE(exporter.GetNumDigits(), JVExportBase::MaxDigits);
        }
    }
    Settings off;
    // The key is spelled "writecolumheaders" here and in the saved attributes below; a new
    // spelling on one side would make saved settings fall back to the default.
    off.Set("filename", "/tmp/out.xml").Set("writeheader", "0").Set("writecolumheaders", "0");
    JVExportContOn exporter;
    ASSERT_TRUE(exporter.LoadSettings(off));
    EXPECT_FALSE(exporter.GetWriteHeader());
    EXPECT_FALSE(exporter.GetWriteColumnHeaders());
    EXPECT_NE(dynamic_cast<JVSpreadsheetMLWriter*>(exporter.GetWriter()), nullptr);
}

// AttributeNames is compared as an ordered list, so a key that moves, is added or is dropped fails
// the test.
TEST(ExportSettingsTest, SaveWritesTheKeysInOrderAndALoadedWriterAddsItsOwn)
{
    JVExportContOn exporter;
    exporter.SetColumns({-1, 2});
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* fresh = doc.NewElement("exportsettings");
    // No settings have been loaded yet, so there is no writer: exporttype is "0" and no filename
    // or limit is written.
    exporter.SaveSettings(fresh);
    EXPECT_EQ(AttributeNames(fresh),
              (std::vector<std::string>{"startidx", "endidx", "nthvalue", "writeheader",
                                        "writecolumheaders", "decimalseparator", "numdigits",
                                        "exporttype"}));
    EXPECT_STREQ(fresh->Attribute("exporttype"), "0");
    EXPECT_STREQ(fresh->Attribute("writecolumheaders"), "1");
    EXPECT_EQ(ChildNames(fresh), std::vector<std::string>{"selectedcolumns"});

    // A CSV writer with both limits, the size above 4 GiB, saved and read back.
    Settings s;
    s.Set("filename", "/tmp/out.csv")
        .Set("csvseparator", "\t")
        .Set("maxnumrows", "10")
        .Set("maxfilesize", "10240000000");
    ASSERT_TRUE(exporter.LoadSettings(s));
    tinyxml2::XMLElement* saved = doc.NewElement("exportsettings");
    // With a writer loaded, the exporter's eight keys come first and the writer's four follow, the
    // CSV separator last.
    exporter.SaveSettings(saved);
    EXPECT_EQ(AttributeNames(saved),
              (std::vector<std::string>{"startidx", "endidx", "nthvalue", "writeheader",
                                        "writecolumheaders", "decimalseparator", "numdigits",
                                        "exporttype", "filename", "maxnumrows", "maxfilesize",
                                        "csvseparator"}));
    EXPECT_STREQ(saved->Attribute("exporttype"), "1");
    EXPECT_STREQ(saved->Attribute("csvseparator"), "\t");
    EXPECT_STREQ(saved->Attribute("maxfilesize"), "10240000000");
    // A fresh exporter is used so that the values can come from the saved element alone and not
    // from the earlier load.
    JVExportContOn again;
    ASSERT_TRUE(again.LoadSettings(saved));
    EXPECT_EQ(again.GetWriter()->GetMaxFileSize(), 10240000000ull);
    EXPECT_EQ(again.GetWriter()->GetMaxNumRows(), 10u);
    EXPECT_EQ(dynamic_cast<JVCSVWriter*>(again.GetWriter())->GetSeparator(), '\t');
}

// German number formatting uses a decimal comma and groups thousands with points, so 0.5 or
// 1048576000 would come out differently if the locale were followed.
TEST(ExportSettingsTest, NumbersIgnoreTheProcessLocale)
{
    const std::string own = std::string(JUVANO_BINARY_DIR) + "/locale";
    // LOCPATH makes glibc look for locales in the build's own folder, and it is needed just for
    // the setlocale call that follows.
    setenv("LOCPATH", own.c_str(), 1);
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    unsetenv("LOCPATH");
    ASSERT_NE(set, nullptr) << "the build's German locale is missing (scripts/setup makes it)";
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("exportsettings");
    SetXmlAttribute(e, "big", uint64_t(1048576000));
    SetXmlAttribute(e, "d", 0.5);
    // The attributes are finished texts by now, so going back to "C" does not change what is
    // checked, and later tests in the same process do not inherit the German locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ(e->Attribute("big"), "1048576000");
    EXPECT_STREQ(e->Attribute("d"), "0.5000000000");
}
