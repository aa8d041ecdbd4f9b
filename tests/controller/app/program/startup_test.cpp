// The real program started as a user would: its configuration in a HOME of its own, under the
// test run's X server.
#include "tests/controller/app/appprocess.h"
#include "tests/support/fulldisk.h"
#include "tests/support/killat.h"
#include "tests/support/vxmsimprocess.h"

#include <csignal>
#include <filesystem>
#include <fstream>

using namespace apptest;

namespace
{

class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = MakeTempDir();
        ASSERT_FALSE(m_home.empty());
        m_shm = UniqueShmName(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        RemoveShm(m_shm);
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
    std::string Config() const { return ReadFile(m_home + "/.Juvano"); }

    std::string m_home;
    std::string m_shm;
};

const std::string AppDir = JUVANO_APP_DIR;

} // namespace

TEST_F(Startup, WithoutTheCommandDatabaseItEndsWithCodeOneAndTheMessage)
{
    const std::string empty = MakeTempDir();
    AppProcess app(m_home, m_shm, empty, {}, true);
    EXPECT_EQ(app.Wait(), 1);
    EXPECT_NE(app.Messages().find("box Message: Error locating application components.\\nPlease "
                                  "reinstall Juvano for this user."),
              std::string::npos)
        << app.Messages();
    EXPECT_EQ(Config().find("appdir"), std::string::npos) << "nothing stored:\n" << Config();
}

TEST_F(Startup, FromTheApplicationFolderItStoresTheFolderAndLaterStartsFromAnywhere)
{
    {
        AppProcess app(m_home, m_shm, AppDir, {}, true);
        EXPECT_EQ(app.Wait(), 0) << app.Messages();
        EXPECT_NE(app.Messages().find("started"), std::string::npos) << app.Messages();
        EXPECT_NE(app.Messages().find("exit"), std::string::npos) << app.Messages();
    }
    EXPECT_NE(Config().find("appdir=" + AppDir), std::string::npos) << Config();
    // Now the stored folder is the working directory, wherever the program starts.
    AppProcess again(m_home, m_shm, MakeTempDir(), {}, true);
    EXPECT_EQ(again.Wait(), 0) << again.Messages();
    EXPECT_NE(again.Messages().find("started"), std::string::npos) << again.Messages();
}

TEST_F(Startup, AStoredFolderThatCannotBeEnteredIsReportedAndStartUpGoesOn)
{
    {
        std::ofstream config(m_home + "/.Juvano");
        config << "[paths]\nappdir=/nonexistent/juvano\n";
    }
    AppProcess app(m_home, m_shm, AppDir, {"-l", "en"}, true);
    EXPECT_EQ(app.Wait(), 0) << app.Messages();
    EXPECT_NE(app.Messages().find("box Message: Error setting directory!: /nonexistent/juvano"),
              std::string::npos)
        << app.Messages();
    EXPECT_NE(app.Messages().find("started"), std::string::npos) << app.Messages();
}

TEST_F(Startup, VersionSwitchEndsWithoutAWindow)
{
    AppProcess app(m_home, m_shm, AppDir, {"-v"}, false);
    EXPECT_EQ(app.Wait(), 0);
    EXPECT_EQ(app.Messages().find("started"), std::string::npos) << app.Messages();
}

TEST_F(Startup, LanguageOption)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* stored;
        const char* started;
    };
    const Case cases[] = {
        // German: the catalogue is loaded and the mode shows translated.
        {{"-l", "de"},
         "language=87",
         "language=87 catalogue=1 restricted=0 mode=6 status=Konfigurationsmodus"},
        {{"-l", "xx"}, "language=87", "language=87 catalogue=1"}, // not in the table: unchanged
        {{"-l", "German (Swiss)"}, "language=92", "language=92 catalogue=1"},
        {{"--lang=en"},
         "language=56",
         "language=56 catalogue=0 restricted=0 mode=6 status=config mode"},
        {{"-l", "de_AT", "-h"}, "language=88", "language=88 catalogue=1"},
    };
    for (const Case& c : cases)
    {
        AppProcess app(m_home, m_shm, AppDir, c.args, true);
        EXPECT_EQ(app.Wait(), 0) << c.args[0];
        EXPECT_NE(Config().find(c.stored), std::string::npos) << c.args.back() << "\n" << Config();
        EXPECT_NE(app.Messages().find(c.started), std::string::npos) << c.args.back() << "\n"
                                                                     << app.Messages();
    }
}

