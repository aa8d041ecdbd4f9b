#include "controller/device/settings/vxmconfigdevice.h"
#include "controller/device/tools/datastring.h"
#include "src/common/jvcommon.h"

#include "platform/io/deadline.h"

#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace yrk
{

namespace
{

// Portions in which the "shead? 1" body is read.
constexpr size_t kSettingNamesPortion = 1024;

// A wiring answer read as a decimal integer; an answer without digits reads as 0.
long WiringNumber(const wxString& answer)
{
    const std::string text = ToLatin1(answer);
    return std::strtol(text.c_str(), nullptr, 10);
}

int GroupsOfWiring(long w)
{
    if (w == -1)
        return 0;
    if (w == 0 || w == 8 || w == 9 || (w >= 11 && w <= 14))
        return 1;
    return 2;
}

// The channels a VXM360 group's wiring adds from its offset o (9 for group 0, 12 for 1).
std::vector<int> OffsetChannels(const wxString& w, int o)
{
    if (w == "2")
        return {o, o + 1};
    if (w == "3" || w == "4" || w == "5" || w == "12" || w == "13" || w == "14")
        return {o, o + 1, o + 2};
    if (w == "9")
        return {o};
    if (w == "15")
        return {o, o + 2};
    return {};
}

// The sum channels of a VXM360 group's wiring, from s (15 for group 0, 17 for 1).
std::vector<int> SumChannels(const wxString& w, int s)
{
    if (w == "2")
        return {s, s + 1};
    for (const char* one : {"0", "1", "11", "3", "4", "5", "12", "13", "14", "9", "15"})
        if (w == one)
            return {s};
    return {};
}

void Append(std::vector<int>& list, const std::vector<int>& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

VXMConfigDevice::VXMConfigDevice(const DeviceData& data) : VXMDevice(data)
{
}

VXMConfigDevice::~VXMConfigDevice() = default;

void VXMConfigDevice::SetConfigValues(const VXMConfigValueArray& values)
{
    m_configuration.SetValues(values);
}

int VXMConfigDevice::QuerySettingNames(wxArrayString& names)
{
    if (!IsConnected())
        return -1;
    FlushInput();
    Write("shead? 1");
    wxString header;
    if (ReadAnswer(header) < 0 || !header.StartsWith("#"))
        return -1;
    if (header.length() < 2 || header[1] < '0' || header[1] > '9')
        return -2;
    const size_t digits = static_cast<size_t>(header[1].GetValue() - '0');
    const wxString lengthText = header.Mid(2);
    unsigned long length = 0;
    // The list is one of the instrument's answers, and no answer of it is longer.
    if (lengthText.length() != digits || digits == 0 || !lengthText.ToCULong(&length) ||
        length > kVXMLongestAnswer)
    {
        // The body that follows the refused header is not read.
        NoteAnswerLeft();
        return -2;
    }

    wxIOBase* io = GetIO();
    if (io == nullptr)
        return -3;
    DataString body;
    char portion[kSettingNamesPortion];
    // The body must keep arriving: a block's time-out without a new byte ends the read.
    const long stallMs = VXMWaitMs(VXMWait::Block);
    Deadline stall(stallMs);
    while (static_cast<unsigned long>(body.Length()) < length)
    {
        const int got = io->Read(portion, sizeof portion);
        if (got < 0)
            return -3;
        if (got > 0)
        {
            body.Append(portion, got);
            stall = Deadline(stallMs);
            continue;
        }
        // An instrument that announced more than it sends must not hold us forever.
        if (stall.Expired() || VXMSession::IsCancelled())
        {
            NoteAnswerLeft();
            return -3;
        }
        wxMilliSleep(5);
    }
    if (body.IsEmpty() || *body.At(body.Length() - 1) != '\n')
        return -4;
    names = wxStringTokenize(FromLatin1(body.Data(), static_cast<size_t>(body.Length())), "\n",
                             wxTOKEN_STRTOK);
    return 0;
}

wxString VXMConfigDevice::WiringQuery(int group) const
{
    const bool shortLanguage = GetLanguage() == kLanguageShort;
    wxString query = shortLanguage ? "WIRE?" : ":SENS:WIR?";
    if (group >= 0)
        query += wxString::Format(" %d", group);
    return query;
}

bool VXMConfigDevice::QueryWiringText(int group, wxString& answer)
{
    return Query(WiringQuery(group), answer) == 0;
}

int VXMConfigDevice::GetGroupCount()
{
    const wxString model = GetModel();
    if (model == "VXM12")
        return m_groupCount = 1;
    const int groups = model == "VXM360" ? 2 : 1;
    int count = 0;
    for (int g = 0; g < groups; ++g)
    {
        wxString answer;
        if (!QueryWiringText(g, answer))
            return m_groupCount = -1;
        count += GroupsOfWiring(WiringNumber(answer));
    }
    return m_groupCount = count;
}

void VXMConfigDevice::QueryChannels(std::vector<int>& channels)
{
    if (!m_channelList.empty())
    {
        channels = m_channelList;
        return;
    }
    const wxString model = GetModel();
    if (model == "VXM12")
        m_channelList = {1};
    else if (model == "VXM240")
        m_channelList = {1, 2, 3, 4};
    else if (model == "VXM360")
    {
        const bool complete = ProbePowerChannels(m_channelList);
        for (int g = 0; g < 2 && complete; ++g)
        {
            const int o = 9 + 3 * g;
            const int s = 15 + 2 * g;
            wxString w;
            if (!QueryWiringText(g, w))
                break;
            Append(m_channelList, OffsetChannels(w, o));
            Append(m_channelList, SumChannels(w, s));
        }
    }
    channels = m_channelList;
}

int VXMConfigDevice::GetChannelCount()
{
    if (m_channelList.empty())
    {
        std::vector<int> channels;
        QueryChannels(channels);
    }
    return static_cast<int>(m_channelList.size());
}

void VXMConfigDevice::GetGroupChannels(std::vector<int>& channels)
{
    channels.clear();
    const wxString model = GetModel();
    if (model == "VXM12")
        channels = {1};
    else if (model == "VXM240")
    {
        channels = {1};
        if (GetGroupCount() > 1)
            channels.push_back(4);
    }
    else if (model == "VXM360")
    {
        channels = {1};
        std::vector<int> present;
        QueryChannels(present);
        auto firstOf = [&](std::initializer_list<int> candidates)
        {
            for (int c : candidates)
                if (Contains(present, c))
                {
                    channels.push_back(c);
                    return;
                }
        };
        if (GetGroupCount() > 3)
            firstOf({8, 7, 6});
        if (GetGroupCount() > 2)
            channels.push_back(5);
        if (GetGroupCount() > 1)
            firstOf({4, 3, 2});
    }
}

void VXMConfigDevice::GetWiringChannels(std::vector<int>& channels)
{
    channels.clear();
    const wxString model = GetModel();
    if (model == "VXM240")
    {
        wxString w;
        if (!QueryWiringText(-1, w))
            return;
        if (w == "2")
            channels = {5, 6};
        else if (w == "3" || w == "4" || w == "5")
            channels = {5, 6, 7};
        else if (w == "6" || w == "7")
            channels = {5, 6, 7, 8, 9, 10, 11, 12};
    }
    else if (model == "VXM360")
    {
        for (int g = 0; g < 2; ++g)
        {
            const int o = 9 + 3 * g;
            wxString w;
            if (!QueryWiringText(g, w))
                return;
            Append(channels, OffsetChannels(w, o));
        }
    }
}

bool VXMConfigDevice::ProbePowerChannels(std::vector<int>& channels)
{
    for (int n = 1; n <= 8; ++n)
    {
        wxString answer;
        if (Query(wxString::Format("IDNI%d?", n), answer) != 0)
            return false;
        if (!answer.Contains("Channel not available"))
            channels.push_back(n);
    }
    return true;
}

void VXMConfigDevice::GetChannelList(std::vector<int>& channels)
{
    channels.clear();
    const wxString model = GetModel();
    if (model == "VXM12")
        channels = {1};
    else if (model == "VXM240")
        channels = {1, 2, 3, 4};
    else if (model == "VXM360")
    {
        // The installed power channels are those that answer their identity query. The
        // channel cache is not filled from here: its wiring answers are read as text, and
        // this list is also asked while the instrument answers in binary blocks (the
        // sampling memory), which would leave a cache without the wiring's channels.
        if (m_channelList.empty())
            ProbePowerChannels(channels);
        else
            for (int c : m_channelList)
                if (c >= 1 && c <= 8)
                    channels.push_back(c);
        std::sort(channels.begin(), channels.end());
    }
}

} // namespace yrk
