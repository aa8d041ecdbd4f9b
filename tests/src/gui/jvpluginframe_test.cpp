// The whole road through a real plug-in program: a fake controller registers it, configures its
// window, hands it rows through the shared memory and closes it; the program writes down what it
// saw.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "src/shm/jvshm.h"
#include "tests/src/plugin/fakecontroller.h"
#include "tests/src/recfile/rec_test_support.h"
#include "tests/src/shm/shm_test_support.h"
#include "tests/support/waitscale.h"

using namespace yrk;
using namespace yrk::test;
using rawpeer::U32;

namespace
{

// Starts the program as a child process and drives it over two channels: numbered messages through
// m_ctrl and, in the first test, rows in shared memory that the test owns. Answers come back
// partly as frames and partly as lines of a text file, which Journal and NextLine poll because the
// child writes it at its own pace. The environment is set in SetUp, before Launch, since the child
// takes the file's path and its HOME from there. WaitExit reaps the child and resets m_pid, which
// tells TearDown whether a process is left to kill.
class TestPluginProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        m_log = m_dir.File("journal.txt");
        std::filesystem::create_directories(m_dir.File("home"));
        setenv("HOME", m_dir.File("home").c_str(), 1);
        setenv("JV_TESTPLUGIN_LOG", m_log.c_str(), 1);
    }
    void TearDown() override
    {
        // The guard matters: after WaitExit m_pid is -1, and kill with -1 would signal every
        // process this user may signal.
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Launch(const std::vector<std::string>& extra)
    {
        const std::string path = std::string(JUVANO_BINARY_DIR) + "/tests/testplugin/jv_testplugin";
        std::vector<std::string> args = {path, "-p", m_ctrl.PortText()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change from here until the
        // spawn.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Accept waits for the child's connection only when the spawn succeeded.
        return posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0 &&
               m_ctrl.Accept(60000);
    }

    // True when the program wrote a line holding the text within the time.
    bool Journal(const std::string& text, int timeoutMs = 60000)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        while (std::chrono::steady_clock::now() < end)
        {
            // Opened afresh on each round, so a file not yet created just counts as having no
            // lines. Lines from earlier steps match too: a text already written is found at once.
            std::ifstream in(m_log);
            std::string line;
            while (std::getline(in, line))
                if (line.find(text) != std::string::npos)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The newest line that begins with the text, once there are more than `seen` of them (then
    // `seen` counts them); empty when no new one came within the time.
    std::string NextLine(const std::string& start, size_t& seen, int timeoutMs = 60000)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        while (std::chrono::steady_clock::now() < end)
        {
            std::ifstream in(m_log);
            std::vector<std::string> found;
            for (std::string line; std::getline(in, line);)
                if (line.rfind(start, 0) == 0)
                    found.push_back(line);
            if (found.size() > seen)
            {
                // Several new lines count as seen together, and only the last is returned.
                seen = found.size();
                return found.back();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::string();
    }

    // Returns the raw wait status, not the exit code. After a timeout it is -1, for which
    // WIFEXITED is false, so callers fail on it without a check of their own.
    int WaitExit(int timeoutMs = 60000)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::milliseconds(timeoutMs));
        while (std::chrono::steady_clock::now() < end)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                // The child is reaped and its number may be used again, so TearDown must not
                // signal it.
                m_pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    ShmNames m_names;
    TempDir m_dir;
    std::string m_log;
    FakeController m_ctrl;
    pid_t m_pid = -1;
};

} // namespace

TEST_F(TestPluginProcess, RegistersConfiguresFetchesSavesAndClosesOnRequest)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    const int pair = owner.AllocAllSemaphores(1);
    ASSERT_GE(pair, 0);
    ASSERT_TRUE(owner.SetValueCount(2));
    ASSERT_TRUE(Launch({"-c", "3"}));

    ASSERT_TRUE(Journal("created shown=0 title=Test plug-in"));
    m_ctrl.Send(13, U32(3) + U32(0));
    RawFrame f = m_ctrl.Read(60000);
    EXPECT_EQ(f.code, 13u);
    // Twelve characters and the closing NUL, which is part of the data.
    EXPECT_EQ(f.data, std::string("Test plug-in", 13));
    f = m_ctrl.Read();
    EXPECT_EQ(f.code, 14u);
    EXPECT_EQ(f.data, U32(3));
    EXPECT_TRUE(Journal("title shown=1 title=Test plug-in (ID: 3)"));

    // The controller's configuration: the window's size and a request, which comes back. Its
    // declaration is the older one with an empty standalone, as projects saved before hold it.
    m_ctrl.Send(1, FakeController::Text(
                       "<?xml version=\"1.0\" encoding=\"iso8859-1\" standalone=\"\"?>"
                       "<config><geometry x=\"-1\" y=\"-1\" w=\"400\" h=\"300\"/>"
                       "<request value=\"U\" request_string=\"U\" modes=\"31\" datatype=\"2\" "
                       "unit=\"V\" channel=\"1\" minlist=\"-1\" maxlist=\"-1\"/>"
                       "<request value=\"broken\"/>"
                       "<testplugin note=\"hi\"/></config>"));
    f = m_ctrl.Read();
    ASSERT_EQ(f.code, 4u);
    // A four-byte number, then 62 bytes that begin with the value's name and its NUL.
    ASSERT_EQ(f.data.size(), 4u + 62u);
    EXPECT_EQ(f.data.substr(0, 4), U32(0));
    EXPECT_EQ(f.data.substr(4, 2), std::string("U\0", 2));
    EXPECT_TRUE(Journal("loaded note=hi size=400x300"));

    // A width or height of -1 is the frame's best size; the other stays as given.
    const struct
    {
        const char* w;
        const char* h;
    } automatic[] = {{"-1", "-1"}, {"-1", "250"}, {"350", "-1"}};
    // Zero is right although a configuration was loaded before: its line reads "loaded note=hi",
    // which the prefix "loaded note= " with its blank does not match.
    size_t seen = 0;
    for (const auto& a : automatic)
    {
        m_ctrl.Send(1,
                    FakeController::Text(std::string("<config><geometry x=\"-1\" y=\"-1\" w=\"") +
                                         a.w + "\" h=\"" + a.h + "\"/></config>"));
        const std::string line = NextLine("loaded note= ", seen);
        int width = 0, height = 0, bestWidth = 0, bestHeight = 0;
        // An empty line, which NextLine gives after a timeout, fails here as well, since four
        // numbers must be read.
        ASSERT_EQ(std::sscanf(line.c_str(), "loaded note= size=%dx%d best=%dx%d", &width, &height,
                              &bestWidth, &bestHeight),
                  4)
            << line;
        // For the pair "-1" and "250" the width must equal the best width and the height must be
        // 250.
        EXPECT_EQ(width, std::string(a.w) == "-1" ? bestWidth : std::atoi(a.w)) << line;
        EXPECT_EQ(height, std::string(a.h) == "-1" ? bestHeight : std::atoi(a.h)) << line;
    }

    // Interactive mode with one value at position 1 of the shared row.
    m_ctrl.Send(8);
    m_ctrl.Send(11, U32(0) + U32(0) + RawRecord("U", -1, -1, 1));
    m_ctrl.Send(3, U32(1) + U32(1));
    m_ctrl.Send(21, U32(uint32_t(pair)));
    m_ctrl.Send(16);
    ASSERT_TRUE(Journal("mode 1"));
    for (int r = 0; r < 3; ++r)
    {
        // Position 1 is the second value. The 99.0 before it would show up in the journal if the
        // wrong position were read.
        const double values[2] = {99.0, 1.5 + r};
        // The order is wait, write, post: the row is complete before the plug-in is told of it.
        ASSERT_TRUE(owner.WaitForPlugin(unsigned(pair)));
        ASSERT_TRUE(owner.WriteRow(7000 + r, values, 2));
        owner.PostForPlugin(unsigned(pair));
    }
    // Row 0 carries 1.5 + 0 and row 2 carries 1.5 + 2; the journal writes them with a decimal
    // comma.
    EXPECT_TRUE(Journal("row 0 7000 1,5"));
    EXPECT_TRUE(Journal("row 2 7002 3,5"));

    m_ctrl.Send(14);
    f = m_ctrl.ReadCode(1);
    ASSERT_EQ(f.code, 1u);
    EXPECT_NE(f.data.find("jv_testplugin"), std::string::npos);
    EXPECT_NE(f.data.find("<geometry x="), std::string::npos);
    EXPECT_NE(f.data.find("<request value=\"U\""), std::string::npos);
    // The last configurations sent had no note, so "saved" is put in by the program when it saves,
    // not handed back from what it loaded.
    EXPECT_NE(f.data.find("<testplugin note=\"saved\"/>"), std::string::npos);

    m_ctrl.Send(15);
    EXPECT_EQ(m_ctrl.ReadCode(17).code, 17u);
    m_ctrl.Send(19);
    EXPECT_EQ(m_ctrl.ReadCode(20).code, 20u);
    // The program's own 20 is answered with a 20, and only then is its exit awaited.
    m_ctrl.Send(20);
    const int status = WaitExit();
    // A normal end with any exit code passes; death by a signal does not.
    EXPECT_TRUE(WIFEXITED(status)) << status;
    // Reason 2 belongs to this close on request; a lost link gives reason 1, as the next test
    // shows.
    EXPECT_TRUE(Journal("exit reason 2"));
}

TEST_F(TestPluginProcess, EndsWhenTheControllerVanishes)
{
    ASSERT_TRUE(Launch({}));
    m_ctrl.Send(13, U32(4) + U32(0));
    ASSERT_EQ(m_ctrl.Read(60000).code, 13u);
    // Waits until the window is up, so that the link is lost in a running program and not during
    // its registration.
    ASSERT_TRUE(Journal("title shown=1"));
    m_ctrl.Drop();
    const int status = WaitExit();
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_TRUE(Journal("exit reason 1"));
}
