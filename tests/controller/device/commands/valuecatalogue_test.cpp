/*
 * These tests drive ValueCatalogue without an instrument. The fixture writes a small command
 * database for one model into a temporary folder, and the tests pass in the supported-command list
 * and an identity text by hand, then compare the resulting lists by name. A new instrument needs
 * the application directory and the supported commands set before Build, which fills the offered
 * list for one mode and the list for all modes. The tests on a bare catalogue cover script
 * variables and recorded requests, which need no database.
 */
#include "controller/device/commands/valuecatalogue.h"

#include "tests/controller/device/fixturedb.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace yrk;
using yrk::test::ExecSql;
using yrk::test::TempFolder;

namespace
{

// The rows differ in the columns the catalogue filters on. URMS is valid in modes 0 to 4, PHI in 0
// and 3, UHARM in 3 alone. GRP has a group count, HIDDEN is absent from Supported(), and FILT has
// no "m" in its type, so it is a setting and never a measuring value.
const char* const Rows = R"SQL(
INSERT INTO "VXM240" VALUES
 ('URMS', '', 'U', 'm', 4, 0, '', '0;1;2;3;4', 'V', 'float', 'voltage', 'Spannung', '', ''),
 ('PHI', '', 'Phi', 'm', 4, 0, '', '0;3', 'Deg', 'float', 'phase', 'Phase', '', ''),
 ('UHARM', '', 'Uh', 'm', 4, 0, '(0:99)', '3', 'V', 'float', 'harmonics', 'Harmonische', '', ''),
 ('GRP', '', '', 'mrw', 0, 1, '', '0', '', 'float', 'grouped', 'gruppiert', '', ''),
 ('HIDDEN', '', '', 'm', 0, 0, '', '0', '', 'float', 'not reported', 'nicht gemeldet', '', ''),
 ('FILT', '', '', 'rw', 0, 1, '', '0', '', 'long', 'filter', 'Filter', '', '');
)SQL";

auto Names = yrk::test::NameList;
auto Find = yrk::test::FindValue;

// HIDDEN is left out on purpose, so exactly one measurable row of the table ends up as missing.
wxArrayString Supported()
{
    wxArrayString lines;
    for (const char* l : {"URMS", "PHI", "UHARM", "GRP", "FILT"})
        lines.Add(l);
    return lines;
}

class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SQLite creates a database file but not its parent folder, so "dist" has to exist before
        // the SQL runs. The catalogue looks for dist/vxmcommands.db below the application
        // directory.
        std::filesystem::create_directories(m_dir.File("dist"));
        ExecSql(m_dir.File("dist/vxmcommands.db"), yrk::test::ModelTable("VXM240") + Rows);
        m_cat.SetApplicationDirectory(wxString::FromUTF8(m_dir.Path()));
    }

    // Members are destroyed in reverse order, so the catalogue goes before the folder that holds
    // its database.
    TempFolder m_dir{"catalogue"};
    ValueCatalogue m_cat;
    const DeviceData m_device{"YRK,VXM240,1234,1.230"};
};

TEST_F(CatalogueTest, StartsWithTheDateAndTimePseudoValues)
{
    // ASSERT rather than EXPECT, because the next two lines index the list.
    ASSERT_EQ(Names(m_cat.GetPseudoValues()), (std::vector<wxString>{"DATE_MS", "TIME_MS"}));
    const CatalogueValue& date = m_cat.GetPseudoValues()[0];
    const CatalogueValue& time = m_cat.GetPseudoValues()[1];
    EXPECT_EQ(date.GetRequestText(), "*TST? 20");
    EXPECT_EQ(time.GetRequestText(), "*TST? 21");
    EXPECT_EQ(date.GetDataType(), 6);
    EXPECT_EQ(time.GetDataType(), 7);
    for (const CatalogueValue& v : m_cat.GetPseudoValues())
    {
        // 31 is binary 11111, the modes 0 to 4, so the pseudo values are offered whichever of
        // these modes is current.
        EXPECT_EQ(v.GetModes().GetMask(), 31u);
        EXPECT_EQ(v.GetSuffix(), 0);
        // Both bounds at -1 mean that the value has no list, the same as an empty list text in the
        // database.
        EXPECT_EQ(v.GetListMin(), -1);
        EXPECT_EQ(v.GetListMax(), -1);
        EXPECT_EQ(v.GetUnit(), "");
    }
    EXPECT_EQ(date.GetDescription(), "current date");
    EXPECT_EQ(time.GetDescription(), "current time with milliseconds");
    EXPECT_FALSE(m_cat.HasSupportedCommands());
    // Before the first Build no mode is set, which reads as -1, since 0 is a real mode.
    EXPECT_EQ(m_cat.GetMode().GetValue(), -1);
}

