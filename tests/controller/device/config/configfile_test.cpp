// Configuration files (SQLite, table "config") and the configuration's XML form: what is
// written, what is read back, and files that are damaged, locked or in a folder that cannot
// be written.
#include "controller/device/config/vxmconfigfile.h"
#include "controller/device/settings/vxmconfiguration.h"
#include "sqlitelock.h"
#include "tests/controller/device/fixturedb.h"
#include "tests/support/runprogram.h"

#include <gmock/gmock.h>
#include <tinyxml2.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace yrk;
using test::ExecSql;
using test::LockHolder;
using test::ProgramRun;
using test::RunProgram;
using test::TempFolder;
using testing::ElementsAre;

namespace
{

using Rows = std::vector<std::vector<std::string>>;

// Reads the file through a separate connection, so the tests compare what was really stored and
// not what the configuration classes hold in memory.
Rows QueryRows(const std::string& file, const std::string& sql)
{
    Rows rows;
    sqlite3* db = nullptr;
    // SQLite may hand out a handle even when opening fails, so it is closed on this path too. The
    // caller gets no rows, and the test is marked as failed.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return rows;
    }
    // sqlite3_exec takes a plain function pointer, so the lambda cannot capture anything; the
    // result array travels through the void pointer instead.
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int n, char** values, char**)
        {
            std::vector<std::string> row;
            // NULL becomes the word "NULL", which keeps it apart from empty text in the
            // comparisons.
            for (int i = 0; i < n; ++i)
                row.push_back(values[i] ? values[i] : "NULL");
            static_cast<Rows*>(out)->push_back(row);
            // Any other value would make SQLite stop after this row.
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

// Shortens the building of test values. The suffix is the number of channels, counted from 1,
// while groups is the highest group number, counted from 0. A failed query is not a parameter;
// tests mark it afterwards with SetFailed.
VXMConfigValue Value(const char* name, const char* modes, int suffix, int groups, bool readOnly,
                     int priority, const char* value)
{
    return VXMConfigValue(name, modes, suffix, groups, readOnly, priority,
                          wxString::FromUTF8(value));
}

// A configuration as a download leaves it, in upload order.
VXMConfigValueArray Downloaded(const char* model = "VXM240")
{
    VXMConfigValueArray values;
    // The model appears only in this identity text, which is what LoadFile compares with the model
    // asked for. The temporary UTF-8 buffer lives until the statement ends, long enough for Value
    // to copy it.
    values.Add(Value("*IDN", "0;1;2;3;4", 0, 0, true, 0,
                     wxString::Format("YRK,%s,4711,1.180", model).utf8_str()));
    values.Add(Value("DATE", "0;1;2;3;4", 0, 0, true, 0, "2008,05,01"));
    values.Add(Value("TIME", "0;1;2;3;4", 0, 0, true, 0, "14,30,15"));
    // Modes 0 and 3 give the mask 1 + 8 = 9, which several tests look for after a round trip.
    values.Add(Value("MODE", "0;3", 0, 0, false, 1, "3"));
    values.Add(Value("URNG", "0;1;2;3;4", 4, 0, false, 2, "300;60;300;300"));
    // With groups 1 the value holds two parts, one for group 0 and one for group 1.
    values.Add(Value("TACR", "0;1;2;3;4", 0, 1, false, 4, "0;5"));
    return values;
}

// Keeps the array's order, so comparing the names also checks the sorting.
std::vector<std::string> Names(const VXMConfigValueArray& values)
{
    std::vector<std::string> names;
    for (const auto& v : values)
        names.push_back(v->GetShortName().ToStdString());
    return names;
}

// Runs a step in a child process without the privileges of root (as nobody when the test runs
// as root): a read-only folder then really is one. The child's exit code.
template <typename F> int Unprivileged(F step)
{
    // The step runs in a copy of the process, so changed user rights and limits end with the
    // child. A failed expectation in there would not reach the parent's test result, so a step has
    // to report through its return value.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // The group has to be given up first: once the user is no longer root, setgid is refused.
        // The code 100 tells a failed switch from the results of the steps. The child leaves with
        // _exit so that the parent's exit handlers and buffered output are not run twice.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(step());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only the low eight bits of a step's result survive, so steps return small numbers. A child
    // ended by a signal gives -1, which no step returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ConfigFile, WritesOneRowPerValueAndLoadsTheWritableOnesByPriority)
{
    TempFolder dir("cfgfile");
    const std::string file = dir.File("a.vxm");
    VXMConfigValueArray values = Downloaded();
    // Texts with quotes and separators of SQL are data, not statement text.
    values.Add(Value("TLIA", "0", 0, 1, false, 3, "1';DROP TABLE config;--;2"));
    values.Add(Value("TREC", "4", 0, 0, false, 3, "0.5"));
    values[values.GetCount() - 1].SetFailed(true); // its query failed: no row
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(file), values), 0);

    // SQLite stores the CREATE statement without its closing semicolon, so the last character of
    // the schema constant is cut off before comparing. A single row also shows that the file holds
    // no other table or index.
    EXPECT_THAT(
        QueryRows(file, "SELECT sql FROM sqlite_master"),
        ElementsAre(ElementsAre(std::string(kConfigTableSchema)
                                    .substr(0, std::string(kConfigTableSchema).size() - 1))));
    // The columns come in the order name, readonly, priority, modes, suffix, groups, value. TREC
    // is missing because it was marked as failed.
    EXPECT_THAT(
        QueryRows(file, "SELECT * FROM config"),
        ElementsAre(ElementsAre("*IDN", "1", "0", "0;1;2;3;4", "0", "0", "YRK,VXM240,4711,1.180"),
                    ElementsAre("DATE", "1", "0", "0;1;2;3;4", "0", "0", "2008,05,01"),
                    ElementsAre("TIME", "1", "0", "0;1;2;3;4", "0", "0", "14,30,15"),
                    ElementsAre("MODE", "0", "1", "0;3", "0", "0", "3"),
                    ElementsAre("URNG", "0", "2", "0;1;2;3;4", "4", "0", "300;60;300;300"),
                    ElementsAre("TACR", "0", "4", "0;1;2;3;4", "0", "1", "0;5"),
                    ElementsAre("TLIA", "0", "3", "0", "0", "1", "1';DROP TABLE config;--;2")));

    VXMConfiguration config;
    // Goes in as the model asked for and comes back as the one found in the file, hence a variable
    // and not a literal.
    wxString model = "VXM240";
    ASSERT_EQ(config.LoadFile(model, wxString::FromUTF8(file)), 0);
    EXPECT_EQ(model, "VXM240");
    // The read-only rows are never loaded; the rest comes sorted by priority.
    EXPECT_THAT(Names(config.GetValues()), ElementsAre("MODE", "URNG", "TLIA", "TACR"));
    EXPECT_EQ(config.GetValues()[2].GetValue(), "1';DROP TABLE config;--;2");
    EXPECT_EQ(config.GetValues()[0].GetModes().GetMask(), 9u);
    EXPECT_FALSE(config.GetValues()[0].IsReadOnly());
    // Four channels give one command each, numbered from 1: the second part of "300;60;300;300"
    // becomes "URNG2 60".
    EXPECT_EQ(config.GetValues()[1].GetSetString(), "URNG1 300;URNG2 60;URNG3 300;URNG4 300");
    // Groups are written after the value and count from 0, so "0;5" becomes value 0 for group 0
    // and value 5 for group 1.
    EXPECT_EQ(config.GetValues()[3].GetSetString(), "TACR 0 0;TACR 5 1");
    // Identity, date and time come from the read-only rows. These rows are left out of the values
    // but still fill the configuration's own fields.
    EXPECT_EQ(config.GetIdentity(), "YRK,VXM240,4711,1.180");
    EXPECT_EQ(config.GetTakenAt().Format("%Y-%m-%d %H:%M:%S"), "2008-05-01 14:30:15");

    // A second save replaces the table as a whole; other tables of the file stay.
    ExecSql(file, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('kept');");
    // Holds no *IDN row, so the check below also shows that nothing of the first save is left, not
    // even its identity.
    VXMConfigValueArray second;
    second.Add(Value("AVER", "0", 0, 0, false, 3, "8"));
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(file), second), 0);
    EXPECT_THAT(QueryRows(file, "SELECT name, value FROM config"),
                ElementsAre(ElementsAre("AVER", "8")));
    EXPECT_THAT(QueryRows(file, "SELECT text FROM notes"), ElementsAre(ElementsAre("kept")));
}

