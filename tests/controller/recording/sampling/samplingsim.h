// What the sampling tests against the simulator share: the message door as a test answers
// it, the instrument's error queue, and the lines the instrument received.
#pragma once

#include "controller/recording/sampling/samplingmessages.h"
#include "tests/controller/device/modelsim.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace yrk::test
{

// The message door as a test answers it.
struct Door
{
    std::vector<wxString> errors;
    std::vector<wxString> warnings;
    std::vector<wxString> questions; // "caption: text"
    bool yes = false;

    SamplingMessages Messages()
    {
        return {[this](const wxString& t) { errors.push_back(t); },
                [this](const wxString& t) { warnings.push_back(t); },
                [this](const wxString& t, const wxString& c)
                {
                    questions.push_back(c + ": " + t);
                    return yes;
                }};
    }
};

inline std::string ErrorQueue(ModelOnSim& sim)
{
    sim.Dev().Write("ERRALL?");
    wxString answer;
    sim.Dev().ReadLine(answer, VXMWait::Block);
    std::string text(answer.utf8_str());
    // After "FRMT 1" the answer comes as a definite-length block: "#<n><length><text>".
    if (text.size() > 2 && text[0] == '#' && std::isdigit(static_cast<unsigned char>(text[1])))
        text = text.substr(std::min(text.size(), size_t(2 + (text[1] - '0'))));
    return text;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& l : lines)
        all += l + " | ";
    return all;
}

// "FILT f;FILT f,1;...;FILT f,n-1" over the model's query channels.
inline std::string FilterLine(JVVXMBase& dev, int filter)
{
    std::string line = "FILT " + std::to_string(filter);
    for (int c = 1; c < dev.GetQueryChannelCount(); ++c)
        line += ";FILT " + std::to_string(filter) + "," + std::to_string(c);
    return line;
}

} // namespace yrk::test
