// Whether a plug-in may start now: one rule for the start page's links and for the plug-ins of
// an opened project (which also starts at most one exclusive plug-in and no more plug-ins than
// the server serves, and names what it leaves out in one message). And the plug-in processes
// still on their way, so that a second click of one gesture does not start a program twice.
#pragma once

#include <sys/types.h>

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "controller/app/core/plugins/launch/jvpluginscan.h"

namespace yrk
{

// What the controller offers a plug-in at the moment.
struct JVPluginStartContext
{
    bool connected = false; // an instrument is connected
    bool viewing = false;   // a recording is viewed
    bool spectrum = false;  // the recording viewed is a spectrum recording
    MeasuringMode mode;     // the instrument's measuring mode
};

enum class JVStartRefusal
{
    None,
    ExclusiveNeedsInstrument,
    SpectrumOnly,    // the harmonics plug-in outside a spectrum recording
    Mode,            // the instrument's measuring mode is none of the plug-in's
    SecondExclusive, // another exclusive plug-in of the project starts
    NoRoom,          // the server serves no more plug-ins
};

// The motor and the configuration plug-in, which talk to the instrument themselves.
bool IsExclusivePlugin(const JVPluginDescriptor& plugin);

// Who starts the plug-in. The start page's link of the harmonics plug-in starts every bar chart
// of a spectrum recording viewed, and nothing else; a project brings back its own bar chart of
// live harmonics, which only the measuring modes decide.
enum class JVStartFrom
{
    Link,
    Project,
};

// The start page's rules for one plug-in, in their order. Whether there is anything to start
// plug-ins for at all (an instrument or a recording) is the link's own question.
JVStartRefusal CheckPluginStart(const JVPluginDescriptor& plugin,
                                const JVPluginStartContext& context,
                                JVStartFrom from = JVStartFrom::Link);

// The user's text for a refusal; `served` is how many plug-ins the server serves at once.
wxString StartRefusalText(JVStartRefusal refusal, const JVPluginDescriptor& plugin,
                          const JVPluginStartContext& context, size_t served);

// The plug-ins of a project, one after the other in the project's order.
class JVProjectStarts
{
public:
    // `served`: the server's bound; `held`: the plug-ins it holds already.
    JVProjectStarts(const JVPluginStartContext& context, size_t served, size_t held);

    // True when the plug-in is to be started (and counted); otherwise it is noted as left out.
    bool Admit(const JVPluginDescriptor& plugin);
    // The one message naming every plug-in left out, one line per program and reason, in the
    // order they came; empty when none was.
    wxString LeftOutText(const wxString& projectName) const;

private:
    struct LeftOut
    {
        const JVPluginDescriptor* plugin;
        JVStartRefusal refusal;
        size_t count;
    };

    JVPluginStartContext m_context;
    size_t m_served;
    size_t m_room;
    bool m_exclusive = false;
    std::vector<LeftOut> m_leftOut;
};

// The plug-in processes started and not yet registered. A start is on its way until its own
// process registers (the server finds which process holds a connection), its process ends, or
// `Bound` has passed.
class JVStartingPlugins
{
public:
    using Clock = std::chrono::steady_clock;
    // Far longer than a double-click, and than a plug-in takes to start and register on a busy
    // machine; short enough that a program that hangs before it connects keeps a click of the
    // user's out only for a moment.
    static constexpr std::chrono::seconds Bound{10};

    // Whether a process started is still running (by default: it is a running child).
    using RunningCheck = std::function<bool(pid_t)>;
    explicit JVStartingPlugins(RunningCheck running = {});

    void Started(const wxString& executable, pid_t pid, Clock::time_point now = Clock::now());
    // The plug-in of that process registered; any other (0: a client not started here) ends no
    // start.
    void Registered(pid_t pid, Clock::time_point now = Clock::now());
    // Whether a start of that program is on its way.
    bool IsStarting(const wxString& executable, Clock::time_point now = Clock::now());

private:
    void ForgetOver(Clock::time_point now);

    struct Start
    {
        wxString executable;
        pid_t pid;
        Clock::time_point at;
    };
    RunningCheck m_running;
    std::deque<Start> m_starts;
};

} // namespace yrk