TEST(ConfigFile, TheIdentityRowDecidesTheModel)
{
    TempFolder dir("cfgmodel");
    const std::string file = dir.File("m.vxm");
    VXMConfigValueArray values = Downloaded("VXM240");
    // The priorities fall from 20 to 1, so the file order is the reverse of the order expected
    // after loading. The name repeats on purpose: rows with the same name are all kept.
    for (int i = 0; i < 20; ++i)
        values.Add(Value("AVER", "0", 0, 0, false, 20 - i, "1"));
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(file), values), 0);
    VXMConfiguration config;
    wxString model = "VXM240";
    ASSERT_EQ(config.LoadFile(model, wxString::FromUTF8(file)), 0);
    // Twenty AVER rows and the three writable rows of Downloaded; *IDN, DATE and TIME do not
    // count.
    EXPECT_EQ(config.GetValues().GetCount(), 23u);
    for (size_t i = 1; i < config.GetValues().GetCount(); ++i)
        EXPECT_LE(config.GetValues()[i - 1].GetPriority(), config.GetValues()[i].GetPriority());

    model = "VXM360";
    // -8 stands for a file of another model. The values stay empty, so nothing of a foreign
    // configuration can be uploaded by mistake.
    EXPECT_EQ(config.LoadFile(model, wxString::FromUTF8(file)), -8);
    EXPECT_EQ(model, "VXM240") << "the file's model word is handed back";
    EXPECT_TRUE(config.GetValues().IsEmpty());

    // An identity of another form names no model: it fits none. No identity row fits all.
    ExecSql(file, "UPDATE config SET value = 'YRK,VXM240,1,1.0,extra' WHERE name = '*IDN'");
    model = "VXM240";
    // The extra field makes five instead of four. The result is -8 although the second field still
    // reads VXM240, and the model comes back empty.
    EXPECT_EQ(config.LoadFile(model, wxString::FromUTF8(file)), -8);
    EXPECT_EQ(model, "");
    ExecSql(file, "DELETE FROM config WHERE name = '*IDN'");
    model = "VXM12";
    EXPECT_EQ(config.LoadFile(model, wxString::FromUTF8(file)), 0);
}

