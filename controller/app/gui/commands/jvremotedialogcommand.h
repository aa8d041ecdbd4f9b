// The controller's remote configuration: the instrument's own menu pages shown in a modal dialog
// over the controller's instrument transport, every exchange asked through its instrument session.
#pragma once

#include "controller/menus/core/vxmmenuio.h"

#include <wx/string.h>

class wxWindow;

namespace yrk
{

class VXMDevice;
class wxIOBase;

// The menus' exchanges through the connection's session: its waits, an instrument found silent
// (asked nothing more, told once by the job), the program's end.
class JVRemoteMenuAsker : public VXMMenuAsker
{
public:
    explicit JVRemoteMenuAsker(VXMDevice& device) : m_device(device) {}
    VXMLineRead Ask(VXMMenuQuestion kind, const std::string& question, std::string& answer,
                    const std::function<void()>& afterWrite = nullptr) override;
    bool Send(const std::string& line) override;

private:
    VXMDevice& m_device;
};

// Shows the dialog until the user closes it; its polls end with it, so the caller has the
// transport to itself again afterwards. An instrument found silent by the dialog's first
// question gets no dialog: the job tells the user.
void JVRunRemoteDialog(wxWindow* parent, const wxString& title, wxIOBase* transport,
                       VXMMenuAsker* asker, int timeoutMs, const wxString& windowName);

} // namespace yrk