// A kill -9 at the moment the settings file's new text is renamed over it (the language given
// on the command line is stored at the start): the file is there and whole, the old text or the
// new, so the next start from elsewhere finds its components and its settings; that start's own
// save removes what the killed one left beside the file.
TEST_F(Startup, AKillAtTheSettingsFilesRenameLeavesItWhole)
{
    std::string why;
    if (!yrk::test::KillAt::Available(&why))
        GTEST_SKIP() << why;
    const std::string before = "[paths]\nappdir=" + AppDir + "\n[misc]\nlanguage=56\n";
    std::ofstream(m_home + "/.Juvano") << before;
    {
        AppProcess app(m_home, m_shm, MakeTempDir(), {"-l", "de"}, true,
                       yrk::test::KillAt::Env("Juvano", "rename", ".Juvano"));
        EXPECT_EQ(app.Wait(), 128 + SIGKILL) << app.Messages();
    }
    ASSERT_TRUE(std::filesystem::exists(m_home + "/.Juvano")) << "no settings file is left";
    const std::string after = Config();
    EXPECT_TRUE(after == before || after == "[paths]\nappdir=" + AppDir + "\n[misc]\nlanguage=87\n")
        << after;
    size_t leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_home))
        leftovers += e.path().filename().string().rfind("..Juvano.", 0) == 0;
    EXPECT_EQ(leftovers, 1u) << "the killed save's temporary file";

    // The language changed again: the file is saved.
    const bool german = after.find("language=87") != std::string::npos;
    AppProcess again(m_home, m_shm, MakeTempDir(), {"-l", german ? "en" : "de"}, true);
    EXPECT_EQ(again.Wait(), 0) << again.Messages();
    EXPECT_NE(again.Messages().find(german ? "started language=56" : "started language=87"),
              std::string::npos)
        << again.Messages();
    EXPECT_NE(Config().find("appdir=" + AppDir), std::string::npos) << Config();
    for (const auto& e : std::filesystem::directory_iterator(m_home))
        EXPECT_NE(e.path().filename().string().rfind("..Juvano.", 0), 0u)
            << "left: " << e.path().filename();
}

// A HOME on a full disk: the instrument's settings, stored as it connects, cannot be saved. The
// log says so once, with the system's reason, and the settings file stays as it was.
TEST_F(Startup, ASettingsFileOnAFullDiskIsToldOnceWithTheReason)
{
    yrk::test::FullDisk disk("fullhome");
    if (!disk.Ok())
        GTEST_SKIP() << "no file system of the test's own: " << disk.Why();
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    const std::string settings = disk.File(".Juvano");
    // The language the program starts in without "-l": nothing to store before the connection.
    const std::string before = "[paths]\nappdir=" + AppDir + "\n[misc]\nlanguage=58\n";
    std::ofstream(settings) << before;
    disk.Fill();
    // The notes and the temporary files go where there is room.
    AppProcess app(disk.Dir(), m_shm, MakeTempDir(), {}, false,
                   {"JUVANO_TEST_DEVICE=" + sim.Link(), "JUVANO_TEST_MESSAGES=" + m_home + "/notes",
                    "TMPDIR=" + m_home});
    ASSERT_TRUE(app.WaitForMessage("connected VXM240")) << app.Messages();
    const std::string told = "log 0 The settings could not be saved to &#39;" + settings +
                             "&#39;.<br>No space left on device";
    EXPECT_TRUE(app.WaitForMessage(told, 10)) << app.Messages();
    EXPECT_TRUE(app.WaitForMessage("started language=58")) << app.Messages();
    EXPECT_EQ(Occurrences(app.Messages(), "could not be saved"), 1u) << app.Messages();
    EXPECT_EQ(app.Messages().find("Error setting option"), std::string::npos) << app.Messages();
    EXPECT_EQ(ReadFile(settings), before);
    EXPECT_EQ(disk.Names(), std::set<std::string>{".Juvano"});
}

TEST_F(Startup, ASecondControllerIsRestrictedAndAKilledOneLeavesNoRestriction)
{
    AppProcess first(m_home, m_shm, AppDir, {"-l", "en"}, false);
    ASSERT_TRUE(first.WaitForMessage("started")) << first.Messages();
    EXPECT_NE(first.Messages().find("restricted=0 mode=6"), std::string::npos) << first.Messages();
    {
        AppProcess second(m_home, m_shm, AppDir, {"-l", "en"}, true);
        EXPECT_EQ(second.Wait(), 0);
        EXPECT_NE(second.Messages().find("restricted=1 mode=0 status=none mode"), std::string::npos)
            << second.Messages();
    }
    // Killed: its shared memory stays behind, with no owner holding it.
    first.Kill(SIGKILL);
    AppProcess third(m_home, m_shm, AppDir, {"-l", "en"}, true);
    EXPECT_EQ(third.Wait(), 0);
    EXPECT_NE(third.Messages().find("restricted=0 mode=6"), std::string::npos) << third.Messages();
}
