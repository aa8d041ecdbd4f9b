// The shipped command database build/app/dist/vxmcommands.db.
#include "controller/device/commands/vxmcommanddatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace yrk;

namespace
{

// JUVANO_APP_DIR has to expand to a string literal, because the path is built by joining adjacent
// literals at compile time.
const char* const ShippedDb = JUVANO_APP_DIR "/dist/vxmcommands.db";
// These strings serve as table names in the SQL, as the argument of Bit and as the model field of
// the identity, so they must match the database's spelling exactly.
const char* const Models[] = {"VXM12", "VXM240", "VXM360"};

// One bit per model, so that a table entry can combine them: M240 | M360 is 6, and All is 1 + 2 +
// 4 = 7. A further model needs its own bit and a new value for All.
enum ModelBits
{
    M12 = 1,
    M240 = 2,
    M360 = 4,
    All = 7
};

// Every command the rest of the system sends or asks for by its short name,
// with the models that have it.
const struct
{
    const char* name;
    // A cleared bit is a claim too: the command must be absent from that model's table.
    int models;
} NamedCommands[] = {
    // Line protocol, identity, clock and output format.
    {"*IDN", All},
    {"*CLS", All},
    {"*RST", All},
    {"*OPC", All},
    {"*TST", All},
    {"ERRALL", All},
    {"LANG", All},
    {"FRMT", All},
    {"GTL", All},
    {"LEN", All},
    {"DATE", All},
    {"TIME", All},
    {"SHEAD", All},
    {"OPTN", All},
    {"IDNI", M360},
    // Continuous output, start and stop.
    {"ACTN", All},
    {"CONT", All},
    {"START", All},
    {"STOP", All},
    {"RESET", All},
    // Measuring set-up.
    {"MODE", All},
    {"WIRE", M240 | M360},
    {"FILT", All},
    {"CYCL", All},
    {"FREQ", All},
    {"IAM", All},
    {"UAM", All},
    {"OVRI", All},
    {"OVRU", All},
    {"DIST", All},
    // Sampling memory.
    {"GMEM", All},
    {"GFRQ", All},
    {"GMUL", M12 | M240},
    {"GBAS", M360},
    {"SSAM", M12 | M240},
    {"FRZ", All},
    {"COPY", All},
    {"SACT", All},
    {"SBTR", All},
    {"SATR", All},
    {"SCTT", All},
    {"SYNC", M360},
    {"WAVE", All},
    {"TCTL", M360},
    {"TSTA", M360},
    // Transient trigger.
    {"TACR", All},
    {"TOCR", All},
    {"TLIA", All},
    {"TLIB", All},
    {"TDUR", All},
    {"TSRC", All},
    {"TDT", M12 | M240},
    {"TDU", M12 | M240},
    {"TDX", M12 | M240},
    {"TPRE", M12 | M240},
    {"TREC", M12 | M240},
    {"TRCH", M240},
    {"TFUN", M360},
    // Script form.
    {"FORM", All},
    {"INIM", All},
    {"VAR", All},
};

// Any name other than the first two falls through to M360, so a new entry in Models needs its own
// case here.
int Bit(const std::string& model)
{
    return model == "VXM12" ? M12 : model == "VXM240" ? M240 : M360;
}

// Rows fills the twelve texts by position, so their order must stay that of the SELECT list. The
// remaining members keep their defaults until they are set one by one.
struct Row
{
    std::string shortname, scpiname, scriptname, type, list, modes, unit, datatype, abstract,
        abstractDe, scriptsyntax, minfirmware;
    // Keeps NULL apart from 0, a difference that is lost in suffix because both end up as 0 there.
    bool suffixNull = false;
    int suffix = 0, groups = 0;
};

// Each test gets its own read-only connection. A test therefore cannot change the shipped file,
// and a wrong path fails instead of creating an empty database.
class ShippedDatabase : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body, so the queries do not run on a connection that
    // failed to open. TearDown still runs and releases the handle, which SQLite usually hands out
    // even when opening fails.
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open_v2(ShippedDb, &m_db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK)
            << ShippedDb;
    }
    void TearDown() override { sqlite3_close(m_db); }

    // Returns all columns as text, with NULL turned into an empty string. A caller that must tell
    // the two apart has to ask for "IS NULL" as a column of its own, as Rows does for suffix.
    std::vector<std::vector<std::string>> Query(const std::string& sql)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        // After a failed prepare the statement is null: the failure is already recorded, the loop
        // is skipped, and finalizing a null statement does nothing.
        while (st && sqlite3_step(st) == SQLITE_ROW)
        {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
            {
                // SQL NULL comes back as a null pointer, from which no std::string may be built.
                // The text belongs to SQLite and is valid only until the next step, hence the
                // copy.
                const unsigned char* t = sqlite3_column_text(st, i);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        return rows;
    }

    // Reads a model's table into a map keyed by short name. When several rows share a short name,
    // the one read last replaces the others.
    std::map<std::string, Row> Rows(const std::string& model)
    {
        std::map<std::string, Row> rows;
        // The table name is pasted into the statement because SQL parameters can stand for values
        // but not for identifiers. The last column yields "1" or "0".
        for (const auto& r :
             Query("SELECT shortname, scpiname, scriptname, type, list, modes, unit, datatype, "
                   "abstract, abstract_de, scriptsyntax, minfirmware, suffix, \"groups\", "
                   "suffix IS NULL FROM \"" +
                   model + "\""))
        {
            Row row{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]};
            // std::stoi throws on empty text, so a NULL number is read as 0 here; column 14 still
            // tells whether suffix was NULL.
            row.suffix = std::stoi(r[12].empty() ? "0" : r[12]);
            row.groups = std::stoi(r[13].empty() ? "0" : r[13]);
            row.suffixNull = r[14] == "1";
            rows[row.shortname] = row;
        }
        return rows;
    }

    sqlite3* m_db = nullptr;
};

