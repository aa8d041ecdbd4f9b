// The IEEE 488.2 common commands and the identity of the measuring boards.
#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"

namespace yrk::sim
{

void RegisterCommonCommands(CommandTable& table)
{
    table.Add({"*IDN", false, nullptr,
               [](Instrument& inst, const Invocation&, Answer& answer)
               {
                   const auto& c = inst.Config();
                   answer.Text("YRK," + c.model + "," + c.serial + "," + c.firmware);
               }});
    // The identity of one power channel's measuring board.
    CommandDef idni{"IDNI", true, nullptr,
                    [](Instrument& inst, const Invocation& call, Answer& answer)
                    {
                        const int channel = call.suffix < 0 ? 1 : call.suffix;
                        const auto& c = inst.Config();
                        if (channel < 1 || channel > inst.Model().powerChannels)
                            answer.Text("Channel not available");
                        else
                            answer.Text("YRK," + c.model + "-PC" + std::to_string(channel) + "," +
                                        c.serial + "," + c.firmware);
                    }};
    table.Add(idni);
    table.Add({"*CLS", false, [](Instrument& inst, const Invocation&) { inst.Errors().Clear(); },
               nullptr});
    table.Add({"*RST", false, [](Instrument& inst, const Invocation&) { inst.Reset(); }, nullptr});
    // Commands run one after the other, so an operation is complete as soon as
    // the query is reached: the answer is 1 at once.
    table.Add({"*OPC", false, [](Instrument&, const Invocation&) {},
               [](Instrument&, const Invocation&, Answer& answer) { answer.Byte(1); }});
}

} // namespace yrk::sim
