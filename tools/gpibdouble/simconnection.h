// One device handle's connection to the simulator listening at its primary address, as a bus
// transfer with the device's time-out: a frame handed over, then its reply waited for until the
// board gives up. A frame whose reply has not come by then stays in flight; the next transfer
// sees it through before it hands over its own, so that a stopped simulator never gets a pile
// of frames and the replies never fall out of step with their frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace yrk::gpibdouble
{

using Clock = std::chrono::steady_clock;

class SimConnection
{
public:
    // How a transfer ended.
    enum class Outcome
    {
        Done,     // the reply came (it may be kLate: the simulator came to the frame too late)
        TimedOut, // no reply by the time given: the frame stays in flight
        Gone      // the simulator closed the connection, or sent what is no frame
    };

    explicit SimConnection(int fd) : m_fd(fd) {}
    ~SimConnection();
    SimConnection(const SimConnection&) = delete;
    SimConnection& operator=(const SimConnection&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Hands over one frame (its payload after the board's `giveUpAt`, unless `type` is the
    // address question, which carries none) and waits for its reply until `replyBy`. A frame
    // of an earlier transfer still in flight is waited for first, within the same time.
    // Without a time-out (TNONE) `giveUpAt` is the clock's epoch.
    Outcome Transfer(char type, const std::string& payload, Clock::time_point giveUpAt,
                     Clock::time_point replyBy, char& replyType, std::string& reply);

    // The two halves of a transfer, so that one question goes to several simulators at once:
    // Start hands the frame over without waiting (only when none is in flight: false
    // otherwise), Finish waits for the reply of the frame in flight until `replyBy`.
    bool Start(char type, const std::string& payload, Clock::time_point giveUpAt);
    Outcome Finish(Clock::time_point replyBy, char& replyType, std::string& reply);

    // Bytes a read brought whose reply came only after its transfer had timed out: the
    // instrument gave them, so the next read hands them out first. Device clear drops them.
    std::string& Early() { return m_early; }
    bool& EarlyEnd() { return m_earlyEnd; }

private:
    // Sends what is queued and takes the reply of the frame in flight until `by`.
    Outcome Await(Clock::time_point by, char& replyType, std::string& reply);
    // Waits for the socket until `by`: 1 ready, 0 the time is up, -1 failed.
    int WaitFor(short events, Clock::time_point by) const;

    int m_fd;
    std::string m_out;       // the bytes of the frame in flight the socket has not taken yet
    std::string m_in;        // the bytes of a reply not yet whole
    bool m_inFlight = false; // a frame was handed over whose reply has not come
    std::string m_early;
    bool m_earlyEnd = false;
};

} // namespace yrk::gpibdouble
