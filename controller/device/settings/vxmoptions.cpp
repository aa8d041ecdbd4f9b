// The installed options of the instrument ("OPTN?") as the problem report lists them.
#include "controller/device/settings/vxmconfigdevice.h"
#include "src/common/jvcommon.h"

#include <wx/intl.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace yrk
{

namespace
{

// Names of the options 0 to 23; number 18 is reserved and listed nowhere.
const char* OptionName(int option)
{
    // The index is the option number, so the entries must keep their order, and the nullptr holds
    // the place of 18. wxTRANSLATE only marks a text for the catalogue; QueryOptions translates it
    // when it builds the line.
    static const char* const kNames[24] = {
        wxTRANSLATE("Harmonic analysis"),
        wxTRANSLATE("Flicker measurement"),
        wxTRANSLATE("Transient recording"),
        wxTRANSLATE("Sampling memory"),
        wxTRANSLATE("Motor inputs"),
        wxTRANSLATE("Digital inputs"),
        wxTRANSLATE("Analogue outputs"),
        wxTRANSLATE("GPIB interface"),
        wxTRANSLATE("Ethernet interface"),
        wxTRANSLATE("USB interface"),
        wxTRANSLATE("Printer interface"),
        wxTRANSLATE("Script form"),
        wxTRANSLATE("Energy integration"),
        wxTRANSLATE("CE harmonics"),
        wxTRANSLATE("Interharmonics"),
        wxTRANSLATE("External synchronisation"),
        wxTRANSLATE("Process signal interface"),
        wxTRANSLATE("Star point adapter"),
        nullptr,
        wxTRANSLATE("Current sensor supply"),
        wxTRANSLATE("Extended sampling memory"),
        wxTRANSLATE("Frequency analysis"),
        wxTRANSLATE("Torque and speed"),
        wxTRANSLATE("Data logger"),
    };
    return option >= 0 && option < 24 ? kNames[option] : nullptr;
}

// The option numbers each model reports, as bit masks.
constexpr uint32_t kOptionsVXM12 = 0x00003AAFu;  // 0-3, 5, 7, 9, 11-13
constexpr uint32_t kOptionsVXM240 = 0x00FBFFFFu; // 0-17, 19-23
constexpr uint32_t kOptionsVXM360 = 0xFFFBFFFFu; // all but 18, with the channel and DSP counts

// i must be 0 to 31: shifting a 32-bit value by 32 or more is undefined, so ModelHasOption checks
// the range first.
bool Bit(uint32_t mask, int i)
{
    return (mask >> i) & 1u;
}

} // namespace

bool VXMConfigDevice::ModelHasOption(int option)
{
    if (option < 0 || option > 31)
        return false;
    const wxString model = GetModel();
    if (model == "VXM12")
        return Bit(kOptionsVXM12, option);
    if (model == "VXM240")
        return Bit(kOptionsVXM240, option);
    if (model == "VXM360")
        return Bit(kOptionsVXM360, option);
    return false;
}

// The model decides which lines appear, the answer only what they say. After a failed query or an
// answer without a number the mask stays 0, so options are listed as "no" and counts as 0. An
// unknown model gets no lines.
wxArrayString VXMConfigDevice::QueryOptions()
{
    m_optionLines.clear();
    uint32_t mask = 0;
    wxString answer;
    if (Query("OPTN?", answer) == 0)
    {
        const std::string text = ToLatin1(answer);
        char* end = nullptr;
        // Read in 64 bits because a mask with bit 31 set, such as 2147483648, would be cut to
        // 2147483647 where long has 32 bits. The cast keeps the low 32 bits, so -1 gives the same
        // mask as 4294967295.
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (end != text.c_str())
            mask = static_cast<uint32_t>(value);
    }
    unsigned powerChannels = 0;
    unsigned dspBoards = 0;
    for (int i = 0; i < 32; ++i)
    {
        if (!ModelHasOption(i))
            continue;
        const bool installed = Bit(mask, i);
        if (i < 24)
        {
            const char* name = OptionName(i);
            if (name == nullptr)
                continue;
            m_optionLines.Add(wxGetTranslation(name) + ": ");
            m_optionLines.Add(installed ? _("yes") : _("no"));
        }
        else if (i < 28)
        {
            // Bits 24 to 27 form a number from 0 to 15: bits 24 and 26 add 1 and 4, giving 5. The
            // sum is complete only at bit 27, where it is written.
            if (installed)
                powerChannels += 1u << (i - 24);
            if (i == 27)
            {
                m_optionLines.Add(_("Number of power channels") + ": ");
                m_optionLines.Add(wxString::Format("%u", powerChannels));
            }
        }
        else
        {
            if (installed)
                dspBoards += 1u << (i - 28);
            if (i == 31)
            {
                m_optionLines.Add(_("Number of DSP-Boards") + ": ");
                // Summed like the power channels, then halved: bits 29 and 30 make 2 + 4 = 6,
                // shown as 3.
                m_optionLines.Add(wxString::Format("%u", dspBoards / 2));
            }
        }
    }
    return m_optionLines;
}

} // namespace yrk
