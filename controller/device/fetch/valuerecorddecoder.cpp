#include "controller/device/fetch/valuerecorddecoder.h"

#include "controller/device/fetch/jvfetchowner.h"
#include "src/recfile/jvrec.h"
#include "src/shm/jvshm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace yrk
{

namespace
{

constexpr uint64_t kMsPerDay = 86400000;
// Offsets between local time and UTC change only at whole quarter hours of local time.
constexpr int64_t kZoneBucketSeconds = 900;

double RawBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

double AsSigned(uint32_t word)
{
    int32_t i;
    std::memcpy(&i, &word, sizeof i);
    return i;
}

double AsFloat(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

} // namespace

ValueRecordDecoder::ValueRecordDecoder(JVFetchOwner* owner,
                                       const JVRqListManager::EntryList& entries)
    : m_owner(owner)
{
    Rebuild(entries);
}

void ValueRecordDecoder::Rebuild(const JVRqListManager::EntryList& entries)
{
    std::vector<JVRq> requests;
    requests.reserve(entries.size());
    for (const auto& entry : entries)
        requests.push_back(entry->GetRequest());
    Rebuild(requests);
}

void ValueRecordDecoder::Rebuild(const std::vector<JVRq>& requests)
{
    m_requests = requests;
    m_valueCounts.clear();
    size_t total = 0;
    for (const JVRq& request : m_requests)
    {
        // A request that names no value gets no word.
        const int count = std::max(0, request.GetValueCount());
        m_valueCounts.push_back(count);
        total += static_cast<size_t>(count);
    }
    m_record.assign(total, 0.0);
    m_valueIndex = 0;
    Begin(0);
    m_timeStamp = 0;
    m_zoneBucket = INT64_MIN;
    // A new acquisition may run on a clock that was set back meanwhile, and a step recording
    // must not append a row of the old request set.
    std::lock_guard<std::mutex> lock(m_lock);
    m_latest.clear();
    m_haveLatest = false;
    m_previousStamp = 0;
}

bool ValueRecordDecoder::Begin(size_t index)
{
    while (index < m_valueCounts.size() && m_valueCounts[index] == 0)
        ++index;
    if (index >= m_valueCounts.size())
    {
        m_request = 0;
        m_wordsDue = 0;
        return false;
    }
    m_request = index;
    m_wordsDue = m_valueCounts[index];
    return true;
}

bool ValueRecordDecoder::NextRequestStarts()
{
    if (Begin(m_request + 1))
        return false;
    Begin(0);
    return true;
}

int ValueRecordDecoder::AddWord(uint32_t word)
{
    // Without a value to fill the word has no place; no record ever completes.
    if (m_valueIndex >= m_record.size() || m_wordsDue <= 0)
        return MoreWords;
    double value;
    switch (m_requests[m_request].GetDataType())
    {
    case 1:
    case 3:
    case 4:
    case 5:
    case 8:
        value = AsSigned(word);
        break;
    case DateType:
        m_timeStamp = static_cast<uint64_t>(word) << 32;
        value = RawBits(m_timeStamp);
        break;
    case TimeType:
        m_timeStamp += word;
        value = RawBits(word);
        break;
    default:
        value = AsFloat(word);
        break;
    }
    m_record[m_valueIndex++] = value;
    if (--m_wordsDue > 0)
        return MoreWords;
    return NextRequestStarts() ? RecordComplete : NextRequest;
}

int64_t ValueRecordDecoder::LocalCountToUtc(int64_t seconds)
{
    // The instrument's count names the local civil time it shows; mktime finds the true
    // seconds since 1970 for it, daylight-saving time included. One conversion serves a
    // whole quarter hour.
    const int64_t bucket = seconds >= 0
                               ? seconds / kZoneBucketSeconds
                               : -((-seconds + kZoneBucketSeconds - 1) / kZoneBucketSeconds);
    if (bucket != m_zoneBucket)
    {
        const time_t start = static_cast<time_t>(bucket * kZoneBucketSeconds);
        std::tm civil{};
        gmtime_r(&start, &civil);
        civil.tm_isdst = -1;
        m_zoneOffset = static_cast<int64_t>(mktime(&civil)) - static_cast<int64_t>(start);
        m_zoneBucket = bucket;
    }
    return seconds + m_zoneOffset;
}

void ValueRecordDecoder::FillTimeValues(uint64_t timeMs)
{
    if (m_record.size() < 2)
        return;
    const int64_t seconds = LocalCountToUtc(static_cast<int64_t>(timeMs / 1000));
    m_record[0] = seconds < 0 || seconds >= 2147483647 ? -1.0 : static_cast<double>(seconds);
    m_record[1] = static_cast<double>(timeMs % kMsPerDay);
}

int ValueRecordDecoder::FinishRecord()
{
    m_valueIndex = 0;
    // The date and time words carry microseconds; the previous record's stamp is held in
    // milliseconds, so the two are compared in milliseconds: any step back of the
    // instrument's clock ends the acquisition.
    const uint64_t t = m_timeStamp / 1000;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (t < m_previousStamp)
            return TimeWentBack;
    }
    m_timeStamp = t;
    FillTimeValues(t);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_previousStamp = t;
        m_latest = m_record;
        m_haveLatest = true;
    }
    return HandOn();
}

