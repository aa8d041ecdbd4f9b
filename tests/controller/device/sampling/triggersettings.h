// The transient trigger settings a test gives each simulated model before the controller reads
// them: the set commands, the queries the sampling set-up asks them with (in its order), and
// what the transient parameters, and a recording's "transientparams" element, then hold.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace yrk::test
{

struct TriggerSetting
{
    enum Form
    {
        Single,    // "TPRE?"
        PerGroup,  // "TACR? 0;TACR? 1" (one query without an index on a one-group model)
        PerChannel // "TSRC1?;...;TSRC8?"
    };
    std::string command;
    // The item ("andconditions") or attribute ("pretrigger") of "transientparams".
    std::string key;
    Form form;
    std::vector<std::string> values;
};

// Values a float32 holds exactly, so that they read back as they were set.
inline std::vector<TriggerSetting> TriggerSettingsOf(const std::string& model)
{
    using S = TriggerSetting;
    if (model == "VXM12")
        return {{"TACR", "andconditions", S::PerGroup, {"3"}},
                {"TOCR", "orconditions", S::PerGroup, {"4"}},
                {"TLIA", "limita", S::PerGroup, {"1.5"}},
                {"TLIB", "limitb", S::PerGroup, {"-2.5"}},
                {"TDUR", "transientduration", S::PerGroup, {"0.25"}},
                {"TSRC", "signalsource", S::PerGroup, {"6"}},
                {"TDT", "dt", S::PerGroup, {"0.125"}},
                {"TDU", "dy", S::PerGroup, {"7.5"}},
                {"TDX", "overx", S::PerGroup, {"0.75"}},
                {"TPRE", "pretrigger", S::Single, {"20"}},
                {"TREC", "recordingduration", S::Single, {"0.5"}}};
    if (model == "VXM240")
        return {{"TACR", "andconditions", S::PerGroup, {"5", "6"}},
                {"TOCR", "orconditions", S::PerGroup, {"1", "2"}},
                {"TLIA", "limita", S::PerGroup, {"1.5", "2.5"}},
                {"TLIB", "limitb", S::PerGroup, {"-1.5", "-2.5"}},
                {"TDUR", "transientduration", S::PerGroup, {"0.25", "0.5"}},
                {"TRCH", "transientchannels", S::Single, {"5"}},
                {"TSRC", "signalsource", S::PerGroup, {"3", "1"}},
                {"TDT", "dt", S::PerGroup, {"0.125", "0.0625"}},
                {"TDU", "dy", S::PerGroup, {"7.5", "-7.5"}},
                {"TDX", "overx", S::PerGroup, {"0.75", "1.25"}},
                {"TPRE", "pretrigger", S::Single, {"20"}},
                {"TREC", "recordingduration", S::Single, {"0.5"}}};
    return {{"TACR", "andconditions", S::PerGroup, {"1", "2", "4", "8"}},
            {"TOCR", "orconditions", S::PerGroup, {"16", "32", "64", "128"}},
            {"TLIA", "limita", S::PerGroup, {"1.5", "2.5", "3.5", "4.5"}},
            {"TLIB", "limitb", S::PerGroup, {"-1.5", "-2.5", "-3.5", "-4.5"}},
            {"TDUR", "transientduration", S::PerGroup, {"0.25", "0.5", "0.75", "1"}},
            {"TSRC",
             "signalsource",
             S::PerChannel,
             {"100", "107", "108", "209", "305", "201", "302", "400"}},
            {"TFUN", "eventfunction", S::Single, {"3"}}};
}

inline int QueryGroupsOf(const std::string& model)
{
    return model == "VXM360" ? 4 : model == "VXM240" ? 2 : 1;
}

// One line that sets them all.
inline std::string TriggerSetLine(const std::string& model)
{
    std::string line;
    const bool indexed = QueryGroupsOf(model) > 1;
    for (const TriggerSetting& s : TriggerSettingsOf(model))
        for (size_t i = 0; i < s.values.size(); ++i)
        {
            line += line.empty() ? "" : ";";
            if (s.form == TriggerSetting::PerChannel)
                line += s.command + std::to_string(i + 1) + " " + s.values[i];
            else if (s.form == TriggerSetting::PerGroup && indexed)
                line += s.command + " " + s.values[i] + " " + std::to_string(i);
            else
                line += s.command + " " + s.values[i];
        }
    return line;
}

// The lines of one trigger set-up: the model's sampling mode, its rate, every setting, back to
// mode 0.
inline std::vector<std::string> TriggerSetupLines(const std::string& model)
{
    std::vector<std::string> lines{model == "VXM360" ? "MODE 0" : "MODE 4", "GFRQ?"};
    const int groups = QueryGroupsOf(model);
    for (const TriggerSetting& s : TriggerSettingsOf(model))
    {
        std::string query;
        if (s.form == TriggerSetting::Single || (s.form == TriggerSetting::PerGroup && groups < 2))
            query = s.command + "?";
        else
            for (size_t i = 0; i < s.values.size(); ++i)
                query += (i ? ";" : "") + s.command +
                         (s.form == TriggerSetting::PerChannel ? std::to_string(i + 1) + "?"
                                                               : "? " + std::to_string(i));
        lines.push_back(query);
    }
    lines.push_back("MODE 0");
    return lines;
}

using TriggerFields = std::map<std::string, std::vector<double>>;

// Every list of the transient parameters and the attributes the instrument gives: what the
// model was set to, empty (or 0) where the model has no such setting.
inline TriggerFields ExpectedTriggerFields(const std::string& model)
{
    TriggerFields fields;
    for (const char* list : {"andconditions", "orconditions", "limita", "limitb",
                             "transientduration", "dt", "dy", "overx", "signalsource"})
        fields[list] = {};
    fields["transientchannels"] = {0};
    fields["eventfunction"] = {0};
    for (const TriggerSetting& s : TriggerSettingsOf(model))
    {
        std::vector<double>& field = fields[s.key];
        field.clear();
        for (const std::string& v : s.values)
            field.push_back(std::stod(v));
    }
    return fields;
}

} // namespace yrk::test
