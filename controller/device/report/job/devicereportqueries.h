// The report's questions to a real instrument connection. Once the instrument has gone silent
// (VXMSession), or when the connection is not open at all, nothing is asked: queries fail at once
// and the channel lists and group count are empty, so the rest of the report is made without
// waiting.
#pragma once

#include "controller/device/report/template/reportengine.h"
#include "controller/device/settings/vxmconfigdevice.h"

#include <functional>

namespace yrk
{

class DeviceReportQueries : public ReportQueries
{
public:
    explicit DeviceReportQueries(VXMConfigDevice& device) : m_device(device) {}

    // Called once, the first time the instrument is found silent or not connected.
    std::function<void()> onSilent;

    int Query(const wxString& query, wxString& answer) override;
    std::vector<int> QueryChannels() override;
    std::vector<int> GetGroupChannels() override;
    int GetGroupCount() override;
    int GetChannelCount();

    // True when the instrument has gone silent or is not connected (and reports it once).
    bool CheckSilent();
    // Something the report asked was not read for that reason.
    bool AnyUnread() const { return m_reported; }

private:
    VXMConfigDevice& m_device;
    bool m_reported = false;
};

} // namespace yrk
