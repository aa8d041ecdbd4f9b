#include "controller/device/fetch/jvfetch.h"

#include "controller/device/fetch/jvfetchowner.h"
#include "controller/device/fetch/valuerecorddecoder.h"
#include "platform/io/iobase.h"
#include "src/threads/jvevent.h"

#include <chrono>
#include <thread>

namespace yrk
{

void PostFetchEnd(JVFetchOwner& owner, int acquisition)
{
    if (wxEvtHandler* target = owner.GetFetchEventTarget())
    {
        JVEvent* event = new JVEvent(JVEVT_FETCH_END);
        event->SetId(-1);
        event->SetInt(acquisition);
        wxQueueEvent(target, event);
    }
}

void PostFetchLog(JVFetchOwner& owner, int acquisition, int level, const wxString& text)
{
    if (wxEvtHandler* target = owner.GetFetchEventTarget())
    {
        JVEvent* event = new JVEvent(JVEVT_LOG);
        event->SetId(acquisition);
        event->SetInt(level);
        // A deep copy: the event crosses threads.
        event->SetString(wxString(text.wc_str()));
        wxQueueEvent(target, event);
    }
}

JVFetch::JVFetch(JVFetchOwner* owner, ValueRecordDecoder* decoder, int acquisition,
                 long outputWaitMs)
    : m_owner(owner), m_decoder(decoder), m_acquisition(acquisition), m_outputWaitMs(outputWaitMs)
{
}

JVFetch::~JVFetch()
{
    // The body only polls the stop flag, so the base class's stop would do; stopping here
    // keeps the parser and the buffer alive until the body is over.
    Stop();
}

int JVFetch::Entry()
{
    if (IsStopRequested())
        return Stopped;
    wxIOBase* io = m_owner->GetDeviceIO();
    const int mode = m_owner->GetMode();
    const bool binary = mode == JVMODE_INTERACTIVE || mode == JVMODE_RECORDING;
    if (!io)
    {
        // Nothing to read from: in binary mode the acquisition cannot run.
        if (binary)
            PostEnd();
        return NoTransport;
    }
    if (!binary)
        return RelayText(*io);
    // A wait for a plug-in's slot gives up as soon as the owner stops this thread.
    if (m_decoder)
        m_decoder->SetStopCheck([this] { return IsStopRequested(); });
    const int result = FetchBinary(*io);
    if (m_decoder)
        m_decoder->SetStopCheck({});
    return result;
}

void JVFetch::PostEnd()
{
    if (!IsStopRequested())
        PostFetchEnd(*m_owner, m_acquisition);
}

bool JVFetch::WaitForInput(wxIOBase& io)
{
    // A transport that cannot wait (it answers at once) must not turn this into a busy loop.
    const auto start = std::chrono::steady_clock::now();
    const int ready = io.WaitReadable(IdleWaitMs);
    if (ready < 0)
        return false;
    if (ready == 0 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(IdleWaitMs));
    return true;
}

int JVFetch::FetchBinary(wxIOBase& io)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_buffer);
    // An instrument that refused the query, or no longer sends, leaves the line quiet without
    // hanging it up: the acquisition would wait for ever with nothing said.
    auto lastOutput = std::chrono::steady_clock::now();
    for (;;)
    {
        const int got = io.Read(m_buffer, ReadSize);
        if (got < 0)
        {
            PostEnd();
            return TransportFailed;
        }
        if (got > 0)
        {
            lastOutput = std::chrono::steady_clock::now();
            const size_t first = m_parser.Parse(bytes, static_cast<size_t>(got));
            if (m_parser.GetState() == DefiniteLengthBlockParser::STATE_ERROR)
            {
                // The reason quotes the byte as it came, which need not be UTF-8.
                PostFetchLog(*m_owner, m_acquisition, JVLOG_LEVEL_TRACE,
                             wxString(m_parser.GetErrorText().c_str(), wxConvISO8859_1));
                m_parser.Reset();
                PostEnd();
                return StreamMalformed;
            }
            const size_t end = m_parser.GetWritePos();
            if (end > first && !m_owner->OnDeviceData(m_parser.GetBuffer() + first, end - first))
            {
                PostEnd();
                return Stopped;
            }
        }
        else if (!WaitForInput(io))
        {
            PostEnd();
            return TransportFailed;
        }
        else if (m_outputWaitMs > 0 && std::chrono::steady_clock::now() - lastOutput >
                                           std::chrono::milliseconds(m_outputWaitMs))
        {
            PostFetchLog(
                *m_owner, m_acquisition, JVLOG_LEVEL_TRACE,
                wxString::Format("No output from the instrument for %ld ms", m_outputWaitMs));
            PostEnd();
            return NoOutput;
        }
        // Also between busy reads: a stream that never pauses must not keep the thread alive.
        if (IsStopRequested())
            return Stopped;
    }
}

int JVFetch::RelayText(wxIOBase& io)
{
    for (;;)
    {
        const int got = io.Read(m_buffer, ReadSize);
        if (got > 0)
            m_owner->ForwardToExclusivePlugin(m_buffer, static_cast<size_t>(got));
        else if (got < 0 || !WaitForInput(io))
            // The relay ends only when stopped; a failing transport is looked at again later.
            std::this_thread::sleep_for(std::chrono::milliseconds(IdleWaitMs));
        if (IsStopRequested())
            return Stopped;
    }
}

} // namespace yrk
