// The controller's requested-value set and the decoder of the instrument's continuous output:
// the 4-byte words of each record become one row (a time stamp in milliseconds and one double
// per value), which goes to the plug-ins through shared memory in interactive mode and into
// the recording file in recording mode.
#pragma once

#include "controller/device/rqlist/jvrqlist.h"
#include "src/common/jvcommon.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace yrk
{

class JVFetchOwner;
class wxSHM;

class ValueRecordDecoder
{
public:
    // Results of AddWord.
    enum
    {
        MoreWords = 1,     // more words are due for the current request
        NextRequest = 2,   // the next request starts
        RecordComplete = 3 // call FinishRecord
    };
    // Results of FinishRecord.
    enum
    {
        RecordHandled = 1,
        RecordingFailed = 4, // appending to or flushing the recording file failed
        TimeWentBack = 5,    // the record lies before the previous one
        PluginTimeout = 6    // a plug-in did not free its slot in time
    };
    // Data types of the two pseudo values every record starts with.
    static constexpr int32_t DateType = 6; // upper 32 bits of the instrument's microseconds
    static constexpr int32_t TimeType = 7; // lower 32 bits, added

    ValueRecordDecoder(JVFetchOwner* owner, const JVRqListManager::EntryList& entries);
    ValueRecordDecoder(const ValueRecordDecoder&) = delete;
    ValueRecordDecoder& operator=(const ValueRecordDecoder&) = delete;

    // GUI thread, while no fetch thread runs: the requests of the entries, in list order; the
    // decoding state, the previous time stamp and the latest record start afresh.
    void Rebuild(const JVRqListManager::EntryList& entries);
    void Rebuild(const std::vector<JVRq>& requests);

    // Fetch thread.
    int AddWord(uint32_t word);
    int FinishRecord();
    // AddWord for each word, FinishRecord for each record completed, then onRow (when given)
    // after each record handled. 1 when every word was taken, else the first FinishRecord
    // result other than 1 (the words after that record are not taken).
    int AddWords(const uint32_t* words, size_t count, const std::function<void()>& onRow = {});

    // GUI thread. True: complete records are appended to the recording from the next one on.
    // False: one step of a step recording, the latest record is appended once; true when that
    // row went into the file.
    bool WriteRows(bool continuous);
    void SetAppendRows(bool on) { m_appendRows.store(on, std::memory_order_relaxed); }
    bool IsAppendingRows() const { return m_appendRows.load(std::memory_order_relaxed); }

    // The record being decoded (complete after FinishRecord); 0 outside it.
    double GetValue(size_t index) const;
    // The request's first value; a part of a list also where the entry holding it has it.
    double GetValueOf(const JVRq& request) const;
    double GetValueByName(const wxString& name) const;

    // Interactive mode: waits for every plug-in's slot, at most 1000 ms each; false on the
    // first that stays taken, and as soon as the stop check says the fetch thread is being
    // stopped. ReleasePlugins tells every plug-in a row is ready.
    bool WaitForPlugins();
    void ReleasePlugins();
    // Fetch thread: how its waits learn that the thread is being stopped (none: never).
    void SetStopCheck(std::function<bool()> stopRequested)
    {
        m_stopCheck = std::move(stopRequested);
    }
    // The slices of a wait for a slot, between two looks at the stop check.
    static constexpr int WaitSliceMs = 20;

    const std::vector<JVRq>& GetRequests() const { return m_requests; }
    const std::vector<double>& GetRecord() const { return m_record; }
    size_t GetValueCount() const { return m_record.size(); }
    // After FinishRecord: the record's time stamp in milliseconds.
    uint64_t GetTimeStamp() const { return m_timeStamp; }
    // A copy of the last complete record and its time stamp; false when there is none yet.
    bool GetLatestRecord(std::vector<double>& values, uint64_t& timeStamp) const;

private:
    // Position of the request's first value in the record.
    size_t FirstValueOf(size_t request) const;
    // Makes the first request at or after index that has values the current one; false when
    // none has (the first request with values is then not current either).
    bool Begin(size_t index);
    // Moves to the next request that has values; true when the record is complete.
    bool NextRequestStarts();
    void FillTimeValues(uint64_t timeMs);
    int HandOn();
    bool WaitForPlugin(wxSHM& shm, unsigned i);
    bool AppendToRecording(uint64_t timeStamp, const std::vector<double>& values);
    int64_t LocalCountToUtc(int64_t seconds);

    size_t m_request = 0;    // index of the current request
    int m_wordsDue = 0;      // words still due for it
    size_t m_valueIndex = 0; // position of the next value in the record
    std::vector<int> m_valueCounts;
    std::vector<JVRq> m_requests;
    JVFetchOwner* m_owner;
    std::vector<double> m_record;
    std::vector<double> m_latest;
    bool m_haveLatest = false;
    uint64_t m_timeStamp = 0;     // while decoding: microseconds; after FinishRecord: ms
    uint64_t m_previousStamp = 0; // the previous record's, in milliseconds
    mutable std::mutex m_lock;    // guards m_latest, m_haveLatest, m_previousStamp
    std::atomic<bool> m_appendRows{false};
    std::function<bool()> m_stopCheck;
    // The offset of local time for the quarter hour last converted.
    int64_t m_zoneBucket = INT64_MIN;
    int64_t m_zoneOffset = 0;
};

} // namespace yrk