TEST(ConfigFile, DamagedFilesAreRefusedAndNothingIsMadeOfAMissingOne)
{
    TempFolder dir("cfgbad");
    const std::string good = dir.File("good.vxm");
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(good), Downloaded()), 0);

    std::string bytes(4096, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& b : bytes)
        b = char(random());
    // The stream is a temporary: it is closed at the end of the statement, and the bytes are in
    // the file before it is loaded.
    std::ofstream(dir.File("random.vxm"), std::ios::binary) << bytes;

    std::ifstream in(good, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first half keeps the SQLite header but loses later pages, so the damage shows only when
    // the content is read.
    std::ofstream(dir.File("truncated.vxm"), std::ios::binary) << whole.substr(0, whole.size() / 2);

    ExecSql(dir.File("nopriority.vxm"),
            "CREATE TABLE config (name VARCHAR(8) NOT NULL, readonly INTEGER, modes VARCHAR(20), "
            "suffix INTEGER, groups INTEGER, value VARCHAR(255));"
            "INSERT INTO config VALUES ('MODE', 0, '0', 0, 0, '3');");
    // A sound database without the config table gets its own code, -7, while damaged or unreadable
    // files give -6.
    ExecSql(dir.File("notable.vxm"), "CREATE TABLE other (x INTEGER);");

    const struct
    {
        const char* name;
        int result;
    } cases[] = {{"random.vxm", -6},  {"truncated.vxm", -6}, {"nopriority.vxm", -6},
                 {"missing.vxm", -6}, {"notable.vxm", -7},   {"", -6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VXMConfiguration config;
        // A value put in beforehand shows that a refused load empties the configuration instead of
        // leaving the old content.
        config.GetValues().Add(Value("AVER", "0", 0, 0, false, 1, "1"));
        wxString model = "VXM240";
        const std::string path = *c.name ? dir.File(c.name) : std::string();
        EXPECT_EQ(config.LoadFile(model, wxString::FromUTF8(path)), c.result);
        EXPECT_TRUE(config.GetValues().IsEmpty());
        // No identity was read, so the caller's model stays as it was, unlike after -8.
        EXPECT_EQ(model, "VXM240");
    }
    // SQLite creates a missing file by default when it opens one, so a load could leave an empty
    // database behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.vxm")));
}

// The rows are read by the columns' names: the program's seven columns in any order, with
// stored columns of another program's version beside them. A column that is computed on each
// read (generated) or hidden makes the file damaged wherever it stands.
TEST(ConfigFile, TheTableIsReadByItsColumnsNames)
{
    TempFolder dir("cfgcolumns");
    // The values follow the order of the seven names below, so MODE has priority 2 and AVER
    // priority 1. Loading must turn them round.
    const std::string rows = "('MODE', 0, 2, '0;3', 0, 0, '3'), ('AVER', 0, 1, '0', 0, 0, '8')";
    const std::string seven = "(name, readonly, priority, modes, suffix, groups, value)";
    const struct
    {
        const char* what;
        // Only the CREATE statement; the rows are added in the loop, the same for each case.
        std::string sql;
        int result;
        // The seven columns the rows go into, when not the program's.
        const char* columns = nullptr;
    } cases[] = {
        {"the columns in another order",
         "CREATE TABLE config (value TEXT, groups INTEGER, modes TEXT, suffix INTEGER, name TEXT, "
         "priority INTEGER, readonly INTEGER);",
         0},
        {"names in other letters",
         "CREATE TABLE config (NAME TEXT, ReadOnly INTEGER, Priority INTEGER, MODES TEXT, suffix "
         "INTEGER, Groups INTEGER, VALUE TEXT);",
         0},
        {"two stored columns more",
         "CREATE TABLE config (id INTEGER PRIMARY KEY, name TEXT, readonly INTEGER, priority "
         "INTEGER, modes TEXT, suffix INTEGER, groups INTEGER, value TEXT, note TEXT);",
         0},
        {"a generated column besides the seven",
         "CREATE TABLE config (name TEXT, readonly INTEGER, priority INTEGER, modes TEXT, suffix "
         "INTEGER, groups INTEGER, value TEXT, big AS (printf('%.*c', 4000000, '0')));",
         -6},
        {"a generated value",
         "CREATE TABLE config (name TEXT, readonly INTEGER, priority INTEGER, modes TEXT, suffix "
         "INTEGER, groups INTEGER, v0 TEXT, value AS (v0 || 'x') STORED);",
         -6, "(name, readonly, priority, modes, suffix, groups, v0)"},
        {"a column missing",
         "CREATE TABLE config (name TEXT, readonly INTEGER, priority INTEGER, modes TEXT, suffix "
         "INTEGER, value TEXT, note TEXT);",
         -6, "(name, readonly, priority, modes, suffix, note, value)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File(std::string(c.what) + ".vxm");
        // The INSERT names its columns, so the values reach the right ones whatever the table's
        // order. SQLite refuses values for generated columns, which is why that case fills v0; the
        // case without groups puts its number into note.
        ExecSql(file, c.sql + "INSERT INTO config " + (c.columns ? c.columns : seven) + " VALUES " +
                          rows + ";");
        VXMConfiguration config;
        wxString model = "VXM240";
        EXPECT_EQ(config.LoadFile(model, wxString::FromUTF8(file)), c.result);
        if (c.result != 0)
        {
            EXPECT_TRUE(config.GetValues().IsEmpty());
            continue;
        }
        // Fatal, because the lines below index two values.
        ASSERT_THAT(Names(config.GetValues()), ElementsAre("AVER", "MODE"));
        EXPECT_EQ(config.GetValues()[0].GetValue(), "8");
        EXPECT_EQ(config.GetValues()[1].GetValue(), "3");
        EXPECT_EQ(config.GetValues()[1].GetModes().GetMask(), 9u);
        EXPECT_EQ(config.GetValues()[1].GetPriority(), 2);
    }
}

TEST(ConfigFile, AFailedSaveLeavesTheOldConfiguration)
{
    TempFolder dir("cfglock");
    // The child that runs as another user has to pass through this folder to reach the files
    // inside.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string file = dir.File("old.vxm");
    const wxString path = wxString::FromUTF8(file);
    ASSERT_EQ(SaveConfigFile(path, Downloaded()), 0);
    VXMConfigValueArray newer;
    newer.Add(Value("AVER", "0", 0, 0, false, 3, "8"));

    // Loads the first file afresh and expects the three writable settings of Downloaded; AVER
    // would show that the newer values got in.
    auto oldLoads = [&]
    {
        VXMConfiguration config;
        wxString model = "VXM240";
        EXPECT_EQ(config.LoadFile(model, path), 0);
        EXPECT_THAT(Names(config.GetValues()), ElementsAre("MODE", "URNG", "TACR"));
    };

    {
        // Another program holds the file.
        LockHolder lock(file);
        // The inner block ends the lock before the old content is loaded again.
        EXPECT_LT(SaveConfigFile(path, newer), 0);
    }
    oldLoads();

    // A folder that cannot be written: the file itself can, its journal cannot be made.
    const std::string locked = dir.File("ro");
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    const std::string inside = locked + "/old.vxm";
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(inside), Downloaded()), 0);
    // The file itself is writable for all, so the failure can come only from the folder. The
    // folder is closed after the first save, which still had to create the file in it.
    ASSERT_EQ(::chmod(inside.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // The child turns the result round: 0 means that the save failed as wanted, 1 that it went
    // through. A failed change of user gives 100 and so fails the test as well.
    const int saved =
        Unprivileged([&] { return SaveConfigFile(wxString::FromUTF8(inside), newer) < 0 ? 0 : 1; });
    EXPECT_EQ(saved, 0) << "the save must fail";
    // Here the database file itself would have to be created, so the save must stop at opening and
    // return that very code.
    EXPECT_EQ(Unprivileged(
                  [&]
                  {
                      return SaveConfigFile(wxString::FromUTF8(locked + "/new.vxm"), newer) ==
                                     SaveConfigCannotOpen
                                 ? 0
                                 : 1;
                  }),
              0)
        << "a file that cannot be made";
    // Without write permission on the folder, a run that is not root could not remove the files in
    // it afterwards.
    ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
    VXMConfiguration config;
    wxString model = "VXM240";
    EXPECT_EQ(config.LoadFile(model, wxString::FromUTF8(inside)), 0);
    EXPECT_THAT(Names(config.GetValues()), ElementsAre("MODE", "URNG", "TACR"));
    EXPECT_FALSE(std::filesystem::exists(locked + "/new.vxm"));

    EXPECT_EQ(SaveConfigFile(wxString::FromUTF8(dir.File("no/such/folder.vxm")), newer), -2);

    // A disk that fills up while the rows go in: the old table must not be dropped before.
    const std::string roomy = dir.File("full");
    ASSERT_EQ(::mkdir(roomy.c_str(), 0777), 0);
    // mkdir takes the process's umask off the mode, so chmod sets it in full. The child must be
    // able to make a journal here; otherwise the save would fail for the wrong reason.
    ASSERT_EQ(::chmod(roomy.c_str(), 0777), 0);
    const std::string small = roomy + "/old.vxm";
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(small), Downloaded()), 0);
    ASSERT_EQ(::chmod(small.c_str(), 0666), 0);
    // 2000 values of 200 characters make 400,000 bytes, far more than the 32,768 that the limit
    // below leaves free.
    VXMConfigValueArray large;
    for (int i = 0; i < 2000; ++i)
        large.Add(Value("TLIA", "0", 0, 1, false, 4, std::string(200, 'x').c_str()));
    const int full = Unprivileged(
        [&]
        {
            struct stat st;
            if (::stat(small.c_str(), &st) != 0)
                return 2;
            // Writing past the limit raises SIGXFSZ, which would end the child. Ignored, it lets
            // the write fail with an error that the save can handle, much as on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            // Some room above the present size lets the save begin and fail on the way. The codes
            // 2 and 3 mark a preparation that did not work. The limit holds for the child alone.
            const rlim_t limit = rlim_t(st.st_size) + 32768;
            const rlimit size{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
                return 3;
            return SaveConfigFile(wxString::FromUTF8(small), large) < 0 ? 0 : 1;
        });
    EXPECT_EQ(full, 0) << "the save must fail";
    VXMConfiguration afterFull;
    model = "VXM240";
    EXPECT_EQ(afterFull.LoadFile(model, wxString::FromUTF8(small)), 0);
    EXPECT_THAT(Names(afterFull.GetValues()), ElementsAre("MODE", "URNG", "TACR"));
}

TEST(ConfigFile, TheDefaultNameKeepsToOneFile)
{
    // The arguments are day, month, year, then hour, minute and second.
    const wxDateTime when(1, wxDateTime::May, 2008, 14, 30, 15);
    EXPECT_EQ(DefaultConfigFileName("VXM240", "12345", when),
              "VXM240_SN_12345_2008-05-01_14-30-15.vxm");
    // Separators and control characters are replaced one for one: the line break, the colon, the
    // byte 1 and the slash each become "-", so "12\n3:4\x01/.." turns into "12-3-4--..". The dots
    // stay, harmless without a slash.
    EXPECT_EQ(DefaultConfigFileName("VXM/240", "12\n3:4\x01/..", when),
              "VXM-240_SN_12-3-4--.._2008-05-01_14-30-15.vxm");
}

TEST(ConfigXml, WritesTheWritableSettingsAndTheIdentityAndReadsThemBack)
{
    TempFolder dir("cfgxml");
    VXMConfiguration config;
    config.SetValues(Downloaded());
    // Marked as failed on the next line, so it must be missing from the XML just as it is from a
    // saved file.
    config.GetValues().Add(Value("TREC", "4", 0, 0, false, 4, "ignored"));
    config.GetValues()[config.GetValues().GetCount() - 1].SetFailed(true);
    config.GetValues().Add(Value("GMUL", "0", 0, 0, true, 3, "1")); // read-only: not written

    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"iso8859-1\""));
    tinyxml2::XMLElement* root = doc.NewElement("configuration");
    doc.InsertEndChild(root);
    config.WriteXml(root);
    const std::string file = dir.File("config.xml");
    ASSERT_EQ(doc.SaveFile(file.c_str()), tinyxml2::XML_SUCCESS);

    // A second XML parser reads the file, so the check does not rest on the library that wrote it.
    // Date and time appear with "/" and ":" instead of commas, and modes as a mask: 9 for modes 0
    // and 3, 31 for modes 0 to 4. A failed assert ends Python with a nonzero code.
    const std::string check = R"py(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
