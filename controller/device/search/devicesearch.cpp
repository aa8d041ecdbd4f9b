/*
 * Runs one search thread at a time and keeps its criteria and counts. Start copies the criteria
 * into a fresh SearchParameters, which the thread reads and writes through a raw pointer, so that
 * object is replaced only while no thread exists. Wait or Stop must collect the thread before
 * another Start succeeds and before the counts become readable.
 */
#include "controller/device/search/devicesearch.h"

#include "controller/device/search/searchthreads.h"

namespace yrk
{

bool MatchesCriteria(const SearchParameters& criteria, const DeviceData& identity)
{
    const std::pair<const wxString*, const wxString*> fields[] = {
        {&criteria.manufacturer, &identity.GetManufacturer()},
        {&criteria.model, &identity.GetModel()},
        {&criteria.serialNumber, &identity.GetSerialNumber()},
        {&criteria.firmware, &identity.GetFirmware()},
    };
    for (const auto& [criterion, field] : fields)
    {
        if (criterion->empty())
            continue;
        // A substring is enough: the criterion "bc1" accepts the field "ABC10".
        if (!field->Upper().Contains(criterion->Upper()))
            return false;
    }
    return true;
}

DeviceSearch::DeviceSearch() : m_sender(std::make_unique<YRKEventSender>())
{
}

DeviceSearch::~DeviceSearch()
{
    // Members are destroyed in reverse order, so the sender would go before the thread that posts
    // through it; stopping the thread here comes first.
    if (m_thread)
        Stop();
}

int DeviceSearch::SetHandler(wxEvtHandler* target)
{
    return m_sender->SetHandler(target);
}

int DeviceSearch::Start(const wxString& manufacturer, const wxString& model,
                        const wxString& serialNumber, const wxString& firmware,
                        const wxString& interfaces, const wxString& parameters)
{
    if (m_thread)
        return -1;
    auto p = std::make_unique<SearchParameters>();
    p->manufacturer = manufacturer;
    p->model = model;
    p->serialNumber = serialNumber;
    p->firmware = firmware;
    p->interfaces = interfaces;
    p->parameters = parameters;
    p->caseSensitive = m_caseSensitive;
    p->configuredPorts = m_configuredPorts;
    m_parameters = std::move(p);
    m_thread = std::make_unique<SearchThread>(m_parameters.get(), m_sender.get());
    if (m_thread->Run() != 0)
    {
        // A thread that did not start must not stay in m_thread, or the next Start would be
        // refused as if a search were pending. The new parameters remain, so both counts read 0.
        m_thread.reset();
        return -1;
    }
    m_threadId = m_thread->GetThreadId();
    return 0;
}

int DeviceSearch::StartAll(const wxString& interfaces, const wxString& parameters)
{
    return Start(wxString(), wxString(), wxString(), wxString(), interfaces, parameters);
}

int DeviceSearch::Stop()
{
    if (!m_thread)
        return -11;
    m_thread->Delete();
    m_thread.reset();
    return -2;
}

int DeviceSearch::Wait()
{
    if (!m_thread)
        return -11;
    const int result = m_thread->Wait();
    m_thread.reset();
    return result;
}

bool DeviceSearch::IsRunning() const
{
    return m_thread && m_thread->IsRunning();
}

int DeviceSearch::GetFoundCount() const
{
    // The thread's own copy is read only after it was joined.
    return !m_thread && m_parameters ? m_parameters->found : 0;
}

int DeviceSearch::GetUnansweredCount() const
{
    return !m_thread && m_parameters ? m_parameters->unanswered : 0;
}

} // namespace yrk
