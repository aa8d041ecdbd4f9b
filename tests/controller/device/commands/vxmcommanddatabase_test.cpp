/*
 * These tests run VXMCommandDatabase on small SQLite files written into a temporary folder.
 * SetContext stores the identity, supported commands, language and modes and reports path, file
 * and table problems as a code. GetMeasuringValues then reads the table named by the identity's
 * model word. GetConfigValues takes the model as an argument and needs the path but no context,
 * plus a second table with the upload order. Results can then be filtered by supported command and
 * split by mode, while a query that fails throws.
 */
#include "controller/device/commands/vxmcommanddatabase.h"

#include "tests/controller/device/fixturedb.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <map>
#include <thread>

using namespace yrk;
using yrk::test::ExecSql;
using yrk::test::TempFolder;

namespace
{

wxArrayString Texts(std::initializer_list<const char*> texts)
{
    wxArrayString a;
    for (const char* t : texts)
        a.Add(t);
    return a;
}

// The second comma-separated field is the model word, which names the table to read.
const char* const Identity = "YRK,VXM240,1234,1.230";

// Rows chosen for the type letters, list texts, languages, null columns and modes.
const char* const FixtureRows = R"SQL(
INSERT INTO "VXM240" VALUES
 ('URMS', ':VOLT', 'Urms', 'rwm', 4, 0, '(0:39)', '0;1', 'V', 'float', 'voltage', 'Spannung', '', ''),
 ('uharm', '', '', 'm', 4, NULL, '0:39', '3', 'Deg', 'long', 'harmonic', 'Oberschwingung', '', ''),
 ('CNT', NULL, NULL, 'm', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('BIG', '', '', 'M', 0, 0, '', '0', '', 'float', 'upper-case m', 'M', '', ''),
 ('GRP', '', '', 'mr', 0, 1, '', '0', '', 'Float', 'grouped', 'gruppiert', '', ''),
 ('ACTN', '', '', 'm', 0, 0, '', '0;2', '', 'bitfield', 'actn', 'actn', '', ''),
 ('ACT', '', '', 'm', 0, 0, '', '4', '', 'msectime', 'act', 'act', '', ''),
 ('WR', '', '', 'wr', 0, 0, '', '0', '', '', '', '', '', ''),
 ('XRXWX', '', '', 'xrxwx', 2, 0, '', '0', '', '', '', '', '', ''),
 ('ONLYC', '', '', 'c', 0, 0, '', '0', '', '', '', '', '', ''),
 ('UPPERW', '', '', 'rW', 0, 0, '', '0', '', '', '', '', '', ''),
 ('ONLYR', '', '', 'r', 0, 0, '', '0', '', '', '', '', '', ''),
 ('RC', '', '', 'rc', 0, 3, '', '0', '', '', '', '', '', '');
)SQL";

class CommandDatabaseTest : public ::testing::Test
{
protected:
    // This sets just the path. A test that reads measuring values must also call SetContext, while
    // settings can be read without it.
    void SetUp() override
    {
        ExecSql(m_file, yrk::test::ModelTable("VXM240") + FixtureRows);
        m_db.SetPath(m_file);
    }

    // The defaults pass no supported commands and no modes. GetMeasuringValues applies neither, so
    // the tests get the complete set of measurable rows.
    int SetContext(const char* language = "en", const char* modes = "")
    {
        return m_db.SetContext(DeviceData(Identity), wxArrayString(), language,
                               MeasuringModeList(modes, ";"));
    }

    // The map holds pointers into the array, so the array must stay alive and unchanged while the
    // map is used. Looking up an unknown name with [] inserts a null pointer.
    static std::map<wxString, const VXMMeasuringValue*> ByName(const VXMMeasuringValueArray& a)
    {
        std::map<wxString, const VXMMeasuringValue*> m;
        for (const auto& v : a)
            m[v->GetShortName()] = v.get();
        return m;
    }

