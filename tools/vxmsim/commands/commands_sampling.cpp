// The sampling memory's contents: "SACT" latches where the samples around sample 0 lie,
// "SBTR?", "SATR?" and "SCTT?" tell it, "WAVEc? q,(a:b)" sends samples a to b of channel c
// (q 4 current, 5 voltage, 6 power) as one block of float32. Sample k is the signal model at
// t = k / rate; without --deterministic a relative noise of about 1e-4 is added. Overrange
// ("OVRIc?", "OVRUc?") comes from the "overrange" preset.
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/model/modelstate.h"
#include "tools/vxmsim/model/signalmodel.h"

namespace yrk::sim
{

namespace
{

struct WaveRange
{
    int quantity = 0;
    int32_t first = 0;
    int32_t last = -1;
};

WaveRange ParseWaveRange(const std::string& argText)
{
    std::string text;
    for (char c : argText)
        if (c != ' ' && c != '\t')
            text.push_back(c);
    WaveRange range;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,(%d:%d%c", &range.quantity, &range.first, &range.last,
                    &tail) != 4 ||
        tail != ')')
        throw CommandError{kDataTypeError};
    if (range.quantity < 4 || range.quantity > 6 || range.last < range.first)
        throw CommandError{kDataOutOfRange};
    return range;
}

} // namespace

void RegisterSamplingMemoryCommands(CommandTable& table, const SamplingStateAccess& state,
                                    const SamplingRateAccess& rateOf)
{
    auto now = [] { return ModelState::Clock::now(); };
    table.Add({"SACT",
               false,
               [state, rateOf, now](Instrument& inst, const Invocation&)
               { state(inst).LatchWindow(now(), rateOf(inst)); },
               nullptr,
               {"SAMPle:ACTual"}});
    // The VXM360 counts the samples before the trigger as a positive number.
    table.Add({"SBTR",
               false,
               nullptr,
               [state](Instrument& inst, const Invocation&, Answer& answer)
               {
                   ModelState& s = state(inst);
                   const int32_t start = s.Latched().start;
                   answer.Int(s.Profile().timeBase ? -start : start);
               },
               {"SAMPle:BTRigger"}});
    table.Add({"SATR",
               false,
               nullptr,
               [state](Instrument& inst, const Invocation&, Answer& answer)
               { answer.Int(state(inst).Latched().stop); },
               {"SAMPle:ATRigger"}});
    table.Add({"SCTT",
               false,
               nullptr,
               [](Instrument&, const Invocation&, Answer& answer) { answer.Int(0); },
               {"SAMPle:TTIMe"}});

    auto noise = std::make_shared<std::mt19937>(7);
    table.Add({"WAVE",
               true,
               nullptr,
               [state, rateOf, now, noise](Instrument& inst, const Invocation& call, Answer& answer)
               {
                   const int channel = call.suffix < 0 ? 1 : call.suffix;
                   if (channel < 1 || channel > inst.Model().powerChannels)
                       throw CommandError{kDataOutOfRange};
                   const WaveRange range = ParseWaveRange(call.command.argText);
                   ModelState& s = state(inst);
                   const double rate = rateOf(inst);
                   const auto at = now();
                   if (!s.Holds(range.first, at, rate) || !s.Holds(range.last, at, rate))
                       throw CommandError{kDataOutOfRange};
                   int32_t last = range.last;
                   // A lost answer: the block arrives without its last sample.
                   if (s.TakeLostAnswer())
                       --last;
                   const bool exact = inst.Config().deterministic;
                   std::normal_distribution<double> jitter(0.0, 1e-4);
                   std::string body;
                   body.reserve(size_t(last - range.first + 1) * 4);
                   std::vector<float> values;
                   for (int32_t k = range.first; k <= last; ++k)
                   {
                       const double t = double(k) / rate;
                       const double u = SignalModel::Voltage(channel, t);
                       const double i = SignalModel::Current(channel, t);
                       double v = range.quantity == 5 ? u : range.quantity == 4 ? i : u * i;
                       if (!exact)
                           v *= 1.0 + jitter(*noise);
                       values.push_back(float(v));
                   }
                   if (inst.Format() == OutputFormat::Binary)
                   {
                       body.resize(values.size() * 4);
                       if (!values.empty())
                           std::memcpy(&body[0], values.data(), body.size());
                       // One block for the whole range, the line's end with it.
                       answer.Raw(DefiniteLengthBlock(body) + "\n");
                       return;
                   }
                   for (float v : values)
                       answer.Float(v);
               },
               {"SAMPle:WAVE"}});

    for (char letter : {'I', 'U'})
    {
        table.Add({std::string("OVR") + letter,
                   true,
                   nullptr,
                   [state, letter](Instrument& inst, const Invocation& call, Answer& answer)
                   {
                       const int channel = call.suffix < 0 ? 1 : call.suffix;
                       answer.Float(state(inst).Overrange(letter, channel));
                   },
                   {std::string("SENSe:OVERrange:") + letter}});
    }
}

} // namespace yrk::sim