TEST_F(ShippedDatabase, PassesTheIntegrityCheckAndHoldsTheModelTables)
{
    // SQLite answers with the single row "ok" when it finds no damage; otherwise it returns rows
    // describing the problems, which then show up in the failure message.
    EXPECT_EQ(Query("PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
    std::set<std::string> tables;
    for (const auto& r : Query("SELECT name FROM sqlite_master WHERE type = 'table'"))
        tables.insert(r[0]);
    // The sets are compared as a whole, so a leftover table fails the test just as a missing one
    // does.
    EXPECT_EQ(tables, (std::set<std::string>{"VXM12", "VXM12_init", "VXM240", "VXM240_init",
                                             "VXM360", "VXM360_init"}));
}

TEST_F(ShippedDatabase, HoldsEveryNamedCommandForTheModelsThatHaveIt)
{
    for (const char* model : Models)
    {
        const auto rows = Rows(model);
        for (const auto& c : NamedCommands)
        {
            // Checks both directions. WIRE has the mask 6: for VXM12, 6 & 1 is 0 and the row must
            // be missing; for VXM240, 6 & 2 is 2 and it must exist.
            const bool expected = (c.models & Bit(model)) != 0;
            EXPECT_EQ(rows.count(c.name) == 1, expected) << model << " " << c.name;
        }
    }
}

TEST_F(ShippedDatabase, RowsFollowTheNamingRules)
{
    for (const char* model : Models)
    {
        // The map is a temporary, but the range-based for keeps it alive until the loop ends, so
        // the references to name and row stay valid.
        for (const auto& [name, row] : Rows(model))
        {
            SCOPED_TRACE(std::string(model) + " " + name);
            // Letters only (a leading "*" for the common commands), at most 7.
            ASSERT_FALSE(name.empty());
            EXPECT_LE(name.size(), 7u);
            // The cast matters for bytes above 127, which are negative where char is signed and
            // would be outside the range std::isupper accepts.
            for (size_t i = 0; i < name.size(); ++i)
                EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[i])) ||
                            (i == 0 && name[i] == '*'));
            EXPECT_LE(row.unit.size(), 7u);
            EXPECT_FALSE(row.abstract.empty());
            EXPECT_FALSE(row.abstractDe.empty());
            // A NULL would pass unnoticed as suffix 0 in the other tests, so it is refused here.
            EXPECT_FALSE(row.suffixNull);
            // The type is a set of letters in any combination. Empty text passes as well; the
            // script functions checked in the last test have such a type.
            EXPECT_EQ(row.type.find_first_not_of("mrwc"), std::string::npos) << row.type;
            EXPECT_FALSE(MeasuringModeList(wxString(row.modes), ";").IsEmpty());
            // Rows with an "m" in their type are measurable, and a data type that maps to code 0
            // is not accepted for them.
            if (row.type.find('m') != std::string::npos)
            {
                EXPECT_NE(VXMCommandDatabase::DataTypeCode(row.datatype), 0) << row.datatype;
                // Measurable values are asked for with "N?" or "N<channel>?".
                EXPECT_EQ(row.groups, 0);
                EXPECT_FALSE(row.scriptname.empty());
            }
            // A row that can be used in scripts needs both its syntax text and the firmware it
            // starts with, since the script help is looked up and sorted by them.
            if (!row.scriptname.empty())
            {
                EXPECT_FALSE(row.scriptsyntax.empty());
                EXPECT_FALSE(row.minfirmware.empty());
            }
            if (!row.list.empty())
            {
                // Both ends start at 0, so a list text that leaves them untouched fails the second
                // check. A range with equal ends fails it too.
                int first = 0, last = 0;
                VXMMeasuringValue::ParseListText(row.list, first, last);
                EXPECT_GE(first, 0);
                EXPECT_GT(last, first);
            }
        }
    }
}

