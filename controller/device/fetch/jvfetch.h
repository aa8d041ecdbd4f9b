// The fetch thread: reads the instrument's transport while an acquisition runs. In binary mode
// (interactive and recording) it cuts the continuous output into blocks and hands their words
// to the owner; in every other mode it relays whatever the instrument sends to the plug-in
// that holds the instrument exclusively.
#pragma once

#include "controller/device/fetch/definitelengthblockparser.h"
#include "src/threads/jvthread.h"

#include <cstddef>

namespace yrk
{

class JVFetchOwner;
class ValueRecordDecoder;
class wxIOBase;

class JVFetch : public JVThread
{
public:
    // Reads of at most this many bytes.
    static constexpr size_t ReadSize = 4095;
    // The longest wait for input when nothing arrives, between two looks at the stop request.
    static constexpr long IdleWaitMs = 25;

    // The owner creates and runs the thread, and stops and deletes it when the acquisition
    // ends. The decoder is the owner's; the thread itself only reads the transport, and lets
    // the decoder's waits for the plug-ins see its stop request. Its events carry the number
    // of the acquisition. outputWaitMs: in binary mode, the longest the instrument may send
    // nothing (from the start on, and between two reads that brought bytes) before the
    // acquisition counts as ended; 0 waits for ever.
    JVFetch(JVFetchOwner* owner, ValueRecordDecoder* decoder, int acquisition = 0,
            long outputWaitMs = 0);
    ~JVFetch() override;

    ValueRecordDecoder* GetDecoder() const { return m_decoder; }
    int GetAcquisition() const { return m_acquisition; }
    const DefiniteLengthBlockParser& GetParser() const { return m_parser; }

protected:
    int Entry() override;

private:
    // Results of the two bodies, the thread's exit code.
    enum
    {
        Stopped = 0, // stop requested, or the owner wanted no more words
        TransportFailed = 1,
        StreamMalformed = 2,
        NoTransport = 3,
        NoOutput = 4
    };

    int FetchBinary(wxIOBase& io);
    int RelayText(wxIOBase& io);
    // Waits until input may be there or the idle time passed; false when the transport failed.
    bool WaitForInput(wxIOBase& io);
    // The end of the acquisition, unless the owner is stopping it: that end is the owner's.
    void PostEnd();

    JVFetchOwner* m_owner;
    ValueRecordDecoder* m_decoder;
    int m_acquisition;
    long m_outputWaitMs;
    DefiniteLengthBlockParser m_parser;
    char m_buffer[ReadSize + 1];
};

} // namespace yrk
