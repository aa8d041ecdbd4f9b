// The menu descriptions the simulated instrument writes, taken straight from its core (no
// transport): every page of every model in a few states of its settings.
#pragma once

#include "controller/menus/core/vxmmenuio.h"
#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/model/commanddb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menustest
{

struct Authored
{
    std::string name; // model, state and page, for messages
    std::string text; // as the reader gets it: double quotes removed
};

inline yrk::sim::Instrument MakeInstrument(const std::string& model,
                                           std::map<std::string, std::string> presets = {})
{
    yrk::sim::CommandSetOptions options;
    std::string error;
    EXPECT_TRUE(yrk::sim::LoadCommandDatabase(JUVANO_APP_DIR "/dist/vxmcommands.db", model,
                                              options.database, error))
        << error;
    yrk::sim::InstrumentConfig config;
    config.model = model;
    config.presets = std::move(presets);
    return yrk::sim::Instrument(config, yrk::sim::BuildCommandTable(options));
}

inline std::vector<Authored> AuthoredDescriptions()
{
    std::vector<Authored> all;
    const struct
    {
        const char* model;
        const char* state;
        const char* commands;
        std::map<std::string, std::string> presets;
    } states[] = {
        {"VXM12", "default", "", {}},
        {"VXM240", "default", "", {}},
        {"VXM360", "default", "", {}},
        {"VXM240", "transients", "MODE 4;UAM2 0;IAM3 0;WIRE 1 0;UTXT \"it's\nthree\nlines\"", {}},
        {"VXM360", "transients", "MODE 4;UAM1 0;WIRE 10 1", {{"channels", "1,2,7"}}},
    };
    for (const auto& s : states)
    {
        yrk::sim::Instrument inst = MakeInstrument(s.model, s.presets);
        inst.ExecuteLine(s.commands);
        for (int page = 13; page <= 16; ++page)
        {
            std::string answer = inst.ExecuteLine("*tst? " + std::to_string(page));
            if (!answer.empty() && answer.back() == '\n')
                answer.pop_back();
            all.push_back({std::string(s.model) + " " + s.state + " *tst? " + std::to_string(page),
                           yrk::RemoveDoubleQuotes(answer)});
        }
    }
    return all;
}

} // namespace menustest
