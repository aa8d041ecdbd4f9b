// The command help from the shipped command database: names per model, the newest firmware's
// entry, the call tip's text with its note, German, and model words that name no table.
#include <gtest/gtest.h>

#include "controller/scripteditor/core/scriptcommandhelp.h"
#include "tests/support/vxmsimprocess.h"

#include <wx/init.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include <filesystem>
#include <fstream>
#include <sqlite3.h>

using namespace yrk;

namespace
{
const char* const kDatabase = JUVANO_APP_DIR "/dist/vxmcommands.db";
} // namespace

TEST(ScriptCommandHelp, NamesAndEntriesOfTheModel)
{
    // Declared before the help object, so that wx is still initialised when that object is
    // destroyed.
    wxInitializer init;
    ScriptCommandHelp help;
    ASSERT_TRUE(help.Open(kDatabase));
    for (const char* model : {"VXM12", "VXM240", "VXM360"})
    {
        wxArrayString names;
        ASSERT_TRUE(help.ReadScriptNames(model, names)) << model;
        EXPECT_NE(names.Index("P"), wxNOT_FOUND);
        EXPECT_NE(names.Index("torque"), wxNOT_FOUND);
        for (const wxString& n : names)
            EXPECT_FALSE(n.empty());
    }
    wxString abstract, syntax;
    ASSERT_TRUE(help.Lookup("VXM240", "Utrms", abstract, syntax));
    EXPECT_EQ(abstract, "True RMS voltage");
    EXPECT_EQ(syntax, "Utrms:<PC><br>Example: x=Utrms:1;");
    // A failed lookup is told by the return value alone; the two strings still belong to the
    // caller's last successful call or are unspecified.
    EXPECT_FALSE(help.Lookup("VXM240", "utrms", abstract, syntax)) << "case-sensitive";
    EXPECT_FALSE(help.Lookup("VXM240", "nothing", abstract, syntax));

    // The model word comes from the instrument: only a table's exact name is one.
    wxArrayString names;
    // SQL cannot bind a table name as a parameter, and SQLite matches table names without regard
    // to case, so "vxm240" would find a table if it reached a query. The word therefore has to
    // equal a table's name exactly before it is used.
    for (const char* word : {"invalid", "", "VXM240\" --", "VXM240; DROP TABLE VXM12", "vxm240"})
    {
        EXPECT_FALSE(help.HasTable(word)) << word;
        EXPECT_FALSE(help.ReadScriptNames(word, names)) << word;
        EXPECT_FALSE(help.Lookup(word, "P", abstract, syntax)) << word;
    }
    // The refused calls have added nothing to the caller's array.
    EXPECT_TRUE(names.empty());
}

TEST(ScriptCommandHelp, NewestFirmwareFirst)
{
    wxInitializer init;
    const std::string dir = test::MakeTempDir("cmdhelp");
    const std::string path = dir + "/db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The newest row stands between the two older ones, so neither the first nor the last row in
    // storage order gives the right answer by chance. The fourth row has an empty name and NULL
    // texts.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE \"VXM12\" (scriptname TEXT, abstract TEXT, "
                           "scriptsyntax TEXT, minfirmware TEXT);"
                           "INSERT INTO \"VXM12\" VALUES ('f','old','f','1.00'),"
                           "('f','new','f:<PC>','1.20'),('f','mid','f','1.10'),('',NULL,NULL,'1');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ScriptCommandHelp help;
    ASSERT_TRUE(help.Open(wxString::FromUTF8(path)));
    wxString abstract, syntax;
    ASSERT_TRUE(help.Lookup("VXM12", "f", abstract, syntax));
    EXPECT_EQ(abstract, "new");
    wxArrayString names;
    ASSERT_TRUE(help.ReadScriptNames("VXM12", names));
    // The three rows named f count separately, one for each firmware; the list is not reduced to
    // distinct names.
    EXPECT_EQ(names.size(), 3u) << "empty names are left out";

    std::ofstream(dir + "/text") << "not a database at all, just some text";
    // sqlite3_open alone succeeds on such a file, because SQLite reads the header only at the
    // first access. Open has to read something to notice, and after the failure the database
    // opened before is no longer in use either.
    EXPECT_FALSE(help.Open(wxString::FromUTF8(dir + "/text")));
    EXPECT_FALSE(help.IsOpen());
    EXPECT_FALSE(help.Open(wxString::FromUTF8(dir + "/missing")));
    EXPECT_FALSE(help.HasTable("VXM12"));
    std::filesystem::remove_all(dir);
}

TEST(ScriptCommandHelp, CallTipText)
{
    wxInitializer init;
    ScriptCommandHelp help;
    ASSERT_TRUE(help.Open(kDatabase));
    // The placeholder in the syntax decides which note is added at the end; DigFrq has none and so
    // gets no note.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"Utrms", "True RMS voltage\nUtrms:<PC>\nExample: x=Utrms:1;\n<PC> is physical channel "
                  "number!"},
        {"P", "Active power\nP:<CC>\nExample: x=P:1;\n<CC> is calculated channel number!"},
        {"AIn", "Voltage at an analog input\nAIn:<AIC>\nExample: M=AIn:1*10;\n<AIC> is analog "
                "input number!"},
        {"DigFrq", "Frequency at the digital frequency input\nDigFrq\nExample: n=DigFrq*60;"},
        // "<CC>" wins over "<PC>": one note only.
        {"torque", "Torque of an induction motor from its type-plate data\n"
                   "torque(pn,fn,un,jn,cn,pz,rk,<CC>,mk)\nExample: "
                   "M=torque($pn,$fn,$un,$jn,$cn,$pz,$rk,13,$mk);\n<CC> is calculated channel "
                   "number!"},
    };
    for (const auto& c : cases)
    {
        wxString abstract, syntax;
        ASSERT_TRUE(help.Lookup("VXM360", c.name, abstract, syntax)) << c.name;
        EXPECT_EQ(FormatCommandHelp(abstract, syntax), c.text) << c.name;
    }
    // Each <br> becomes a line break, while the placeholders themselves stay in the text. With
    // both present, only the calculated channel note follows.
    EXPECT_EQ(FormatCommandHelp("a<br>b", "<PC><CC>"), "a\nb\n<PC><CC>\n<CC> is calculated "
                                                       "channel number!");
}

TEST(ScriptCommandHelp, GermanNoteAndExample)
{
    wxInitializer init;
    auto* translations = new wxTranslations;
    // wx takes ownership of the object, which is why it is created with new and not deleted here.
    wxTranslations::Set(translations);
    // Set before the catalogue is added, because the language determines which translation file is
    // looked for.
    translations->SetLanguage("de");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(JUVANO_APP_DIR);
    ASSERT_TRUE(translations->AddCatalog("juvano_de"));
    ScriptCommandHelp help;
    ASSERT_TRUE(help.Open(kDatabase));
    wxString abstract, syntax;
    ASSERT_TRUE(help.Lookup("VXM240", "Utrms", abstract, syntax));
    // The abstract comes from the database and stays English; the example label and the note are
    // what the catalogue translates.
    EXPECT_EQ(FormatCommandHelp(abstract, syntax),
              "True RMS voltage\nUtrms:<PC>\nBeispiel: x=Utrms:1;\n<PC> ist die physikalische "
              "Kanalnummer!");
    // Deletes the German translations, so that tests running later in the same process get the
    // English texts again.
    wxTranslations::Set(nullptr);
}