info = root.find('info')
assert info.attrib == {'idn': 'YRK,VXM240,4711,1.180', 'date': '2008/05/01', 'time': '14:30:15'}, info.attrib
values = root.find('configvalues').findall('configvalue')
assert [v.get('name') for v in values] == ['MODE', 'URNG', 'TACR'], [v.get('name') for v in values]
assert values[0].attrib == {'name': 'MODE', 'suffix': '0', 'group': '0', 'modes': '9',
                            'priority': '1', 'value': '3'}, values[0].attrib
assert values[1].get('suffix') == '4' and values[1].get('value') == '300;60;300;300'
assert values[2].get('group') == '1' and values[2].get('modes') == '31'
# A setting without its priority, as an older or edited project may hold it.
extra = ET.SubElement(root.find('configvalues'), 'configvalue',
                      {'name': 'AVER', 'suffix': '0', 'group': '0', 'modes': '1', 'value': '4'})
ET.ElementTree(root).write(sys.argv[2], encoding='iso8859-1', xml_declaration=True)
print('checked')
)py";
    const std::string edited = dir.File("edited.xml");
    const ProgramRun run = RunProgram({"/usr/bin/python3", "-c", check, file, edited});
    // Fatal, because the script writes edited.xml last; without it there is nothing to read back.
    ASSERT_EQ(run.exitCode, 0) << run.All();
    EXPECT_NE(run.out.find("checked"), std::string::npos);

    tinyxml2::XMLDocument back;
    ASSERT_EQ(back.LoadFile(edited.c_str()), tinyxml2::XML_SUCCESS);
    VXMConfiguration read;
    EXPECT_EQ(read.ReadXml(back.RootElement()), 0);
    EXPECT_EQ(read.GetIdentity(), "YRK,VXM240,4711,1.180");
    EXPECT_EQ(read.GetTakenAt().Format("%Y-%m-%d %H:%M:%S"), "2008-05-01 14:30:15");
    EXPECT_THAT(Names(read.GetValues()), ElementsAre("MODE", "URNG", "TACR"))
        << "the setting without a priority is skipped";
    // The mask is written as a number and read as one; the mode list "0;3" does not appear in the
    // XML.
    EXPECT_EQ(read.GetValues()[0].GetModes().GetMask(), 9u);
    // The group number survived the round trip: without it the value could not be split into two
    // commands.
    EXPECT_EQ(read.GetValues()[2].GetSetString(), "TACR 0 0;TACR 5 1");

    // Written again, the identity, date and time are empty: they were read into the
    // configuration's fields, not into its values.
    tinyxml2::XMLDocument again;
    tinyxml2::XMLElement* root2 = again.NewElement("configuration");
    again.InsertEndChild(root2);
    read.WriteXml(root2);
    const tinyxml2::XMLElement* info = root2->FirstChildElement("info");
    // Fatal, because the attributes are read through this pointer next.
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->Attribute("idn"), "");
    EXPECT_STREQ(info->Attribute("date"), "");
    EXPECT_STREQ(info->Attribute("time"), "");
    int count = 0;
    for (auto* e = root2->FirstChildElement("configvalues")->FirstChildElement("configvalue"); e;
         e = e->NextSiblingElement("configvalue"))
        ++count;
    // MODE, URNG and TACR; the skipped AVER must not reappear in the new document.
    EXPECT_EQ(count, 3);
}
