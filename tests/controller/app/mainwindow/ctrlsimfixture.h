// The real main window connected to the simulated instrument, with two plug-in records the test
// answers for, and a temporary folder for recordings.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/controller/app/mainwindow/ctrlfixture.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/vxmsimprocess.h"

namespace guitest
{

class CtrlSim : public CtrlFixture
{
protected:
    void SetUp() override { m_dir = yrk::test::MakeTempDir("rec"); }
    void TearDown() override
    {
        CtrlFixture::TearDown();
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    // Two plug-ins in interactive mode, connected to the simulator, the first holding U1.
    void MakeConnected(yrk::test::SimProcess& sim)
    {
        Make(2);
        m_ctrl->ConnectForTest(sim.Link());
        ASSERT_TRUE(m_ctrl->IsInstrumentConnected());
        ASSERT_TRUE(m_ctrl->SwitchMode(JVModeOccasion::PluginConnected));
        ASSERT_EQ(m_ctrl->AddRequest(apptest::Voltage(), &Plugin(0), false), 0);
        m_sent.clear();
    }
    static off_t FileSize(const std::string& path)
    {
        struct stat st
        {
        };
        return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
    }

    std::string m_dir;
};

} // namespace guitest