TEST_F(ShippedDatabase, ChannelsAndGroupsFitEachModel)
{
    // Power channels, query groups and wiring groups per model.
    const struct
    {
        const char* model;
        int channels;
        // The groups column holds the highest group number counted from 0, not the number of
        // groups: VXM360 has 4 groups and its rows hold 3, VXM12 has 1 and its rows hold 0.
        int queryGroups;
        int digitalWords;
    } models[] = {{"VXM12", 1, 1, 0}, {"VXM240", 4, 2, 2}, {"VXM360", 8, 4, 2}};
    for (const auto& m : models)
    {
        SCOPED_TRACE(m.model);
        // Not const, because operator[] inserts a default Row for a missing name. Its suffix of 0
        // then fails against the channel count, which is at least 1.
        auto rows = Rows(m.model);
        for (const char* perChannel : {"UTRMS", "ITRMS", "P", "Q", "S", "PF", "PHI", "FREQ",
                                       "UHARM", "IHARM", "PHARM", "IAM", "UAM", "OVRI", "OVRU"})
        {
            EXPECT_EQ(rows[perChannel].suffix, m.channels) << perChannel;
            EXPECT_EQ(rows[perChannel].groups, 0) << perChannel;
        }
        for (const char* perGroup : {"FILT", "TACR", "TOCR", "TLIA", "TLIB", "TDUR"})
            EXPECT_EQ(rows[perGroup].groups, m.queryGroups - 1) << perGroup;
        EXPECT_EQ(rows["DIST"].suffix, m.digitalWords);
        EXPECT_EQ(rows["PHI"].unit, "deg");
    }
    EXPECT_EQ(Rows("VXM360")["TSRC"].suffix, 8);
    EXPECT_EQ(Rows("VXM240")["WIRE"].groups, 0);
    EXPECT_EQ(Rows("VXM360")["WIRE"].groups, 1);
    // The VXM12 holds eight script variables, the others twelve.
    EXPECT_EQ(Rows("VXM12")["VAR"].list, "(0:7)");
    EXPECT_EQ(Rows("VXM240")["VAR"].list, "(0:11)");
}

TEST_F(ShippedDatabase, EveryMeasuringModeHasItsValues)
{
    VXMCommandDatabase db(ShippedDb);
    for (const char* model : Models)
    {
        SCOPED_TRACE(model);
        // The identity has the four comma-separated fields of an *IDN answer. The context selects
        // the model, so it must be set before the measuring values are fetched.
        ASSERT_EQ(db.SetContext(DeviceData(wxString("YRK,") + model + ",1,1.00"), wxArrayString(),
                                "en", MeasuringModeList()),
                  0);
        const VXMMeasuringValueArray values = db.GetMeasuringValues();
        std::set<int> dataTypes;
        std::set<wxString> harmonicLists;
        for (int mode = 0; mode <= 4; ++mode)
        {
            // SplitByModes works on the array it is given, so each mode starts again from a copy
            // of the full list.
            VXMMeasuringValueArray inMode = values;
            VXMMeasuringValueArray excluded;
            MeasuringModeList set;
            set.Add(mode);
            db.SplitByModes(inMode, excluded, set);
            EXPECT_GE(inMode.GetCount(), 8u) << "mode " << mode;
        }
        for (const auto& v : values)
        {
            dataTypes.insert(v->GetDataType());
            // An upper list end of 99 picks out the harmonic lists. Their mask must be 1 << 3 = 8,
            // which means mode 3 and no other.
            if (v->GetListMax() == 99)
            {
                harmonicLists.insert(v->GetShortName());
                EXPECT_EQ(v->GetModes().GetMask(), 1u << 3) << v->GetShortName();
            }
            // FREQ shares the first letter but is exempt; the other names starting with F must
            // have the mask 1 << 2 = 4, mode 2 alone.
            if (v->GetShortName().StartsWith("F") && v->GetShortName() != "FREQ")
            {
                EXPECT_EQ(v->GetModes().GetMask(), 1u << 2) << v->GetShortName();
            }
        }
        for (int code : {1, 2, 3, 5, 8})
            EXPECT_TRUE(dataTypes.count(code)) << "data type " << code;
        EXPECT_TRUE(harmonicLists.count("UHARM") && harmonicLists.count("IHARM") &&
                    harmonicLists.count("PHARM"));
    }
}

