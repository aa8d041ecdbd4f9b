/*
 * Owns one event sender from construction to destruction and passes target changes and messages
 * straight to it, giving back the sender's own results.
 */
#include "controller/device/tools/yrkeventsource.h"

namespace yrk
{

YRKEventSource::YRKEventSource() : m_sender(std::make_unique<YRKEventSender>())
{
}

YRKEventSource::~YRKEventSource() = default;

int YRKEventSource::SetHandler(wxEvtHandler* target)
{
    return m_sender->SetHandler(target);
}

wxEvtHandler* YRKEventSource::GetHandler() const
{
    return m_sender->GetHandler();
}

int YRKEventSource::PostMessage(int value, const wxString& text)
{
    return m_sender->PostMessage(value, text, 0, 0);
}

} // namespace yrk
