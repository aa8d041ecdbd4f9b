#pragma once
// The simulator's one event loop: the pseudo-terminal, the GPIB socket and its
// connections, the answer delays and the stop signal, all in one poll().
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/link/pacedline.h"
#include "tools/vxmsim/link/ptylink.h"
#include "tools/vxmsim/options.h"
#include "tools/vxmsim/serve/session.h"

namespace yrk::sim
{

class Server
{
public:
    Server(const Options& options, Instrument& instrument, CommandLog* log);
    ~Server();
    // Opens the pseudo-terminal and the GPIB socket.
    bool Open(std::string& error);
    // Serves until kStopByte arrives on `stopFd` (or it closes); kFailNextByte there arms the
    // failing queries once more (Instrument::FailNextQueries).
    void Run(int stopFd);
    static constexpr char kStopByte = 1;
    static constexpr char kFailNextByte = 2;

private:
    struct GpibClient
    {
        int fd;
        std::string input;
        std::unique_ptr<Session> session;
        bool dropWhenRead = false; // drop-after: close once the last record was read
    };

    void ServePty(int64_t now);
    void FlushPty(int64_t now);
    // Whether pending bytes may go to the pseudo-terminal at nowNs (--paced holds them back).
    bool PtyMayWrite(int64_t nowNs) const;
    void AcceptGpib();
    bool ServeGpib(GpibClient& client, int64_t now); // false: connection closed
    bool HandleGpibFrame(GpibClient& client, char type, const std::string& framePayload,
                         int64_t now);
    bool SendGpib(GpibClient& client, const std::string& reply); // false: connection closed
    int PollTimeoutMs(int64_t nowNs) const;
    // Sends the continuous-output records that are due to the connection that
    // started the output; applies drop-after.
    void ServeOutput(int64_t now);

    const Options& m_options;
    Instrument& m_instrument;
    CommandLog* m_log;
    PtyLink m_pty;
    std::unique_ptr<Session> m_ptySession;
    std::string m_ptyPending; // bytes due but not yet taken by the pseudo-terminal
    // --paced: the pace at which the pending bytes may go.
    std::unique_ptr<PacedLine> m_paced;
    int m_gpibListen = -1;
    std::vector<GpibClient> m_gpibClients;
    int m_nextGpibId = 100;
    // drop-after: the line closes once the controller has read the last record
    // (a hang-up discards what it has not read), or at this time at the latest.
    int64_t m_dropAtMs = -1;
    int64_t m_dropCheckFromMs = -1;
    long m_recordsSent = 0;
};

} // namespace yrk::sim
