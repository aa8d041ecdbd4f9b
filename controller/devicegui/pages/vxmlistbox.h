// The HTML list of the instruments a device search found: a picture of each model (greyed while
// not validated), model, serial number, firmware and how it is reached.
#pragma once

#include "controller/device/link/devicedata.h"

#include <wx/htmllbox.h>

namespace yrk
{

class VXMListBox : public wxHtmlListBox
{
public:
    // The pictures come from the archive (dist/vxmlistbox.rsc of the application).
    VXMListBox(const wxString& archive, wxWindow* parent, wxWindowID id = wxID_ANY,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0, const wxString& name = "wxVListBox");

    void AddDevice(const DeviceData& device);
    void Clear();
    // The selected item's instrument; nullptr when no item is selected.
    const DeviceData* GetSelectedDevice() const;
    // nullptr for an index at or beyond the item count.
    const DeviceData* GetDevice(size_t index) const;
    DeviceDataArray GetDevices() const { return m_devices; }

protected:
    wxString OnGetItem(size_t index) const override;

private:
    wxString m_archive;
    DeviceDataArray m_devices;
};

} // namespace yrk
