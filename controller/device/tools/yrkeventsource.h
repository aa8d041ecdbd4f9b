// An object that reports to a window through device-tool events of its own, with no thread
// of its own: the configuration tool's action controller is one.
#pragma once

#include "controller/device/tools/yrkevent.h"

#include <memory>

namespace yrk
{

class YRKEventSource
{
public:
    // The sender starts without a target.
    YRKEventSource();
    virtual ~YRKEventSource();
    YRKEventSource(const YRKEventSource&) = delete;
    YRKEventSource& operator=(const YRKEventSource&) = delete;

    int SetHandler(wxEvtHandler* target);
    wxEvtHandler* GetHandler() const;
    // YRKEVT_MESSAGE with thread id and user value 0; the result of the sender's post.
    int PostMessage(int value, const wxString& text);

protected:
    YRKEventSender& Sender() { return *m_sender; }

private:
    std::unique_ptr<YRKEventSender> m_sender;
};

} // namespace yrk