TEST_F(CatalogueTest, OffersTheReportedValuesOfTheCurrentMode)
{
    m_cat.SetSupportedCommands(Supported());
    m_cat.Build(m_device, MeasuringMode(0));
    EXPECT_EQ(m_cat.GetDatabase().GetPath(), wxString::FromUTF8(m_dir.File("dist/vxmcommands.db")));
    EXPECT_EQ(m_cat.GetLastError(), "");

    // No group values; mode 3 only values are in the all list only.
    EXPECT_EQ(Names(m_cat.GetOfferedValues()),
              (std::vector<wxString>{"DATE_MS", "TIME_MS", "PHI", "URMS"}));
    EXPECT_EQ(Names(m_cat.GetAllValues()),
              (std::vector<wxString>{"DATE_MS", "TIME_MS", "PHI", "UHARM", "URMS"}));
    // Values the instrument does not report are left out and named.
    EXPECT_EQ(m_cat.GetMissingValues(), wxArrayString(1, wxString("HIDDEN")));

    // "Deg" in any letter case becomes the degree sign.
    EXPECT_EQ(Find(m_cat.GetOfferedValues(), "PHI")->GetUnit(), wxString(wxUniChar(0xB0)));
    // The request text is the bare command name. The channel comes from the suffix when a request
    // is built.
    EXPECT_EQ(Find(m_cat.GetOfferedValues(), "URMS")->GetRequestText(), "URMS");
    EXPECT_EQ(m_cat.GetDevice().GetModel(), "VXM240");
    EXPECT_EQ(m_cat.GetMode().GetValue(), 0);
}

TEST_F(CatalogueTest, SameInstrumentInAnotherModeReusesTheModelValues)
{
    m_cat.SetSupportedCommands(Supported());
    m_cat.Build(m_device, MeasuringMode(0));

    // Changing the file shows which list comes from where: the mode values
    // are split from the stored model values, the all list asks the file again.
    ExecSql(m_dir.File("dist/vxmcommands.db"), "DELETE FROM VXM240 WHERE shortname = 'UHARM';");
    // Same identity, other mode: UHARM is still offered although its row is gone, because the
    // offered list comes from the values stored by the first Build.
    m_cat.Build(m_device, MeasuringMode(3));
    EXPECT_EQ(Names(m_cat.GetOfferedValues()),
              (std::vector<wxString>{"DATE_MS", "TIME_MS", "PHI", "UHARM", "URMS"}));
    EXPECT_EQ(Names(m_cat.GetAllValues()),
              (std::vector<wxString>{"DATE_MS", "TIME_MS", "PHI", "URMS"}));
    EXPECT_EQ(m_cat.GetMode().GetValue(), 3);

    // A new firmware is a new instrument: the file is asked again.
    m_cat.Build(DeviceData("YRK,VXM240,1234,1.240"), MeasuringMode(3));
    EXPECT_EQ(Names(m_cat.GetOfferedValues()),
              (std::vector<wxString>{"DATE_MS", "TIME_MS", "PHI", "URMS"}));
}

