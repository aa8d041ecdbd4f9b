// The plug-in server: a listening socket on the loopback interface and the thread that accepts
// connections on it. The accepting thread takes every connection waiting in the backlog at once,
// drops those whose client has already gone, looks up who is at the other end of the rest (a
// cost that does not grow with the machine's sockets) and decides by that, not by the order of
// the backlog: a plug-in the controller started is always handed over; another user's
// connection is closed; other clients of the user beyond their bound are closed at once rather
// than left ahead of a plug-in. What it hands over goes to the main window in its own thread (the
// GUI thread), never to a window from the accepting thread; what it turned away is told once per
// interval.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "controller/app/core/plugins/server/jvpluginpeer.h"
#include "controller/app/core/plugins/server/jvportrefusals.h"
#include "src/protocol/jvsocket.h"

class wxEvtHandler;

namespace yrk
{

class JVServer
{
public:
    // Called in the target's thread with each connection handed over and who is at its end.
    using AcceptHandler = std::function<void(std::unique_ptr<JVSocket>, const JVPluginPeer&)>;
    // Called in the target's thread with what was turned away, at most once per interval.
    using RefusalHandler = std::function<void(const JVPortRefusals&)>;

    // The most plug-ins served at once, counted apart for those the controller started itself
    // and for the others (started by hand, the user's own tools), so that no other client can
    // take the places of the plug-ins the user starts. A session runs the six plug-in programs,
    // some of them more than once (a table per value group, a chart for a recording viewed beside
    // the live one), and a plug-in that closes may still be connected while its successor
    // arrives: 32 leaves ample room. A plug-in beyond it is closed at once, so that a client that
    // opens connections without end costs neither threads nor memory. Clients the controller
    // did not start hold these places from their acceptance on, introduced or not (those still
    // to be handed to the main window included): one beyond them is closed at once, so that
    // silent clients hold no more than these places and never stand in the backlog before a
    // plug-in.
    static constexpr size_t MaxConnections = 32;
    // The most connections taken from the backlog in one round before they are looked up
    // together: a whole backlog of a busy port in a few rounds, with descriptors to spare under
    // a small limit of open files.
    static constexpr size_t MaxRound = 256;

    static constexpr uint16_t FirstPort = 4141;
    static constexpr uint16_t LastPort = 4199;

    // The ports tried, first to last: JUVANO_PLUGIN_PORTS ("first-last") when it holds a valid
    // range (tests run several controllers at once), else 4141 to 4199.
    static std::pair<uint16_t, uint16_t> PortRange();

    JVServer(wxEvtHandler* target, AcceptHandler onAccept, RefusalHandler onRefusals = {});
    ~JVServer();
    JVServer(const JVServer&) = delete;
    JVServer& operator=(const JVServer&) = delete;

    // Listens on the first free port of the range and starts accepting; false when no port of
    // the range can be taken.
    bool Open(std::pair<uint16_t, uint16_t> range = PortRange());
    // The port every plug-in is given; 0 when not listening.
    uint16_t GetPort() const { return m_socket.GetPort(); }
    // Ends the accepting thread and closes the listening socket.
    void Close();

    // How many connections of clients the controller did not start the main window holds,
    // introduced or not, as it last told.
    void SetHeldOthers(size_t held);
    // The plug-in processes the controller started that have not connected yet.
    void SetStarted(std::vector<pid_t> started);
    // A connection handed over closed before its hello: counted with the refusals.
    void CountClosedBeforeHello() { m_tally.Silent(); }

private:
    void AcceptLoop();
    // One round: the connections waiting, looked up and decided on.
    void Serve(std::vector<std::unique_ptr<JVSocket>> batch, JVPeerLookup& lookup);
    void HandOver(std::unique_ptr<JVSocket> socket, const JVPluginPeer& peer);
    // The other clients' connections handed over that the main window has not taken yet; at
    // the bound, those whose client has gone meanwhile are closed first and count no more.
    size_t CountInFlight(bool dropGone);
    void TellRefusals();

    wxEvtHandler* m_target;
    AcceptHandler m_onAccept;
    RefusalHandler m_onRefusals;
    JVServerSocket m_socket;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Shared with the queued calls, which may run after this object is gone only if the
    // target outlives it; they check it before calling the handler.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    // Connections of other clients handed over whose queued calls have not run yet (or are
    // running), shared with those calls. A main window that lags behind a burst of short
    // connections holds places for clients that have gone: they are found here.
    struct InFlight
    {
        std::mutex lock;
        std::vector<std::shared_ptr<std::unique_ptr<JVSocket>>> sockets;
    };
    std::shared_ptr<InFlight> m_inFlight = std::make_shared<InFlight>();
    std::mutex m_lock; // guards m_heldOthers and m_started
    size_t m_heldOthers = 0;
    std::vector<pid_t> m_started;
    JVRefusalTally m_tally;
};

} // namespace yrk
