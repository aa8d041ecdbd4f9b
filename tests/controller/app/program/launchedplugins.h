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

// The processes of the group, its leader left out, that have not ended ("pid (name)" each): a
// controller that AppProcess started leads a group of its own, which every plug-in program it
// starts joins. A zombie not yet waited for counts as ended.
inline std::vector<std::string> RunningInGroup(pid_t group)
{
    std::vector<std::string> members;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec))
    {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos ||
            std::atol(name.c_str()) == long(group))
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // "pid (name) state ppid pgrp ...": the name may hold blanks, the fields after it not.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size())
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long ppid = 0, pgrp = 0;
        if (!(fields >> state >> ppid >> pgrp) || pgrp != long(group) || state == "Z" ||
            state == "X")
            continue;
        members.push_back(stat.substr(0, close + 1));
    }
    return members;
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