int ValueRecordDecoder::HandOn()
{
    if (!m_owner)
        return RecordHandled;
    const int mode = m_owner->GetMode();
    if (mode == JVMODE_INTERACTIVE)
    {
        wxSHM* shm = m_owner->GetSharedMemory();
        // Without mapped memory no plug-in can get the row: the acquisition cannot go on.
        if (!shm || !shm->IsMapped() || !WaitForPlugins())
            return PluginTimeout;
        const bool written =
            shm->WriteRow(m_timeStamp, m_record.data(), static_cast<uint32_t>(m_record.size()));
        ReleasePlugins();
        return written ? RecordHandled : PluginTimeout;
    }
    if (mode == JVMODE_RECORDING && IsAppendingRows())
        return AppendToRecording(m_timeStamp, m_record) ? RecordHandled : RecordingFailed;
    return RecordHandled;
}

bool ValueRecordDecoder::AppendToRecording(uint64_t timeStamp, const std::vector<double>& values)
{
    JVRec* rec = m_owner ? m_owner->GetRecording() : nullptr;
    if (!rec || !rec->AppendRow(timeStamp, values) || !rec->Flush())
        return false;
    // Plug-ins reading the file learn from the counter how many rows it holds.
    if (wxSHM* shm = m_owner->GetSharedMemory(); shm && shm->IsMapped())
        shm->SetCounter(rec->GetNumRows());
    return true;
}

int ValueRecordDecoder::AddWords(const uint32_t* words, size_t count,
                                 const std::function<void()>& onRow)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (AddWord(words[i]) != RecordComplete)
            continue;
        const int result = FinishRecord();
        if (result != RecordHandled)
            return result;
        if (onRow)
            onRow();
    }
    return RecordHandled;
}

bool ValueRecordDecoder::WriteRows(bool continuous)
{
    if (continuous)
    {
        SetAppendRows(true);
        return false;
    }
    std::vector<double> values;
    uint64_t timeStamp = 0;
    if (!GetLatestRecord(values, timeStamp))
        return false;
    return AppendToRecording(timeStamp, values);
}

bool ValueRecordDecoder::GetLatestRecord(std::vector<double>& values, uint64_t& timeStamp) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_haveLatest)
        return false;
    values = m_latest;
    timeStamp = m_previousStamp;
    return true;
}

double ValueRecordDecoder::GetValue(size_t index) const
{
    return index < m_record.size() ? m_record[index] : 0.0;
}

size_t ValueRecordDecoder::FirstValueOf(size_t request) const
{
    size_t position = 0;
    for (size_t i = 0; i < request; ++i)
        position += static_cast<size_t>(m_valueCounts[i]);
    return position;
}

double ValueRecordDecoder::GetValueOf(const JVRq& request) const
{
    for (size_t i = 0; i < m_requests.size(); ++i)
        if (m_requests[i] == request)
            return m_valueCounts[i] > 0 ? GetValue(FirstValueOf(i)) : 0.0;
    // One element of a list (a trigger's) joins the entry that holds the list around it: its
    // value lies at its own index within that entry.
    for (size_t i = 0; i < m_requests.size(); ++i)
    {
        const JVRq& held = m_requests[i];
        if (request.GetMinList() >= 0 && held.GetMinList() >= 0 && held.Contains(request) &&
            m_valueCounts[i] > 0)
            return GetValue(FirstValueOf(i) + size_t(request.GetMinList() - held.GetMinList()));
    }
    return 0.0;
}

double ValueRecordDecoder::GetValueByName(const wxString& name) const
{
    for (size_t i = 0; i < m_requests.size(); ++i)
        if (m_requests[i].GetDisplayName() == name)
            return m_valueCounts[i] > 0 ? GetValue(FirstValueOf(i)) : 0.0;
    return 0.0;
}

bool ValueRecordDecoder::WaitForPlugins()
{
    wxSHM* shm = m_owner ? m_owner->GetSharedMemory() : nullptr;
    if (!shm)
        return false;
    const unsigned plugins = m_owner->GetPluginCount();
    for (unsigned i = 0; i < plugins; ++i)
        if (!WaitForPlugin(*shm, i))
            return false;
    return true;
}

bool ValueRecordDecoder::WaitForPlugin(wxSHM& shm, unsigned i)
{
    // The whole wait may take a second; in slices, a stop of the acquisition does not wait it
    // out (the window that stops it waits for this thread).
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(wxSHM::PluginWaitMs);
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int slice =
            static_cast<int>(std::max<long long>(0, std::min<long long>(left, WaitSliceMs)));
        if (shm.WaitForPlugin(i, slice))
            return true;
        if (shm.GetLastWaitError() != ETIMEDOUT || (m_stopCheck && m_stopCheck()) ||
            Clock::now() >= deadline)
            return false;
    }
}

void ValueRecordDecoder::ReleasePlugins()
{
    wxSHM* shm = m_owner ? m_owner->GetSharedMemory() : nullptr;
    if (!shm)
        return;
    const unsigned plugins = m_owner->GetPluginCount();
    for (unsigned i = 0; i < plugins; ++i)
        shm->PostForPlugin(i);
}

} // namespace yrk