    // The order matters: m_file is initialised from m_dir.
    TempFolder m_dir{"cmddb"};
    std::string m_file = m_dir.File("cmd.db");
    VXMCommandDatabase m_db;
};

TEST_F(CommandDatabaseTest, MeasurableValuesAreRowsWithLowerCaseM)
{
    ASSERT_EQ(SetContext(), 0);
    const VXMMeasuringValueArray values = m_db.GetMeasuringValues();
    std::vector<wxString> names;
    for (const auto& v : values)
        names.push_back(v->GetShortName());
    // Sorted ignoring case; "M" is not a measurable value.
    EXPECT_EQ(names, (std::vector<wxString>{"ACT", "ACTN", "CNT", "GRP", "uharm", "URMS"}));

    auto by = ByName(values);
    const VXMMeasuringValue& urms = *by["URMS"];
    // The row says "rwm", but read as a measuring value the command is always "r". The same row
    // also appears as a writable setting in the settings tests.
    EXPECT_EQ(urms.GetType(), "r");
    EXPECT_EQ(urms.GetScpiName(), ":VOLT");
    EXPECT_EQ(urms.GetScriptName(), "Urms");
    EXPECT_EQ(urms.GetSuffix(), 4);
    EXPECT_EQ(urms.GetListMin(), 0);
    EXPECT_EQ(urms.GetListMax(), 39);
    // The mode text "0;1" sets bits 0 and 1, which is 3.
    EXPECT_EQ(urms.GetModes().GetMask(), 3u);
    EXPECT_EQ(urms.GetDescription(), "voltage");
    EXPECT_EQ(urms.GetDataType(), 2);

    // The list text without brackets reads the same; the unit stays as stored.
    EXPECT_EQ(by["uharm"]->GetListMin(), 0);
    EXPECT_EQ(by["uharm"]->GetListMax(), 39);
    EXPECT_EQ(by["uharm"]->GetUnit(), "Deg");
    EXPECT_EQ(by["uharm"]->GetDataType(), 1);

    // Null columns give empty texts and zero counts; no list gives -1.
    const VXMMeasuringValue& cnt = *by["CNT"];
    EXPECT_EQ(cnt.GetScpiName(), "");
    EXPECT_EQ(cnt.GetSuffix(), 0);
    EXPECT_EQ(cnt.GetGroups(), 0);
    EXPECT_EQ(cnt.GetListMin(), -1);
    EXPECT_EQ(cnt.GetListMax(), -1);
    EXPECT_TRUE(cnt.GetModes().IsEmpty());
    // A null type name gives code 0, the same as an unknown name.
    EXPECT_EQ(cnt.GetDataType(), 0);

    // Data type names compare case-sensitively.
    EXPECT_EQ(by["GRP"]->GetDataType(), 0);
    EXPECT_EQ(by["GRP"]->GetGroups(), 1);
}

TEST_F(CommandDatabaseTest, LanguageSelectsTheDescriptionColumn)
{
    const struct
    {
        const char* language;
        const char* description;
    } cases[] = {{"DE", "Spannung"},
                 {"de", "Spannung"},
                 {"en", "voltage"},
                 {"", "voltage"},
                 {"fr", "voltage"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        // The language is part of the context, so it takes effect through a new SetContext call.
        // German is recognised in either letter case, and other texts fall back on the English
        // column.
        ASSERT_EQ(SetContext(c.language), 0);
        // Kept in a variable because ByName returns pointers into the array, which a temporary
        // would leave dangling.
        const VXMMeasuringValueArray values = m_db.GetMeasuringValues();
        EXPECT_EQ(ByName(values)["URMS"]->GetDescription(), c.description);
    }
}

TEST_F(CommandDatabaseTest, SettingsFollowTheTypeLettersCaseSensitively)
{
    // The table of initialisation rows has to exist or no settings are returned. The empty name
    // between two commas in its list is skipped.
    ExecSql(m_file, yrk::test::InitTable("VXM240") +
                        "INSERT INTO VXM240_init VALUES (1, 'WR,XRXWX,,ONLYC');");
    const VXMConfigValueArray settings = m_db.GetConfigValues("VXM240");
    std::map<wxString, const VXMConfigValue*> by;
    for (const auto& s : settings)
        by[s->GetShortName()] = s.get();

    // rwm, wr and xrxwx are settings, c alone and rc are read-only ones; m, rW,
    // r and the upper-case M are not settings at all.
    EXPECT_EQ(by.size(), 5u);
    // "r" and "w" may stand anywhere in the type text and in either order, as "xrxwx" shows.
    for (const char* name : {"URMS", "WR", "XRXWX"})
    {
        ASSERT_TRUE(by.count(name)) << name;
        EXPECT_FALSE(by[name]->IsReadOnly()) << name;
        EXPECT_EQ(by[name]->GetType(), "rw") << name;
    }
    // A "c" without a "w" makes a setting read-only, so its set text is empty and an upload has
    // nothing to send for it.
    for (const char* name : {"ONLYC", "RC"})
    {
        ASSERT_TRUE(by.count(name)) << name;
        EXPECT_TRUE(by[name]->IsReadOnly()) << name;
        EXPECT_EQ(by[name]->GetSetString(), "") << name;
    }
    EXPECT_EQ(by["XRXWX"]->GetSuffix(), 2);
    EXPECT_EQ(by["RC"]->GetGroups(), 3);
    EXPECT_EQ(by["URMS"]->GetModes().GetMask(), 3u);
    // The database describes a setting but holds no value for it, so the value starts empty.
    EXPECT_EQ(by["URMS"]->GetValue(), "");
}

TEST_F(CommandDatabaseTest, InitialisationRowsGiveUploadPriorities)
{
    // A named in group 1 and later again in group 3 takes 3; names are matched
    // ignoring case; unknown names are ignored; unnamed settings sort last
    // with the row count as priority.
    ExecSql(m_file, yrk::test::InitTable("VXM240") +
                        "INSERT INTO VXM240_init VALUES (1, 'wr,NOSUCH'), (0, 'ONLYC,,'),"
                        " (3, 'URMS'), (2, 'rc'), (1, 'urms');");
    const VXMConfigValueArray settings = m_db.GetConfigValues("VXM240");
    ASSERT_EQ(settings.GetCount(), 5u);
    std::vector<std::pair<wxString, int>> order;
    for (const auto& s : settings)
        order.emplace_back(s->GetShortName(), s->GetPriority());
    // ONLYC comes from the row of group 0, although that row is stored second and its list ends in
    // empty names. The group number becomes the priority, not the position of the row.
    EXPECT_EQ(order[0], (std::pair<wxString, int>{"ONLYC", 0}));
    // URMS is named in groups 3 and 1; the last row read wins.
    const std::vector<std::pair<wxString, int>> middle(order.begin() + 1, order.begin() + 3);
    // WR and URMS share priority 1, and the order of equal priorities is not fixed, so both orders
    // are accepted.
    EXPECT_TRUE((middle == std::vector<std::pair<wxString, int>>{{"WR", 1}, {"URMS", 1}}) ||
                (middle == std::vector<std::pair<wxString, int>>{{"URMS", 1}, {"WR", 1}}));
    EXPECT_EQ(order[3], (std::pair<wxString, int>{"RC", 2}));
    // XRXWX is named in no row. Its 5 lies above the highest group number used, 3, which places it
    // behind the named settings.
    EXPECT_EQ(order[4], (std::pair<wxString, int>{"XRXWX", 5}));
}

TEST_F(CommandDatabaseTest, SettingsNeedTheInitialisationTable)
{
    // A missing table gives an empty result here and not an exception, both for a model without
    // initialisation rows and for one without any table.
    EXPECT_EQ(m_db.GetConfigValues("VXM240").GetCount(), 0u);
    EXPECT_EQ(m_db.GetConfigValues("VXM360").GetCount(), 0u);
}

TEST_F(CommandDatabaseTest, SupportFilterKeepsReportedValuesOnly)
{
    // The lines are cut to their leading command word before comparing. "urms" and "uHarm7" match
    // in spite of letter case and trailing digit, while "  GRP" and "12CNT" do not start with a
    // letter or star, give an empty word and so support nothing.
    wxArrayString lines;
    for (const char* l :
         {"*IDN? identity", "ACTN query list", "urms", "", "  GRP", "12CNT", "*", "uHarm7"})
        lines.Add(l);
    ASSERT_EQ(m_db.SetContext(DeviceData(Identity), lines, "en", MeasuringModeList()), 0);

    // An entry is present beforehand to show that the filter appends to the caller's list and does
    // not clear it.
    wxArrayString missing = Texts({"earlier"});
    const VXMMeasuringValueArray values = m_db.GetSupportedMeasuringValues(missing);
    std::vector<wxString> kept;
    for (const auto& v : values)
        kept.push_back(v->GetShortName());
    // Whole words are compared. "ACTN" in the list does not make ACT supported, though ACT is its
    // beginning.
    EXPECT_EQ(kept, (std::vector<wxString>{"ACTN", "uharm", "URMS"}));
    // Missing names are appended, in the order of the values.
    EXPECT_EQ(missing, (Texts({"earlier", "ACT", "CNT", "GRP"})));

    // The list is reduced to its command words in place.
    EXPECT_EQ(m_db.GetSupportedCommands(),
              (Texts({"*IDN", "ACTN", "urms", "", "", "", "", "uHarm"})));

    // The same rule for settings.
    VXMConfigValueArray settings;
    settings.Add(VXMConfigValue("actn", "0", 0, 0, false, 0, ""));
    settings.Add(VXMConfigValue("ACT", "0", 0, 0, false, 0, ""));
    settings.Add(VXMConfigValue("*idn", "0", 0, 0, true, 0, ""));
    wxArrayString missingSettings;
    // This filter runs on the list that was already reduced. Cutting a command word again gives
    // the same word, so the filter can be applied repeatedly.
    m_db.FilterSupported(settings, missingSettings);
    ASSERT_EQ(settings.GetCount(), 2u);
    EXPECT_EQ(settings[0].GetShortName(), "actn");
    EXPECT_EQ(settings[1].GetShortName(), "*idn");
    EXPECT_EQ(missingSettings, (Texts({"ACT"})));
}

TEST(CommandWord, IsTheLeadingStarAndLetters)
{
    // A star counts only directly before a letter, so "*" and "**IDN" give nothing. Letters are
    // the ASCII ones: the a-umlaut in the last case ends the word at once. That literal is split
    // in two because the "bc" after \xA4 would otherwise be read as more hex digits.
    const std::pair<const char*, const char*> cases[] = {{"*IDN?", "*IDN"},
                                                         {"ACTN ;x", "ACTN"},
                                                         {"utrms1?", "utrms"},
                                                         {"**IDN", ""},
                                                         {" ACTN", ""},
                                                         {"*", ""},
                                                         {"", ""},
                                                         {"\xC3\xA4"
                                                          "bc",
                                                          ""}};
    for (const auto& c : cases)
        EXPECT_EQ(VXMCommandDatabase::CommandWord(wxString::FromUTF8(c.first)), c.second)
            << c.first;
}

TEST_F(CommandDatabaseTest, SplitByModesUsesTheContextModesForAnEmptySet)
{
    ASSERT_EQ(SetContext("en", "0"), 0);
    // The context has mode 0, yet values of other modes are still returned here. Splitting by mode
    // is a separate step.
    VXMMeasuringValueArray values = m_db.GetMeasuringValues();
    VXMMeasuringValueArray excluded;
    // This entry must be gone after the split: the expected list of excluded values has just the
    // three names from the table, so the output array is replaced and not extended.
    excluded.Add(VXMMeasuringValue());
    m_db.SplitByModes(values, excluded, MeasuringModeList());

    std::vector<wxString> in, out;
    for (const auto& v : values)
        in.push_back(v->GetShortName());
    for (const auto& v : excluded)
        out.push_back(v->GetShortName());
    // Relative order is kept on both sides; CNT has no mode at all.
    EXPECT_EQ(in, (std::vector<wxString>{"ACTN", "GRP", "URMS"}));
    EXPECT_EQ(out, (std::vector<wxString>{"ACT", "CNT", "uharm"}));

    // An explicit set wins over the context's.
    values = m_db.GetMeasuringValues();
    // The values were read again just before, because the first split had removed entries from the
    // array. With modes 3 and 4, uharm matches through 3 and ACT through 4.
    m_db.SplitByModes(values, excluded, MeasuringModeList("3;4", ";"));
    in.clear();
    for (const auto& v : values)
        in.push_back(v->GetShortName());
    EXPECT_EQ(in, (std::vector<wxString>{"ACT", "uharm"}));
}

TEST_F(CommandDatabaseTest, ContextCheckCodes)
{
    const std::string garbage = m_dir.File("garbage.db");
    {
        // The inner block closes the stream, so the text is on disk before the database opens the
        // file.
        std::ofstream f(garbage);
        f << "this is not an SQLite database, only some text long enough to be read";
    }
    // The codes tell how far the check got: -1 when the path is empty or names no file, a folder
    // included, -2 when the file is no SQLite database, and -3 when it has no table for the model.
    // Letter case and a trailing blank both count in the table name.
    const struct
    {
        std::string path;
        const char* identity;
        int code;
    } cases[] = {
        {m_file, Identity, 0},
        {m_dir.File("missing.db"), Identity, -1},
        {m_dir.Path(), Identity, -1},
        {"", Identity, -1},
        {garbage, Identity, -2},
        {m_file, "YRK,VXM12,1,1.0", -3},
        // The table name compares exactly.
        {m_file, "YRK,vxm240,1,1.0", -3},
        {m_file, "YRK,VXM240 ,1,1.0", -3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " " + c.identity);
        m_db.SetPath(wxString::FromUTF8(c.path));
        EXPECT_EQ(
            m_db.SetContext(DeviceData(c.identity), wxArrayString(), "en", MeasuringModeList()),
            c.code);
        // After a failed check there are no values at all, not those of the last good context. The
        // good file gives the six rows whose type has a lower-case "m".
        EXPECT_EQ(m_db.GetMeasuringValues().GetCount(), c.code == 0 ? 6u : 0u);
    }
    // Nothing was created at the missing path.
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.db")));
}

TEST_F(CommandDatabaseTest, ModelWordNeverChangesTheStatement)
{
    // A table whose name would break out of the quoting if it were pasted in.
    const std::string evil = "VXM240\" WHERE 0; DROP TABLE \"VXM240";
    // A double quote inside a quoted SQL identifier is written twice, so this creates a table
    // named x"y.
    ExecSql(m_file, "CREATE TABLE \"x\"\"y\" (shortname TEXT, scpiname TEXT, scriptname TEXT, "
                    "type TEXT, suffix INTEGER, \"groups\" INTEGER, list TEXT, modes TEXT, unit "
                    "TEXT, datatype TEXT, abstract TEXT, abstract_de TEXT);"
                    "INSERT INTO \"x\"\"y\" (shortname, type, modes) VALUES ('Q', 'm', '0');");
    m_db.SetPath(m_file);
    EXPECT_EQ(m_db.SetContext(DeviceData(wxString("YRK,") + evil + ",1,1.0"), wxArrayString(), "en",
                              MeasuringModeList()),
              -3);
    EXPECT_EQ(m_db.GetMeasuringValues().GetCount(), 0u);
    // GetConfigValues gets the model directly and does not pass through SetContext, so it has to
    // cope with such a name by itself.
    EXPECT_EQ(m_db.GetConfigValues(evil).GetCount(), 0u);

    // A real table with a quote in its name is read through the quoted identifier.
    ASSERT_EQ(
        m_db.SetContext(DeviceData("YRK,x\"y,1,1.0"), wxArrayString(), "en", MeasuringModeList()),
        0);
    const VXMMeasuringValueArray odd = m_db.GetMeasuringValues();
    ASSERT_EQ(odd.GetCount(), 1u);
    EXPECT_EQ(odd[0].GetShortName(), "Q");

    // The original table still gives its six rows, which shows that the DROP inside the model word
    // was never run.
    ASSERT_EQ(SetContext(), 0);
    EXPECT_EQ(m_db.GetMeasuringValues().GetCount(), 6u);
}

TEST_F(CommandDatabaseTest, LibraryErrorsReachTheCallerAndAWorkerTurnsThemIntoAResult)
{
    // A model table without the description columns: the query itself fails.
    ExecSql(m_file, "CREATE TABLE VXM12 (shortname TEXT, type TEXT, modes TEXT);"
                    "INSERT INTO VXM12 VALUES ('A', 'mrw', '0');"
                    "CREATE TABLE VXM12_init (groupid INTEGER);");
    // The check passes because the table exists. It does not look at the columns, so the missing
    // ones show up when the values are read.
    ASSERT_EQ(
        m_db.SetContext(DeviceData("YRK,VXM12,1,1.0"), wxArrayString(), "en", MeasuringModeList()),
        0);
    // Unlike a missing table, a failing query is thrown and not turned into an empty array, so
    // callers can tell the two apart.
    EXPECT_THROW(m_db.GetMeasuringValues(), VXMDatabaseError);
    EXPECT_THROW(m_db.GetConfigValues("VXM12"), VXMDatabaseError);

    // A worker catches it where it starts and reports a failure; the instance
    // answers the next question normally.
    std::promise<int> result;
    // An exception that leaves a thread's function ends the whole program through std::terminate,
    // so it is caught inside the lambda. Both captured objects outlive the thread because of the
    // join below.
    std::thread worker(
        [this, &result]
        {
            try
            {
                // The count is worked out before set_value is entered. If the query throws, the
                // promise is still unset and the handler can store -1, whereas setting it twice
                // would throw.
                result.set_value(static_cast<int>(m_db.GetConfigValues("VXM12").GetCount()));
            }
            catch (const std::exception&)
            {
                result.set_value(-1);
            }
        });
    // Joining first also keeps the database object from being used by two threads at once, as the
    // test goes on to use it below.
    worker.join();
    EXPECT_EQ(result.get_future().get(), -1);

    // The earlier exceptions leave no lasting state: a new context on the same object reads
    // normally.
    ASSERT_EQ(SetContext(), 0);
    EXPECT_EQ(m_db.GetMeasuringValues().GetCount(), 6u);
}

TEST(CommandDatabase, DataTypeCodes)
{
    // Names must match exactly, so "Float" and "long " give 0 like an unknown name. The codes 6
    // and 7 are not in this list. The catalogue's date and time pseudo values carry them.
    const std::pair<const char*, int> cases[] = {{"long", 1},
                                                 {"float", 2},
                                                 {"time_t", 3},
                                                 {"msectime", 5},
                                                 {"bitfield", 8},
                                                 {"string", 9},
                                                 {"commaseparated", 10},
                                                 {"date", 11},
                                                 {"time", 12},
                                                 {"binarystringlist", 13},
                                                 {"Float", 0},
                                                 {"double", 0},
                                                 {"", 0},
                                                 {"long ", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VXMCommandDatabase::DataTypeCode(c.first), c.second) << c.first;
}

} // namespace
