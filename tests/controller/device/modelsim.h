// A model object connected to a simulated instrument of its model, and the command lines
// the instrument received, for comparing what an operation sent.
#pragma once

#include "controller/device/models/jvvxmbase.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace yrk::test
{

class ModelOnSim
{
public:
    // binary: answers as definite-length blocks ("FRMT 1"), as the controller runs after
    // connecting; else text answers ("FRMT 0").
    // deviceModel: the model word of the object, when it is to differ from the instrument's.
    // interfaceType: serial over the pseudo-terminal, or (buffered) GPIB through the double.
    explicit ModelOnSim(const std::string& model, bool binary = true,
                        std::vector<std::string> simArgs = {}, std::string deviceModel = "",
                        int interfaceType = INTERFACE_SERIAL)
        : m_sim(SimOptions{model, std::move(simArgs), interfaceType != INTERFACE_SERIAL})
    {
        const wxString idn =
            wxString::Format("YRK,%s,123456,1.180", deviceModel.empty() ? model : deviceModel);
        DeviceData data(idn, m_sim.Link(), 115200, INTERFACE_SERIAL);
        if (interfaceType != INTERFACE_SERIAL)
        {
            UseGpibDouble({m_sim.GpibSocket()});
            data = DeviceData(idn, "gpib0", SimOptions{}.address, interfaceType);
        }
        m_dev.reset(CreateModelObject(data));
        if (!m_dev || m_dev->Connect() != 0)
            throw std::runtime_error("cannot connect to the simulator");
        m_dev->SetLanguage(VXMDevice::kLanguageShort);
        m_dev->Send(binary ? "FRMT 1" : "FRMT 0");
        Mark();
    }

    JVVXMBase& Dev() { return *m_dev; }
    SimProcess& Sim() { return m_sim; }

    // Forgets the lines received so far.
    void Mark() { Sent(); }

    // The lines received since the last Mark or Sent. A settling "*OPC?" is answered only
    // after every line before it was handled; it is itself left out.
    std::vector<std::string> Sent()
    {
        m_dev->Write("*OPC?");
        wxString answer;
        m_dev->ReadLine(answer);
        const std::vector<std::string> all = m_sim.LoggedLines();
        std::vector<std::string> lines;
        for (size_t i = m_mark; i + 1 < all.size(); ++i)
            lines.push_back(all[i]);
        m_mark = all.size();
        return lines;
    }

private:
    SimProcess m_sim;
    std::unique_ptr<JVVXMBase> m_dev;
    size_t m_mark = 0;
};

} // namespace yrk::test
