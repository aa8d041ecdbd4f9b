// The value plug-ins on the whole road: the simulator with its fixed values, the real
// controller, and a plug-in program of build/app/plugins driven through its test door. The
// plug-in gets a home of its own whose settings show nine digits, so that every value the
// simulator's formula gives is told apart from its neighbours' in a cell's text.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>

#include "src/vxmdataformatter.h"
#include "tests/controller/app/road.h"
#include "tests/plugins/valuepluginprocess.h"

namespace valuetest
{

constexpr int Digits = 9;

// The road kills its controller, whose semaphore pairs stay behind: declared before the road,
// this removes them once the road is gone.
class SemaphoreSweep
{
public:
    ~SemaphoreSweep()
    {
        if (m_prefix.empty())
            return;
        // Named semaphores live in /dev/shm as "sem." and the name without its slash.
        const std::string start = "sem." + m_prefix.substr(m_prefix[0] == '/' ? 1 : 0);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec))
            if (entry.path().filename().string().rfind(start, 0) == 0)
                std::filesystem::remove(entry.path(), ec);
    }
    void For(const apptest::Road& road) { For(road.Shm()); }
    void For(const std::string& shm) { m_prefix = shm + "_sem_"; }

private:
    std::string m_prefix;
};

// The text a value column of type 2 with this unit shows for the formula's value of record n.
inline std::string FormulaText(const std::string& name, int channel, int n, int index = -1)
{
    yrk::VXMDataFormatter formatter(Digits, ',', 2, "", true);
    return std::string(formatter.Format(apptest::Expected(name, channel, n, index)).utf8_str());
}

// The plug-in on the road, registered with the controller.
inline std::unique_ptr<ValuePluginProcess>
StartOnRoad(apptest::Road& road, const std::string& program, const std::string& tag,
            std::vector<std::string> args = {}, bool place = true)
{
    const std::string home = road.Home() + "/" + tag;
    std::filesystem::create_directories(home);
    std::ofstream(home + "/.Juvano") << "[settings]\nnumdigits=" << Digits << "\n";
    auto plugin = std::make_unique<ValuePluginProcess>(
        program, home, road.Port(), args,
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
