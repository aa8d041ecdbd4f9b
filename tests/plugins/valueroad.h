// The value plug-ins on the whole road: the simulator with its fixed values, the real
// controller, and a plug-in program of build/app/plugins driven through its test door. The
// plug-in gets a home of its own whose settings show nine digits, so that every value the
// simulator's formula gives is told apart from its neighbours' in a cell's text.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "src/common/vxmdataformatter.h"
#include "tests/controller/app/road/road.h"
#include "tests/plugins/valuepluginprocess.h"

namespace valuetest
{

constexpr int Digits = 9;

// The road kills its controller, whose semaphore pairs stay behind: declared before the road,
// this removes them once the road is gone.
class SemaphoreSweep
{
public:
    ~SemaphoreSweep() { apptest::RemoveSemaphoresOf(m_shm); }
    void For(const apptest::Road& road) { For(road.Shm()); }
    void For(const std::string& shm) { m_shm = shm; }

private:
    std::string m_shm;
};

// Removes the folder when it goes.
struct HomeRemover
{
    ~HomeRemover()
    {
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }
    std::string m_dir;
};

// The settings file that shows nine digits (a controller's plug-ins share its home).
inline std::string DigitsSettings()
{
    return "[settings]\nnumdigits=" + std::to_string(Digits) + "\n";
}

// Kills, when it goes, the programs of build/app/plugins of that name whose command line holds
// the text (the ones a controller of the test started).
class LaunchedKiller
{
public:
    LaunchedKiller(const std::string& program, std::string text)
        : m_program("plugins/" + program + " "), m_text(std::move(text))
    {
    }
    ~LaunchedKiller()
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec))
        {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream in(entry.path() / "cmdline");
            std::string line((std::istreambuf_iterator<char>(in)), {});
            std::replace(line.begin(), line.end(), '\0', ' ');
            if (line.find(m_program) != std::string::npos && line.find(m_text) != std::string::npos)
                ::kill(pid_t(std::atol(name.c_str())), SIGKILL);
        }
    }

private:
    std::string m_program, m_text;
};

// The project file copied with its instrument at another place (a fresh controller's own
// simulator); false when Python could not.
inline bool MoveProject(const std::string& from, const std::string& to, const std::string& link)
{
    const std::string script = to + ".py";
    std::ofstream(script)
        << "import sys,zipfile,re\n"
           "a=zipfile.ZipFile(sys.argv[1]);b=zipfile.ZipFile(sys.argv[2],'w')\n"
           "for n in a.namelist():\n"
           "    d=a.read(n)\n"
           "    if n=='project.xml':\n"
           "        d=re.sub(rb'port=\"[^\"]*\"',b'port=\"'+sys.argv[3].encode()+b'\"',"
           "d,1)\n"
           "    b.writestr(a.getinfo(n),d)\n"
           "b.close()\n";
    const int status = std::system(
        ("python3 '" + script + "' '" + from + "' '" + to + "' '" + link + "'").c_str());
    std::remove(script.c_str());
    return status == 0;
}

// The text a value column of type 2 with this unit shows for the formula's value of record n,
// with that many digits.
inline std::string FormulaText(const std::string& name, int channel, int n, int index = -1,
                               int digits = Digits)
{
    yrk::VXMDataFormatter formatter(digits, ',', 2, "", true);
    return std::string(formatter.Format(apptest::Expected(name, channel, n, index)).utf8_str());
}

// The plug-in on the road, registered with the controller. Its HOME is a folder of its own
// whose settings show nine digits, or the one given (the controller's, whose settings the
// controller's options change while the plug-in runs).
inline std::unique_ptr<ValuePluginProcess>
StartOnRoad(apptest::Road& road, const std::string& program, const std::string& tag,
            std::vector<std::string> args = {}, bool place = true, std::string home = "")
{
    const std::string doors = road.Home() + "/" + tag;
    std::filesystem::create_directories(doors);
    if (home.empty())
    {
        home = doors;
        std::ofstream(home + "/.Juvano") << DigitsSettings();
    }
    auto plugin = std::make_unique<ValuePluginProcess>(
        program, doors, road.Port(), args,
        std::vector<std::string>{"HOME=" + home, "JUVANO_SHM_NAME=" + road.Shm(),
                                 "JUVANO_SEM_PREFIX=" + road.Shm() + "_sem_"});
    if (!plugin->Started())
        return nullptr;
    const std::string state = plugin->WaitState([](const std::string& s)
                                                { return s.find("(ID: ") != std::string::npos; });
    if (state.find("(ID: ") == std::string::npos ||
        ValuePluginProcess::Field(state, "enabled") != "1")
        return nullptr;
    // Beside the controller's window and its message bubbles, which stand at the top left.
    if (place && plugin->Command("place 400 300 600 400") != "done place 400 300 600 400")
        return nullptr;
    return plugin;
}

// The parts of a text between the separator.
inline std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;)
    {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

} // namespace valuetest