TEST_F(ShippedDatabase, SettingsHaveAnUploadOrder)
{
    VXMCommandDatabase db(ShippedDb);
    for (const char* model : Models)
    {
        SCOPED_TRACE(model);
        const VXMConfigValueArray settings = db.GetConfigValues(model);
        // count(*) gives one row even for an empty table. If the query itself fails, at() throws
        // instead of reading past the end.
        const int groups = std::stoi(
            Query(std::string("SELECT count(*) FROM \"") + model + "_init\"").at(0).at(0));
        ASSERT_GT(groups, 0);
        // The pointers refer to objects held by settings, which therefore has to outlive this map.
        std::map<wxString, const VXMConfigValue*> by;
        // Starts below 0 so that a first priority of 0 passes. Equal neighbours are allowed; a
        // drop is not.
        int last = -1;
        for (const auto& s : settings)
        {
            by[s->GetShortName()] = s.get();
            EXPECT_GE(s->GetPriority(), last);
            last = s->GetPriority();
        }
        for (const char* ro : {"*IDN", "DATE", "TIME"})
        {
            // Must be fatal: operator[] would insert a null pointer for a missing name, and the
            // next line would dereference it.
            ASSERT_TRUE(by.count(ro)) << ro;
            EXPECT_TRUE(by[ro]->IsReadOnly()) << ro;
            EXPECT_EQ(by[ro]->GetPriority(), 0) << ro;
        }
        for (const char* rw : {"MODE", "FILT", "CYCL", "IAM", "UAM", "TSRC"})
        {
            ASSERT_TRUE(by.count(rw)) << rw;
            EXPECT_FALSE(by[rw]->IsReadOnly()) << rw;
        }
        // Mode and wiring go before the settings that depend on them.
        EXPECT_LT(by["MODE"]->GetPriority(), by["FILT"]->GetPriority());
        EXPECT_LT(by["IAM"]->GetPriority(), by["TSRC"]->GetPriority());

        // Every name of the upload groups is a setting of that model.
        for (const auto& r : Query(std::string("SELECT commandlist FROM \"") + model + "_init\""))
        {
            // The escape character 0 turns off escaping, so the text is cut at each comma. Nothing
            // is trimmed: a blank after a comma would make the name unknown.
            for (const wxString& name : wxSplit(r[0], ',', 0))
                EXPECT_TRUE(by.count(name)) << name;
        }
        // Action and state commands are never part of a configuration.
        for (const char* action : {"FRZ", "CONT", "ACTN", "FRMT", "START", "STOP", "FORM"})
            EXPECT_FALSE(by.count(action)) << action;
    }
}

TEST_F(ShippedDatabase, ScriptHelpPicksTheNewestFirmwareEntry)
{
    for (const char* model : Models)
    {
        // Sorting downwards puts the newest firmware first, so rows[0] is the entry that counts.
        // Older entries are not checked for "<CC>".
        const auto rows = Query(std::string("SELECT abstract, scriptsyntax FROM \"") + model +
                                "\" WHERE scriptname = 'P' ORDER BY minfirmware DESC");
        ASSERT_FALSE(rows.empty()) << model;
        EXPECT_NE(rows[0][1].find("<CC>"), std::string::npos);
    }
    // On the VXM240, exactly these two rows have an empty type. The ORDER BY makes the comparison
    // independent of the order in the file.
    const auto fns = Query("SELECT scriptname FROM VXM240 WHERE type = '' ORDER BY scriptname");
    EXPECT_EQ(fns, (std::vector<std::vector<std::string>>{{"speed"}, {"torque"}}));
}

} // namespace
