// An instrument connection that knows the instrument's settings and wiring: the configuration
// it transfers, the setting commands it supports, its measuring groups and channels, and its
// installed options.
#pragma once

#include "controller/device/link/vxmdevice.h"
#include "controller/device/settings/vxmconfiguration.h"

#include <wx/arrstr.h>

#include <atomic>
#include <vector>

class wxEvtHandler;

namespace yrk
{

class VXMConfigDevice : public VXMDevice
{
public:
    VXMConfigDevice() = default;
    explicit VXMConfigDevice(const DeviceData& data);
    ~VXMConfigDevice() override;

    VXMConfigValueArray& GetConfigValues() { return m_configuration.GetValues(); }
    void SetConfigValues(const VXMConfigValueArray& values);
    VXMConfiguration& GetConfiguration() { return m_configuration; }

    // "shead? 1": 0; -1 not connected, no answer or no block header; -2 bad length field;
    // -3 the body did not arrive; -4 the body does not end in "\n".
    int QuerySettingNames(wxArrayString& names);

    // Measuring groups of the present wiring; -1 when a wiring query fails.
    int GetGroupCount();
    // Channel numbers the instrument offers (cached until Close).
    void QueryChannels(std::vector<int>& channels);
    int GetChannelCount();
    // The reference channel of each measuring group.
    void GetGroupChannels(std::vector<int>& channels);
    // The channel numbers the present wiring adds beyond the physical channels.
    void GetWiringChannels(std::vector<int>& channels);
    // The power channels of the model, ascending.
    void GetChannelList(std::vector<int>& channels);

    // "OPTN?": pairs of lines (name with ": ", then "yes"/"no"; for the VXM360 also the
    // number of power channels and of DSP boards). Kept as the option lines.
    wxArrayString QueryOptions();
    const wxArrayString& GetOptionLines() const { return m_optionLines; }
    bool ModelHasOption(int option);

    // The wiring query of a group in the present command language; group < 0: without a
    // group number.
    wxString WiringQuery(int group) const;

    // Results of Upload and Download.
    enum
    {
        TransferOk = 0,
        TransferNotConnected = -1,
        TransferStopped = -2,
        // A command and the error query after it went unanswered: the rest was not sent.
        TransferNoAnswer = -3
    };
    // Write the configuration's values into the instrument, or read them from it, one value at a
    // time in array order, with progress and error events to the handler. Failed commands are
    // reported and passed over, and named in `failed` when it is given; a set stop flag ends the
    // transfer before the next value.
    int Upload(wxEvtHandler* handler, const std::atomic<bool>* stop,
               wxArrayString* failed = nullptr);
    int Download(wxEvtHandler* handler, const std::atomic<bool>* stop,
                 wxArrayString* failed = nullptr);
    // What a transfer says when it stops on an instrument that does not answer.
    static wxString NoAnswerText();

private:
    // Appends the power channels that answer "IDNIn?"; false when a query failed.
    bool ProbePowerChannels(std::vector<int>& channels);
    // One wiring answer as text; false when the query failed.
    bool QueryWiringText(int group, wxString& answer);

    VXMConfiguration m_configuration;
    wxArrayString m_optionLines;
};

} // namespace yrk
