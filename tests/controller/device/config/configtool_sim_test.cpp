// The configuration tool's save and load workers against the simulated instrument: bad files,
// files of another model, values the instrument refuses or that must not be sent, a firmware
// without a setting, and instruments that stop answering.
#include "controller/device/config/vxmconfigfile.h"
#include "sqlitelock.h"
#include "tests/controller/device/fixturedb.h"
#include "toolsim.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <random>

using namespace yrk;
using test::ExecSql;
using test::TempFolder;
using test::ToolOnSim;
using test::ToolRun;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

std::string Slurp(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part)
{
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(ConfigToolWorkers, FilesThatCannotBeUploadedSendNothing)
{
    TempFolder dir("toolbad");
    ToolOnSim sim("VXM240");
    const std::string good = dir.File("good.vxm");
    ASSERT_EQ(sim.Save(good).text, "Configuration saved.");

    std::string bytes(3000, '\0');
    std::mt19937 random(11);
    for (auto& b : bytes)
        b = char(random());
    std::ofstream(dir.File("random.vxm"), std::ios::binary) << bytes;
    const std::string whole = Slurp(good);
    std::ofstream(dir.File("truncated.vxm"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    ExecSql(dir.File("nopriority.vxm"),
            "CREATE TABLE config (name VARCHAR(8) NOT NULL, readonly INTEGER, modes VARCHAR(20), "
            "suffix INTEGER, groups INTEGER, value VARCHAR(255));"
            "INSERT INTO config VALUES ('MODE', 0, '0', 0, 0, '3');");
    ExecSql(dir.File("empty.vxm"), kConfigTableSchema);

    for (const char* name : {"random.vxm", "truncated.vxm", "nopriority.vxm", "empty.vxm"})
    {
        SCOPED_TRACE(name);
        sim.Mark();
        const ToolRun run = sim.Load(dir.File(name));
        EXPECT_EQ(run.code, -1);
        EXPECT_EQ(run.text, "Error reading configuration from file.");
        EXPECT_THAT(run.errors, ElementsAre("Error reading configuration from file."))
            << "the log hears of it, not only the progress display";
        EXPECT_THAT(sim.Received(), IsEmpty());
    }

    // A file of another model names that model, and nothing is sent.
    VXMConfigValueArray other;
    other.Add(VXMConfigValue("*IDN", "0", 0, 0, true, 0, "YRK,VXM360,99,1.180"));
    other.Add(VXMConfigValue("MODE", "0", 0, 0, false, 1, "3"));
    ASSERT_EQ(SaveConfigFile(wxString::FromUTF8(dir.File("vxm360.vxm")), other), 0);
    sim.Mark();
    const ToolRun wrong = sim.Load(dir.File("vxm360.vxm"));
    EXPECT_EQ(wrong.code, -1);
    EXPECT_EQ(wrong.text, "The selected configuration file can only be used with a VXM360");
    EXPECT_THAT(wrong.errors,
                ElementsAre("The selected configuration file can only be used with a VXM360"));
    EXPECT_THAT(sim.Received(), IsEmpty());
}

TEST(ConfigToolWorkers, RefusedAndUnsafeValuesAreReportedWhileTheRestIsUploaded)
{
    TempFolder dir("toolrefuse");
    ToolOnSim sim("VXM240");
    const std::string file = dir.File("edited.vxm");
    ASSERT_EQ(sim.Save(file).code, 100);

    // Edited outside the program: one value the instrument refuses, one that would carry a
    // command of its own.
    ExecSql(file, "UPDATE config SET value = '9' WHERE name = 'MODE';"
                  "UPDATE config SET value = '1;*RST' WHERE name = 'AVER';"
                  "UPDATE config SET value = '25' WHERE name = 'TPRE';");
    sim.Mark();
    const ToolRun run = sim.Load(file);
    EXPECT_EQ(run.code, 100);
    // Finished, and the end says how many values did not go in; the log names them: the value
    // the setting does not take before anything is sent, the refused one as it is refused.
    EXPECT_EQ(run.text, "Upload finished. Values not written: 2 of 25.");
    ASSERT_EQ(run.errors.size(), 3u);
    EXPECT_EQ(run.errors[0], "The command AVER has caused the following error:\nThe value does "
                             "not fit the command. It was not sent.");
    EXPECT_EQ(run.errors[1], "An error occurred while transferring data\nThe command MODE has "
                             "caused the following error:\n-222,\"Data out of range\"");
    EXPECT_EQ(run.errors[2], "Values not written: 2 of 25. AVER, MODE");
    const std::vector<std::string> sets = sim.SetLines();
    EXPECT_FALSE(AnyContains(sim.Received(), "RST")) << "the file's text is no command";
    EXPECT_THAT(sets, Contains("MODE 9;*opc?"));
    EXPECT_THAT(sets, Contains("TPRE 25;*opc?"));
    EXPECT_EQ(sets.size(), 24u) << "every other writable setting went out";
    EXPECT_TRUE(sim.LastLineBecomes("GTL"));

    // The value stays in the file as it was; the instrument kept its own.
    VXMConfiguration kept;
    wxString model = "VXM240";
    ASSERT_EQ(kept.LoadFile(model, wxString::FromUTF8(file)), 0);
    bool found = false;
    for (const auto& v : kept.GetValues())
        if (v->GetShortName() == "AVER")
            found = v->GetValue() == "1;*RST";
    EXPECT_TRUE(found);
    wxString answer;
    ASSERT_EQ(sim.Device().Query("MODE?;AVER?;TPRE?", answer), 0);
    EXPECT_EQ(answer, "0;1;25");
}

// A configuration file is outside input: a row that names a command the instrument knows, but
// no setting of the model, is named and never sent, however the firmware lists it. The settings
// go out as the command database describes them, in its upload order.
TEST(ConfigToolWorkers, RowsThatAreNoSettingOfTheModelAreNamedAndNeverSent)
{
    TempFolder dir("toolcommands");
    ToolOnSim sim("VXM240");
    const std::string file = dir.File("commands.vxm");
    ASSERT_EQ(sim.Save(file).code, 100);
    // Edited outside the program: four commands of the instrument, a setting given a second
    // time (last in the upload order), a read-only entry made writable, and counts of a setting
    // that would make its value unsendable.
    ExecSql(file, "INSERT INTO config VALUES ('*RST', 0, 0, '0', 0, 0, '');"
                  "INSERT INTO config VALUES ('*TST', 0, 0, '0', 0, 0, '12');"
                  "INSERT INTO config VALUES ('RESET', 0, 0, '0', 0, 0, '');"
                  "INSERT INTO config VALUES ('GTL', 0, 0, '0', 0, 0, '');"
                  "INSERT INTO config VALUES ('mode', 0, 99, '0', 0, 0, '4');"
                  "UPDATE config SET readonly = 0 WHERE name = 'DATE';"
                  "UPDATE config SET suffix = 0, groups = 0 WHERE name = 'URNG';");
    sim.Mark();
    const ToolRun run = sim.Load(file);
    EXPECT_EQ(run.code, 100);
    // The setting given twice counts once, and its first value was written: five of thirty.
    EXPECT_EQ(run.text, "Upload finished. Values not written: 5 of 30.");
    for (const char* name : {"*RST", "*TST", "RESET", "GTL", "DATE"})
    {
        EXPECT_THAT(run.errors, Contains(wxString("The following entry is no setting of the "
                                                  "VXM240 that can be written and is therefore "
                                                  "not sent: ") +
                                         name));
    }
    EXPECT_THAT(run.errors, Contains(wxString("The following setting is given more than once; "
                                              "only its first value is sent: mode")));
    ASSERT_FALSE(run.errors.empty());
    EXPECT_THAT(run.errors.back().ToStdString(),
                testing::StartsWith("Values not written: 5 of 30. "));
    EXPECT_EQ(run.errors.size(), 7u) << "nothing else failed";

    ASSERT_TRUE(sim.LastLineBecomes("GTL"));
    const std::vector<std::string> received = sim.Received();
    for (const std::string& line : received)
    {
        std::string upper = line;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        for (const char* command : {"*RST ", "*TST ", "RESET ", "DATE ", "GTL "})
            EXPECT_NE(upper.rfind(command, 0), 0u) << line;
    }
    EXPECT_EQ(std::count(received.begin(), received.end(), "GTL"), 1) << "only the upload's end";
    const std::vector<std::string> sets = sim.SetLines();
    EXPECT_EQ(sets.size(), 25u) << "every setting of the file, once";
    EXPECT_THAT(sets, Contains("MODE 0;*opc?"));
    EXPECT_FALSE(AnyContains(sets, "MODE 4"));
    EXPECT_TRUE(AnyContains(sets, "URNG1 ")) << "the database's channels, not the file's";
}

TEST(ConfigToolWorkers, ASettingTheFirmwareLacksIsNamedAndLeftOut)
{
    TempFolder dir("toolhide");
    std::string file = dir.File("full.vxm");
    {
        ToolOnSim full("VXM240");
        ASSERT_EQ(full.Save(file).code, 100);
    }
    ToolOnSim older("VXM240", {"--hide", "URNG"});
    const ToolRun run = older.Load(file);
    EXPECT_EQ(run.code, 100);
    EXPECT_EQ(run.text, "Upload finished. Values not written: 1 of 25.");
    EXPECT_THAT(run.errors, ElementsAre("The following command is not compatible with your "
                                        "firmware and is therefore ignored: URNG",
                                        "Values not written: 1 of 25. URNG"));
    EXPECT_FALSE(AnyContains(older.SetLines(), "URNG"));

    // A download from it leaves the setting out without a word.
    const std::string part = dir.File("part.vxm");
    const ToolRun save = older.Save(part);
    EXPECT_EQ(save.code, 100);
    EXPECT_THAT(save.errors, IsEmpty());
    VXMConfiguration config;
    wxString model = "VXM240";
    ASSERT_EQ(config.LoadFile(model, wxString::FromUTF8(part)), 0);
    for (const auto& v : config.GetValues())
        EXPECT_NE(v->GetShortName(), "URNG");
}

TEST(ConfigToolWorkers, WithoutTheSettingListNothingIsWrittenOrSent)
{
    TempFolder dir("toolshead");
    const std::string file = dir.File("old.vxm");
    {
        ToolOnSim full("VXM240");
        ASSERT_EQ(full.Save(file).code, 100);
    }
    const std::string before = Slurp(file);
    // A firmware that does not answer "shead? 1".
    ToolOnSim blind("VXM240", {"--hide", "SHEAD"});
    const ToolRun save = blind.Save(file);
    EXPECT_EQ(save.code, -1);
    EXPECT_EQ(save.text, "Error reading configuration.");
    EXPECT_THAT(save.errors, ElementsAre("Error reading configuration."));
    EXPECT_EQ(Slurp(file), before) << "the chosen file keeps its configuration";

    blind.Mark();
    const ToolRun load = blind.Load(file);
    EXPECT_EQ(load.code, -1);
    EXPECT_EQ(load.text, "Error uploading configuration.");
    EXPECT_THAT(load.errors, ElementsAre("Error uploading configuration."));
    EXPECT_THAT(blind.SetLines(), IsEmpty());
}

TEST(ConfigToolWorkers, AFileThatCannotBeWrittenKeepsItsOldConfiguration)
{
    TempFolder dir("toollocked");
    ToolOnSim sim("VXM240");
    const std::string file = dir.File("old.vxm");
    ASSERT_EQ(sim.Save(file).code, 100);
    const std::string before = Slurp(file);
    ASSERT_EQ(sim.Device().Send("MODE 3"), 7);
    const std::pair<std::string, const char*> targets[] = {
        {file, "Device or resource busy"},
        {dir.File("no/such/folder.vxm"), "No such file or directory"}};
    for (const auto& [target, reason] : targets)
    {
        SCOPED_TRACE(target);
        // Another program holds the old file; the new one cannot be made.
        test::LockHolder lock(file);
        const ToolRun run = sim.Save(target);
        const std::string text = std::string("Error writing configuration to file.\n") + reason;
        EXPECT_EQ(run.code, -1);
        EXPECT_EQ(run.text, text);
        EXPECT_THAT(run.errors, ElementsAre(text));
    }
    EXPECT_EQ(Slurp(file), before);
    VXMConfiguration old;
    wxString model = "VXM240";
    ASSERT_EQ(old.LoadFile(model, wxString::FromUTF8(file)), 0);
    EXPECT_EQ(old.GetValues()[0].GetShortName(), "MODE");
    EXPECT_EQ(old.GetValues()[0].GetValue(), "0");
}

TEST(ConfigToolWorkers, AnInstrumentThatStopsAnsweringStopsTheDownload)
{
    TempFolder dir("toolsilentsave");
    const std::string file = dir.File("old.vxm");
    {
        ToolOnSim full("VXM240");
        ASSERT_EQ(full.Save(file).code, 100);
    }
    const std::string before = Slurp(file);
    // The setting list and two values are answered, then nothing.
    ToolOnSim silent("VXM240", {"--fault", "silent-after=3"});
    const ToolRun run = silent.Save(file);
    EXPECT_EQ(run.code, -1);
    EXPECT_TRUE(run.HasError("The VXM device does not answer. The transfer was stopped."));
    // What was not read is counted and named, as values the instrument refused are.
    EXPECT_EQ(run.text, "Error reading configuration. Values not read: 26 of 28.");
    EXPECT_TRUE(run.HasError("Values not read: 26 of 28. TIME, MODE, WIRE, "));
    EXPECT_LT(run.seconds, 45.0);
    EXPECT_EQ(Slurp(file), before);
    const std::vector<std::string> lines = silent.Received();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GTL"), 0);
}

TEST(ConfigToolWorkers, AnInstrumentThatStopsAnsweringStopsTheUpload)
{
    TempFolder dir("toolsilentload");
    const std::string file = dir.File("config.vxm");
    {
        ToolOnSim full("VXM240");
        ASSERT_EQ(full.Save(file).code, 100);
    }
    // The setting list and two confirmed sets with their error queries, then nothing.
    ToolOnSim silent("VXM240", {"--fault", "silent-after=5"});
    const ToolRun run = silent.Load(file);
    EXPECT_EQ(run.code, -1);
    EXPECT_TRUE(run.HasError("The VXM device does not answer. The transfer was stopped."));
    EXPECT_TRUE(run.HasError("Error uploading configuration."));
    EXPECT_LT(run.seconds, 45.0);
    const std::vector<std::string> sets = silent.SetLines();
    EXPECT_EQ(sets.size(), 3u) << "nothing is sent after the unanswered one";
}
