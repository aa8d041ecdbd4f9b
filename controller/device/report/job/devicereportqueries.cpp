/*
 * Passes the report's questions on to the device and drops what comes back once silence has set
 * in. CheckSilent runs before each device call, so that nothing is sent in vain, and again after
 * it, because the silence may begin during that very call.
 */
#include "controller/device/report/job/devicereportqueries.h"

namespace yrk
{

bool DeviceReportQueries::CheckSilent()
{
    if (!VXMSession::IsSilent() && m_device.IsConnected())
        return false;
    if (!m_reported)
    {
        // The flag is set before the hook runs, so a hook that itself ends up in CheckSilent does
        // not call it again.
        m_reported = true;
        if (onSilent)
            onSilent();
    }
    return true;
}

int DeviceReportQueries::Query(const wxString& query, wxString& answer)
{
    if (CheckSilent())
    {
        answer.clear();
        return -1;
    }
    const int result = m_device.Query(query, answer);
    // This only records and reports a silence that began during the query; the device's own result
    // is returned unchanged.
    CheckSilent();
    return result;
}

std::vector<int> DeviceReportQueries::QueryChannels()
{
    std::vector<int> channels;
    if (!CheckSilent())
        m_device.QueryChannels(channels);
    // A list cut short by the silence is no list of the instrument's channels.
    if (CheckSilent())
        channels.clear();
    return channels;
}

std::vector<int> DeviceReportQueries::GetGroupChannels()
{
    std::vector<int> channels;
    if (!CheckSilent())
        m_device.GetGroupChannels(channels);
    if (CheckSilent())
        channels.clear();
    return channels;
}

int DeviceReportQueries::GetGroupCount()
{
    if (CheckSilent())
        return 0;
    const int count = m_device.GetGroupCount();
    return CheckSilent() ? 0 : count;
}

int DeviceReportQueries::GetChannelCount()
{
    if (CheckSilent())
        return 0;
    const int count = m_device.GetChannelCount();
    return CheckSilent() ? 0 : count;
}

} // namespace yrk