TEST_F(CatalogueTest, WithoutSupportedCommandsANewInstrumentIsNotStored)
{
    m_cat.Build(m_device, MeasuringMode(0));
    EXPECT_EQ(Names(m_cat.GetOfferedValues()), (std::vector<wxString>{"DATE_MS", "TIME_MS"}));
    // The identity stays empty after a Build without supported commands. Were it stored, the next
    // Build would take the same device for a mere change of mode and never read its values.
    EXPECT_EQ(m_cat.GetDevice().GetModel(), "");

    m_cat.SetSupportedCommands(Supported());
    m_cat.Build(m_device, MeasuringMode(0));
    EXPECT_EQ(Names(m_cat.GetOfferedValues()).size(), 4u);

    // Clear keeps the pseudo values, the model values and the identity.
    m_cat.Clear();
    EXPECT_TRUE(m_cat.GetOfferedValues().empty());
    EXPECT_FALSE(m_cat.HasSupportedCommands());
    EXPECT_EQ(m_cat.GetPseudoValues().size(), 2u);
    // The four are URMS, PHI, UHARM and GRP. The group value stays among the model values and is
    // dropped only when the lists are made.
    EXPECT_EQ(m_cat.GetModelValues().GetCount(), 4u);
    // The supported commands are gone after Clear, yet this Build offers the values again, because
    // the identity still matches and the stored model values are split anew.
    m_cat.Build(m_device, MeasuringMode(0));
    EXPECT_EQ(Names(m_cat.GetOfferedValues()).size(), 4u);

    m_cat.Destroy();
    EXPECT_TRUE(m_cat.GetPseudoValues().empty());
    EXPECT_TRUE(m_cat.GetAllValues().empty());
}

TEST_F(CatalogueTest, MissingOrDamagedDatabaseOffersPseudoValuesAndVariablesOnly)
{
    CatalogueValueList removed, changed;
    // The variable is set before Build to show that a Build that finds no model values still
    // places it behind the pseudo values.
    m_cat.UpdateScriptVariables("x.A", removed, changed);
    m_cat.SetSupportedCommands(Supported());

    const std::string db = m_dir.File("dist/vxmcommands.db");
    std::filesystem::remove(db);
    m_cat.Build(m_device, MeasuringMode(0));
    EXPECT_EQ(Names(m_cat.GetOfferedValues()), (std::vector<wxString>{"DATE_MS", "TIME_MS", "x"}));

    // A table that lacks columns: the library's error is kept, nothing is offered.
    ExecSql(db, "CREATE TABLE VXM360 (shortname TEXT, type TEXT);"
                "INSERT INTO VXM360 VALUES ('URMS', 'm');");
    // Another model makes this a new instrument, so the file is read. Build does not let the
    // database exception out but keeps its text for GetLastError.
    m_cat.Build(DeviceData("YRK,VXM360,1,1.0"), MeasuringMode(0));
    EXPECT_EQ(Names(m_cat.GetOfferedValues()), (std::vector<wxString>{"DATE_MS", "TIME_MS", "x"}));
    EXPECT_FALSE(m_cat.GetLastError().empty());
}

TEST(ScriptVariables, ParseTheInstrumentsAnswer)
{
    ValueCatalogue cat;
    // The pieces are split at commas, and an empty piece is skipped but still counted. Here "a" is
    // piece 0 and "b" is piece 2, so its request is VAR? (2:2). Renumbering would make it read
    // another variable.
    const CatalogueValueList vars = cat.ParseScriptVariables("\"a.V\",,\"b\"");
    ASSERT_EQ(Names(vars), (std::vector<wxString>{"a", "b"}));
    EXPECT_EQ(vars[0].GetUnit(), "V");
    EXPECT_EQ(vars[0].GetListMin(), 0);
    EXPECT_EQ(vars[0].GetListMax(), 0);
    EXPECT_EQ(vars[0].GetRequestText(), "VAR? (0:0)");
    EXPECT_EQ(vars[1].GetUnit(), "");
    EXPECT_EQ(vars[1].GetListMin(), 2);
    EXPECT_EQ(vars[1].GetRequestText(), "VAR? (2:2)");
    for (const CatalogueValue& v : vars)
    {
        EXPECT_EQ(v.GetDataType(), 2);
        EXPECT_EQ(v.GetModes().GetMask(), 31u);
        EXPECT_EQ(v.GetSuffix(), 0);
        EXPECT_EQ(v.GetDescription(), "variable defined by user script");
    }

    // More pieces: the first is the name, the second the unit.
    const CatalogueValueList more = cat.ParseScriptVariables("n.1/min.x,Pmech.W");
    ASSERT_EQ(Names(more), (std::vector<wxString>{"n", "Pmech"}));
    EXPECT_EQ(more[0].GetUnit(), "1/min");

    EXPECT_TRUE(cat.ParseScriptVariables("").empty());
    EXPECT_TRUE(cat.ParseScriptVariables("\"\",,").empty());
}

