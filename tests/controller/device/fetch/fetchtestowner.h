// The owner of a record decoder and fetch thread in tests: answers what the main window answers
// (mode, shared memory, recording, plug-in count, transport), decodes the words as the main
// window does, and keeps every event queued to it for the test to look at.
#pragma once

#include "controller/device/fetch/jvfetchowner.h"
#include "controller/device/fetch/valuerecorddecoder.h"
#include "src/common/jvcommon.h"
#include "src/threads/jvevent.h"
#include "tests/support/timezone.h"
#include "tests/support/waitscale.h"

#include <wx/event.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace yrk::test
{

// A request in every mode with the given data type; a list when first >= 0.
inline JVRq TypedRq(const wxString& name, int32_t type, int channel = -1, int first = -1,
                    int last = -1, const wxString& requestString = wxString())
{
    JVRq request;
    request.SetName(name);
    request.SetRequestString(requestString.empty() ? name : requestString);
    // The decoder gives a request without modes no word, so a mode list left empty here would move
    // the values behind it forward by one.
    request.SetModes(MeasuringModeList(31));
    request.SetDataType(type);
    request.SetChannel(channel);
    // With the default -1 and -1 the request is a single value; first 1 and last 3 make it a list
    // that takes three words, one per element.
    request.SetList(first, last);
    return request;
}

// Has to come directly before TimeRq in the request list, because ClockWords puts the upper half
// of the clock first.
inline JVRq DateRq()
{
    return TypedRq("DATE_MS", ValueRecordDecoder::DateType, -1, -1, -1, "*TST? 20");
}
inline JVRq TimeRq()
{
    return TypedRq("TIME_MS", ValueRecordDecoder::TimeType, -1, -1, -1, "*TST? 21");
}

// The two words the instrument sends for a clock reading in microseconds.
inline std::vector<uint32_t> ClockWords(uint64_t micros)
{
    // 3723004000 still fits in 32 bits and gives {0, 3723004000}; 1765800000000000 gives {411132,
    // 1505660928}.
    return {static_cast<uint32_t>(micros >> 32), static_cast<uint32_t>(micros & 0xFFFFFFFFu)};
}

// Keeps every queued event; waits are on a condition, never on sleeps.
class EventSink : public wxEvtHandler
{
public:
    struct Seen
    {
        wxEventType type;
        int id;
        int number;
        wxString text;
    };

    // Nothing is dispatched, so no event loop has to run. The fields are copied under the lock
    // because the fetch thread queues here while the test reads.
    void QueueEvent(wxEvent* event) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Null for an event that is no JVEvent; such an event is kept with number 0 and an
            // empty text.
            const auto* jv = dynamic_cast<const JVEvent*>(event);
            m_seen.push_back({event->GetEventType(), event->GetId(), jv ? jv->GetInt() : 0,
                              jv ? jv->GetString() : wxString()});
        }
        // QueueEvent takes ownership of the event, and since no handler will ever process it, it
        // has to be freed here, after the copy.
        delete event;
        m_changed.notify_all();
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.clear();
    }
    size_t Count(wxEventType type) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const Seen& s : m_seen)
            n += s.type == type;
        return n;
    }
    std::vector<Seen> All() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // Looks through the kept events before it sleeps, so an event that came before the call counts
    // too. For the same reason a second wait for the same type returns at once unless Clear was
    // called. False means the scaled limit has passed.
    bool WaitFor(wxEventType type, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, yrk::test::Scaled(limit),
                                  [&]
                                  {
                                      for (const Seen& s : m_seen)
                                          if (s.type == type)
                                              return true;
                                      return false;
                                  });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
};

class FetchTestOwner : public JVFetchOwner
{
public:
    // The decoder starts without requests; a test passes its own list to decoder.Rebuild before
    // any words arrive.
    FetchTestOwner() : decoder(this, JVRqListManager::EntryList{}) {}

    int GetMode() const override { return mode; }
    wxSHM* GetSharedMemory() override { return shm; }
    JVRec* GetRecording() override { return recording; }
    unsigned GetPluginCount() const override { return plugins; }
    wxIOBase* GetDeviceIO() override { return io; }
    wxEvtHandler* GetFetchEventTarget() override { return &sink; }

    // As the main window does: every word to the decoder; a failed record ends the acquisition
    // (the thread then posts the end).
    bool OnDeviceData(const uint32_t* words, size_t count) override
    {
        // Of the records 5, 4 and 6 only the first becomes a row: the callback is not run for a
        // refused record. m_mutex must not be held around this call, since the callback locks it
        // and it is not recursive.
        const int result =
            decoder.AddWords(words, count,
                             [this]
                             {
                                 std::lock_guard<std::mutex> lock(m_mutex);
                                 rows.push_back({decoder.GetTimeStamp(), decoder.GetRecord()});
                                 m_changed.notify_all();
                             });
        if (result == ValueRecordDecoder::RecordHandled)
            return true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Stored before false is returned. The thread posts the end after that, so a test that
            // has seen the end event finds the reason here.
            failure = result;
        }
        return false;
    }
    // Appends by length and not up to a zero byte, so binary data survives and portions join into
    // one string.
    void ForwardToExclusivePlugin(const char* bytes, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        forwarded.append(bytes, length);
        m_changed.notify_all();
    }

    struct Row
    {
        uint64_t timeStamp;
        std::vector<double> values;
    };
    std::vector<Row> Rows() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return rows;
    }
    std::string Forwarded() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return forwarded;
    }
    int Failure() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return failure;
    }
    // Waits for at least n rows; a test that needs an exact number compares the size of Rows()
    // afterwards.
    bool WaitRows(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, yrk::test::Scaled(limit), [&] { return rows.size() >= n; });
    }
    // Searches everything received so far, so a text cut in two by the portions is still found.
    // The text should occur only at the end of the stream, otherwise the wait is over too early.
    bool WaitForwarded(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, yrk::test::Scaled(std::chrono::seconds(30)),
                                  [&] { return forwarded.find(text) != std::string::npos; });
    }

    // These fields have no lock: set them before the fetch thread starts or after it has ended.
    int mode = JVMODE_NONE;
    wxSHM* shm = nullptr;
    JVRec* recording = nullptr;
    unsigned plugins = 0;
    wxIOBase* io = nullptr;
    EventSink sink;
    ValueRecordDecoder decoder;

private:
    // Guards rows, forwarded and failure, which the fetch thread writes and the test reads.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Row> rows;
    std::string forwarded;
    int failure = 0;
};

// Shared memory and semaphore names of this process that no other test uses.
class UniqueShmNames
{
public:
    // Create it before the wxSHM objects and let it outlive them. The variables belong to the
    // whole process, so two of these at a time would overwrite each other's names.
    UniqueShmNames()
    {
        static int serial = 0;
        // The process id separates test programs running side by side, the serial number the tests
        // within one: process 4711 starts with "/jvf4711_1_SHM" and "/jvf4711_1_SEM_".
        const std::string tag =
            "jvf" + std::to_string(getpid()) + "_" + std::to_string(++serial) + "_";
        setenv("JUVANO_SHM_NAME", ("/" + tag + "SHM").c_str(), 1);
        setenv("JUVANO_SEM_PREFIX", ("/" + tag + "SEM_").c_str(), 1);
    }
    ~UniqueShmNames()
    {
        unsetenv("JUVANO_SHM_NAME");
        unsetenv("JUVANO_SEM_PREFIX");
    }
};

} // namespace yrk::test
