#pragma once
// What tells the three models apart, as data. Commands read these numbers; no
// command branches on the model word itself.
#include <cstdint>
#include <string>

namespace yrk::sim
{

struct ModelInfo
{
    std::string name;       // the model word of the identity
    int powerChannels;      // power channels 1..n
    int queryGroups;        // channel groups that indexed queries address (0..n-1)
    double maxSamplingRate; // samples per second
    uint32_t options;       // the "OPTN?" mask of installed options
    int scriptChannels;     // highest channel a script names ("P:13": a calculated channel)
};

// The model by its exact word; null for an unknown one.
const ModelInfo* FindModel(const std::string& name);

} // namespace yrk::sim
