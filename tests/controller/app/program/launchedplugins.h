// The plug-in programs a real controller started itself (the test plug-in installed in a test
// plug-in folder): each writes its own journal "<home>/journal_<pid>.txt" (JV_TESTPLUGIN_LOG
// with "%p"), whose first line names its process and arguments. The guard ends those that are
// still running when a test ends early, and only those.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/controller/app/appprocess.h"

namespace apptest
{

struct LaunchedPlugin
{
    pid_t pid = -1;
    std::string args; // as the program saw them, separated by blanks
    std::vector<std::string> lines;
    bool Has(const std::string& start) const
    {
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }
};

inline std::string JournalPattern(const std::string& home)
{
    return "JV_TESTPLUGIN_LOG=" + home + "/journal_%p.txt";
}

inline std::vector<LaunchedPlugin> LaunchedPlugins(const std::string& home)
{
    std::vector<LaunchedPlugin> plugins;
    for (const auto& entry : std::filesystem::directory_iterator(home))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("journal_", 0) != 0)
            continue;
        LaunchedPlugin plugin;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
        {
            plugin.lines.push_back(line);
            if (line.rfind("started pid=", 0) == 0)
            {
                plugin.pid = pid_t(std::atol(line.c_str() + 12));
                const size_t at = line.find(" args=");
                plugin.args = at == std::string::npos ? "" : line.substr(at + 6);
            }
        }
        if (plugin.pid > 0)
            plugins.push_back(plugin);
    }
    return plugins;
}

// The launched plug-ins whose journal has a line beginning with the text.
inline std::vector<LaunchedPlugin> LaunchedWith(const std::string& home, const std::string& line)
{
    std::vector<LaunchedPlugin> out;
    for (const LaunchedPlugin& p : LaunchedPlugins(home))
        if (p.Has(line))
            out.push_back(p);
    return out;
}

// The process's argument vector as the kernel keeps it; empty once it is gone.
inline std::vector<std::string> CommandLineOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> words;
    std::string word;
    while (std::getline(in, word, '\0'))
        words.push_back(word);
    return words;
}

// Ends the launched plug-ins of the home folder that still run (their program lies in the
// test's plug-in folder).
class LaunchedGuard
{
public:
    LaunchedGuard(std::string home, std::string folder)
        : m_home(std::move(home)), m_folder(std::move(folder))
    {
    }
    ~LaunchedGuard() { KillRemaining(); }
    void KillRemaining()
    {
        std::error_code ec;
        if (!std::filesystem::exists(m_home, ec))
            return;
        for (const LaunchedPlugin& p : LaunchedPlugins(m_home))
        {
            const auto words = CommandLineOf(p.pid);
            if (!words.empty() && words[0].rfind(m_folder, 0) == 0)
                ::kill(p.pid, SIGKILL);
        }
    }

private:
    std::string m_home, m_folder;
};

} // namespace apptest
