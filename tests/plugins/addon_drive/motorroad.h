// The motor plug-in on the whole road: the simulator, the real controller and addon_drive started
// as the controller starts it, each with a home of its own; the names of its form's fields.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/controller/app/road/road.h"
#include "tests/plugins/shared/plotpluginprocess.h"

namespace motortest
{

using plottest::PlotPluginProcess;

inline std::string Field(const std::string& state, const std::string& key)
{
    return PlotPluginProcess::Field(state, key);
}

class MotorRoad
{
public:
    explicit MotorRoad(const std::string& tag, const std::vector<std::string>& simArgs = {},
                       const std::string& model = "VXM240")
        : m_road(tag, {}, simArgs, model)
    {
    }
    bool Ok() const { return m_road.Ok(); }
    apptest::Road& R() { return m_road; }

    // language: the settings' language number (56 English, 87 German).
    PlotPluginProcess& Start(int language = 56, const std::vector<std::string>& moreEnv = {})
    {
        const std::string dir = m_road.Home() + "/drive" + std::to_string(m_plugins.size());
        std::filesystem::create_directories(dir + "/home");
        std::ofstream(dir + "/home/.Juvano") << "[misc]\nlanguage=" << language << "\n";
        std::vector<std::string> env = {"HOME=" + dir + "/home", "JUVANO_SHM_NAME=" + m_road.Shm(),
                                        "JUVANO_SEM_PREFIX=" + m_road.Shm() + "_sem_"};
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());
        m_plugins.push_back(std::make_unique<PlotPluginProcess>(
            std::string(JUVANO_APP_DIR) + "/plugins/addon_drive", dir,
            std::vector<std::string>{"-p", std::to_string(m_road.Port())}, env, JUVANO_APP_DIR));
        return *m_plugins.back();
    }

    // Waits until the plug-in holds exclusive access and knows the model; its state then.
    static std::string WaitExclusive(PlotPluginProcess& p)
    {
        std::string state;
        apptest::WaitUntil(
            [&]
            {
                state = p.State();
                return Field(state, "exclusive") == "1" && Field(state, "sc") != "0";
            },
            60);
        return state;
    }

private:
    std::vector<std::unique_ptr<PlotPluginProcess>> m_plugins;
    apptest::Road m_road;
};

inline const char* const kNames[] = {"pn", "nn", "pz", "fn", "un", "jn", "cn", "rk", "mk"};

// The nine parameters of a motor typed into its fields, as a user fills them in; true when each
// was taken.
inline bool TypeMotorParameters(PlotPluginProcess& motor)
{
    const char* const values[] = {"5500", "1450", "4", "50", "400", "11.2", "0.82", "1.3", "0"};
    for (size_t i = 0; i < 9; ++i)
    {
        const std::string line = "type " + std::string(kNames[i]) + " " + values[i];
        if (motor.Command(line) != "done " + line)
            return false;
    }
    return true;
}

// The parameters saved through the tool bar's save button into the path the file dialog is
// answered with, until a box tells how it went; what the plug-in noted.
inline std::string SaveParametersAs(PlotPluginProcess& motor, const std::string& path)
{
    EXPECT_EQ(motor.Command("answer " + path), "done answer " + path);
    EXPECT_EQ(motor.Command("tool 6006"), "done tool 6006");
    EXPECT_TRUE(motor.WaitNotes([](const std::vector<std::string>& notes)
                                { return PlotPluginProcess::Count(notes, "box ") > 0; }));
    return motor.NotesText();
}

// Waits until the plug-in took up its first mode switch (and showed its refusal, if any), so
// that no box of its start takes a reply meant for a later one.
inline bool WaitSettled(PlotPluginProcess& p)
{
    return p.WaitNotes(
        [](const std::vector<std::string>& notes)
        {
            for (size_t i = 0; i < notes.size(); ++i)
                if (notes[i].rfind("mode ", 0) == 0)
                {
                    if (notes[i].find(" status 0 ") != std::string::npos)
                        return true;
                    for (size_t j = i + 1; j < notes.size(); ++j)
                        if (notes[j].rfind("box ", 0) == 0)
                            return true;
                }
            return false;
        },
        60000);
}

} // namespace motortest