TEST_F(CatalogueTest, AVxm12HoldsAtMostEightScriptVariables)
{
    const wxString ten = "v0,v1,v2,v3,v4,v5,v6,v7,v8,v9";
    // No instrument is known yet, so no limit applies and ten names give ten variables.
    EXPECT_EQ(m_cat.ParseScriptVariables(ten).size(), 10u);

    // A command list has to be set first, since a new instrument is not stored without one and the
    // limit depends on the stored model. The fixture has no VXM12 table, so the limit follows from
    // the identity and not from database rows.
    m_cat.SetSupportedCommands(wxArrayString(1, wxString("URMS")));
    m_cat.Build(DeviceData("YRK,VXM12,1,1.0"), MeasuringMode(0));
    const CatalogueValueList vars = m_cat.ParseScriptVariables(ten);
    ASSERT_EQ(vars.size(), 8u);
    EXPECT_EQ(vars.back().GetShortName(), "v7");
}

TEST(ScriptVariables, UpdatesReportRemovedAndChangedVariables)
{
    ValueCatalogue cat;
    CatalogueValueList removed, changed;
    cat.UpdateScriptVariables("a,b,c", removed, changed);
    // Emptied so that the checks below see the entries of the next call alone.
    removed.clear();
    EXPECT_TRUE(cat.UpdateScriptVariables("a,b,c", removed, changed));
    EXPECT_TRUE(removed.empty() && changed.empty());

    // False means that the set of variables differs from the one before, true that it is the same.
    EXPECT_FALSE(cat.UpdateScriptVariables("a,b", removed, changed));
    EXPECT_EQ(Names(removed), (std::vector<wxString>{"c"}));
    EXPECT_TRUE(changed.empty());

    removed.clear();
    // Both variables still exist but swap positions: "a" moves from 0 to 1 and "b" from 1 to 0.
    // Their request texts change with the position, so both count as changed and neither as
    // removed.
    EXPECT_FALSE(cat.UpdateScriptVariables("b,a", removed, changed));
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(Names(changed), (std::vector<wxString>{"a", "b"}));

    // The variables follow the pseudo values in the offered list.
    EXPECT_EQ(Names(cat.GetOfferedValues()),
              (std::vector<wxString>{"DATE_MS", "TIME_MS", "b", "a"}));
    EXPECT_EQ(Names(cat.GetAllValues()), Names(cat.GetOfferedValues()));
}

TEST(Catalogue, OffersExactlyTheValuesOfARecording)
{
    ValueCatalogue cat;
    JVRq harm;
    harm.SetName("UHARM");
    harm.SetRequestString("UHARM");
    harm.SetDataType(2);
    harm.SetUnit("V");
    harm.SetChannel(2);
    harm.SetList(0, 39);
    JVRq var;
    var.SetName("eta");
    var.SetRequestString("VAR? (3:3)");
    var.SetChannel(-1);
    var.SetList(3, 3);

    // The list is replaced by the requests in their given order, without pseudo values and without
    // Build. A request's channel becomes the suffix, here 2.
    cat.SetFromRequests({harm, var});
    ASSERT_EQ(Names(cat.GetOfferedValues()), (std::vector<wxString>{"UHARM", "eta"}));
    const CatalogueValue& v = cat.GetOfferedValues()[0];
    EXPECT_EQ(v.GetSuffix(), 2);
    EXPECT_EQ(v.GetListMin(), 0);
    EXPECT_EQ(v.GetListMax(), 39);
    EXPECT_EQ(v.GetUnit(), "V");
    // A recording has no modes of its own, so its values count for the modes 0 to 4.
    EXPECT_EQ(v.GetModes().GetMask(), 31u);
    EXPECT_EQ(cat.GetOfferedValues()[1].GetRequestText(), "VAR? (3:3)");
    EXPECT_EQ(Names(cat.GetAllValues()), Names(cat.GetOfferedValues()));
    // Equality is by short name only.
    CatalogueValue other = v;
    other.SetSuffix(7);
    EXPECT_TRUE(other == v);
    // The comparison respects letter case, unlike the matching of supported commands in the
    // database class.
    other.SetShortName("uharm");
    EXPECT_TRUE(other != v);
}

} // namespace
