// The plug-in server: a listening socket on the loopback interface and the thread that accepts
// connections on it. Every accepted connection is handed to the main window in its own thread
// (the GUI thread), never to a window from the accepting thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "src/protocol/jvsocket.h"

class wxEvtHandler;

namespace yrk
{

class JVServer
{
public:
    // Called in the target's thread with each accepted connection.
    using AcceptHandler = std::function<void(std::unique_ptr<JVSocket>)>;

    // The most plug-ins served at once, counted apart for those the controller started itself
    // and for the others (started by hand, the user's own tools), so that no other client can
    // take the places of the plug-ins the user starts. A session runs the six plug-in programs,
    // some of them more than once (a table per value group, a chart for a recording viewed beside
    // the live one), and a plug-in that closes may still be connected while its successor
    // arrives: 32 leaves ample room. A plug-in beyond it is closed at once, so that a client that
    // opens connections without end costs neither threads nor memory.
    static constexpr size_t MaxConnections = 32;
    // The most connections accepted and not yet introduced (no hello yet), those still to be
    // handed to the main window included. More are accepted once some have introduced
    // themselves or have been closed for their silence; until then they wait in the system's
    // backlog, so that silent clients hold no more than these places, and a plug-in behind them
    // is served in its turn, not turned away.
    static constexpr size_t MaxNewcomers = 16;

    static constexpr uint16_t FirstPort = 4141;
    static constexpr uint16_t LastPort = 4199;

    // The ports tried, first to last: JUVANO_PLUGIN_PORTS ("first-last") when it holds a valid
    // range (tests run several controllers at once), else 4141 to 4199.
    static std::pair<uint16_t, uint16_t> PortRange();

    JVServer(wxEvtHandler* target, AcceptHandler onAccept);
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
    // The number of connections the main window holds that have not introduced themselves.
    void SetNewcomers(size_t count) { m_newcomers.store(count); }

private:
    void AcceptLoop();

    wxEvtHandler* m_target;
    AcceptHandler m_onAccept;
    JVServerSocket m_socket;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Shared with the queued calls, which may run after this object is gone only if the
    // target outlives it; they check it before calling the handler.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    // Connections accepted and not yet handed over (their queued calls still to run).
    std::shared_ptr<std::atomic<size_t>> m_waiting = std::make_shared<std::atomic<size_t>>(0);
    // Connections handed over and not yet introduced, as the main window last told.
    std::atomic<size_t> m_newcomers{0};
};

} // namespace yrk
