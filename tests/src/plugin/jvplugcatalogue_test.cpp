// A plug-in program in the application's "plugins" folder, started with the German language from
// another working folder than the application folder (which the controller gives the plug-ins it
// starts), finds the application's German catalogue. A program of its own: the translations it
// loads stay for the process.
#include "tests/src/plugin/plugtest_support.h"

#include <fstream>

#include <unistd.h>

using namespace yrk;
using namespace yrk::test;

TEST_F(PlugLinkTest, AGermanPluginStartedFromAnotherFolderFindsTheCatalogue)
{
    std::ofstream(m_dir.File("home") + "/.Juvano") << "[misc]\nlanguage=87\n";
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(m_dir.File("").c_str()), 0);
    m_program = JUVANO_APP_DIR "/plugins/addon_grid";
    const bool started = Start();
    ASSERT_EQ(::chdir(previous), 0);
    ASSERT_TRUE(started);
    EXPECT_EQ(m_app->GetTitle(), "Tabelle");
}
