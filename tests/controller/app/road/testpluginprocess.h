// The test plug-in program (tests/testplugin) started against the real controller, and what its
// journal says: events with their times, mode changes and the rows its data source held.
#pragma once

#include "tests/controller/app/appprocess.h"
#include "tests/support/waitscale.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace apptest
{

// One row line: "row <n> <time stamp> <texts...> | <numbers...>".
struct JournalRow
{
    uint32_t index = 0;
    unsigned long long stamp = 0;
    std::vector<double> values;
};

// The rows of a journal after its last "mode <mode>" line (the source starts again at every
// mode change); empty when the mode never came.
inline std::vector<JournalRow> RowsOfLastMode(const std::vector<std::string>& lines, int mode)
{
    std::vector<JournalRow> rows;
    bool inMode = false;
    for (const std::string& line : lines)
    {
        if (line.rfind("mode ", 0) == 0)
        {
            inMode = line == "mode " + std::to_string(mode);
            rows.clear();
            continue;
        }
        if (!inMode || line.rfind("row ", 0) != 0)
            continue;
        JournalRow row;
        std::istringstream head(line.substr(4));
        head >> row.index >> row.stamp;
        const size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        std::istringstream numbers(line.substr(bar + 1));
        double v = 0;
        while (numbers >> v)
            row.values.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// The monotonic time ("t=<ns>") of the first line beginning with the text; -1 when none.
inline long long EventTime(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
    {
        if (line.rfind(text, 0) != 0)
            continue;
        const size_t at = line.rfind(" t=");
        return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + 3);
    }
    return -1;
}

class TestPlugin
{
public:
    struct Options
    {
        std::string requests;    // JV_TESTPLUGIN_REQUEST
        long closeAfterRows = 0; // JV_TESTPLUGIN_CLOSE_AFTER_ROWS
        bool select = false;     // JV_TESTPLUGIN_SELECT=1: asks for the value selection
    };

    // home and shm as given to the controller (AppProcess), journal: the file it writes.
    TestPlugin(uint16_t port, const std::string& home, const std::string& shm,
               const std::string& journal, const Options& options)
        : m_journal(journal)
    {
        std::vector<std::string> env = EnvironmentWithout({"HOME=", "JUVANO_", "JV_TESTPLUGIN_"});
        env.push_back("HOME=" + home);
        env.push_back("JUVANO_SHM_NAME=" + shm);
        env.push_back("JUVANO_SEM_PREFIX=" + shm + "_sem_");
        env.push_back("JV_TESTPLUGIN_LOG=" + journal);
        if (!options.requests.empty())
            env.push_back("JV_TESTPLUGIN_REQUEST=" + options.requests);
        if (options.closeAfterRows > 0)
            env.push_back("JV_TESTPLUGIN_CLOSE_AFTER_ROWS=" +
                          std::to_string(options.closeAfterRows));
        if (options.select)
            env.push_back("JV_TESTPLUGIN_SELECT=1");
        const std::string path = std::string(JUVANO_BINARY_DIR) + "/tests/testplugin/jv_testplugin";
        std::vector<std::string> args{path, "-p", std::to_string(port)};
        std::vector<char*> argv = CStrings(args), envp = CStrings(env);
        if (posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
    }
    ~TestPlugin()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    TestPlugin(const TestPlugin&) = delete;
    TestPlugin& operator=(const TestPlugin&) = delete;

    pid_t Pid() const { return m_pid; }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_journal);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    std::string Text() const { return ReadFile(m_journal); }
    bool Has(const std::string& text) const { return Text().find(text) != std::string::npos; }
    bool WaitFor(const std::string& text, int seconds = 60) const
    {
        return WaitUntil([&] { return Has(text); }, seconds);
    }
    std::vector<JournalRow> Rows(int mode) const { return RowsOfLastMode(Lines(), mode); }
    // The rows of its journal, whichever mode they came in.
    size_t RowLines() const
    {
        const auto lines = Lines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("row ", 0) == 0; }));
    }
    bool WaitForRows(int mode, size_t count, int seconds = 60) const
    {
        return WaitUntil([&] { return Rows(mode).size() >= count; }, seconds);
    }

    void Kill(int signal)
    {
        if (m_pid > 0)
            ::kill(m_pid, signal);
    }
    // The wait status once the program ended, -1 after the time-out.
    int WaitExit(int seconds = 60)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (m_pid > 0)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // False once the program ended (its status is then collected).
    bool IsRunning()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_pid = -1;
        return false;
    }

private:
    std::string m_journal;
    pid_t m_pid = -1;
};

} // namespace apptest
