/*
 * Decides whether a plug-in may start and words the refusal when it may not. CheckPluginStart
 * judges one program against the instrument and recording state; JVProjectStarts applies it to a
 * project's plug-ins in turn, adds the limits that depend on those admitted before, and gathers
 * the refused ones for a single message. JVStartingPlugins separately lists launched processes and
 * drops outdated entries on each call, so it needs no timer.
 */
#include "controller/app/core/plugins/launch/jvpluginstart.h"

#include <wx/intl.h>

#include <algorithm>

#include "controller/app/core/plugins/launch/jvlaunchedplugins.h"
#include "src/common/jvhtmltext.h"

namespace yrk
{

bool IsExclusivePlugin(const JVPluginDescriptor& plugin)
{
    return IsPluginProgram(plugin.executable, plugin::Drive) ||
           IsPluginProgram(plugin.executable, plugin::Setup);
}

// The first rule that fails is the one reported: an exclusive plug-in without an instrument gets
// ExclusiveNeedsInstrument, whatever its modes.
JVStartRefusal CheckPluginStart(const JVPluginDescriptor& plugin,
                                const JVPluginStartContext& context, JVStartFrom from)
{
    if (IsExclusivePlugin(plugin) && !context.connected)
        return JVStartRefusal::ExclusiveNeedsInstrument;
    // Both outcomes return here, so a link to this program is not tested against the measuring
    // mode; from a project it goes on to the mode test below.
    if (from == JVStartFrom::Link && IsPluginProgram(plugin.executable, plugin::Bars))
        return context.viewing && context.spectrum ? JVStartRefusal::None
                                                   : JVStartRefusal::SpectrumOnly;
    // A recording viewed brings its own values; without an instrument there is no mode to ask.
    if (context.connected && !context.viewing && !plugin.modes.Contains(context.mode))
        return JVStartRefusal::Mode;
    return JVStartRefusal::None;
}

wxString StartRefusalText(JVStartRefusal refusal, const JVPluginDescriptor& plugin,
                          const JVPluginStartContext& context, size_t served)
{
    switch (refusal)
    {
    case JVStartRefusal::ExclusiveNeedsInstrument:
        return _("Exclusive plugins can only be started when an VXM is connected.");
    case JVStartRefusal::SpectrumOnly:
        return _("The \"SumHarm\" plugin can only be used with spectrum recording files (*.jvh).");
    case JVStartRefusal::Mode:
        return wxString::Format(_("The VXM is configured in <i>%s</i> mode, but the plugin "
                                  "requires one of the following modes: <i>%s</i>"),
                                context.mode.GetName(), plugin.modes.ToNames());
    case JVStartRefusal::SecondExclusive:
        return _("Only one exclusive plugin can run at a time.");
    case JVStartRefusal::NoRoom:
        return wxString::Format(_("Juvano serves at most %d plugins at once."), int(served));
    case JVStartRefusal::None:
        break;
    }
    return wxString();
}

// With `held` above `served` the unsigned subtraction would wrap to a huge room: 8 served and 9
// held must give 0, while 8 and 3 give 5.
JVProjectStarts::JVProjectStarts(const JVPluginStartContext& context, size_t served, size_t held)
    : m_context(context), m_served(served), m_room(held < served ? served - held : 0)
{
}

bool JVProjectStarts::Admit(const JVPluginDescriptor& plugin)
{
    JVStartRefusal refusal = CheckPluginStart(plugin, m_context, JVStartFrom::Project);
    const bool exclusive = IsExclusivePlugin(plugin);
    // The plug-in's own refusal comes first, then this one, then the room: with one place left and
    // two exclusive plug-ins, the second is told SecondExclusive although m_room is 0 by then.
    if (refusal == JVStartRefusal::None && exclusive && m_exclusive)
        refusal = JVStartRefusal::SecondExclusive;
    if (refusal == JVStartRefusal::None && m_room == 0)
        refusal = JVStartRefusal::NoRoom;
    if (refusal == JVStartRefusal::None)
    {
        --m_room;
        m_exclusive = m_exclusive || exclusive;
        return true;
    }
    // Repeats of one program with one reason share an entry, so three refusals give one line with
    // "(3 times)". The entry keeps a pointer, so the descriptor must outlive the last call of
    // LeftOutText.
    auto same = std::find_if(m_leftOut.begin(), m_leftOut.end(),
                             [&](const LeftOut& left) {
                                 return left.refusal == refusal &&
                                        left.plugin->executable == plugin.executable;
                             });
    if (same != m_leftOut.end())
        ++same->count;
    else
        m_leftOut.push_back({&plugin, refusal, 1});
    return false;
}

wxString JVProjectStarts::LeftOutText(const wxString& projectName) const
{
    if (m_leftOut.empty())
        return wxString();
    wxString text = wxString::Format(_("These plugins of the project <i>%s</i> were not started:"),
                                     JVHtmlEscape(projectName));
    for (const LeftOut& left : m_leftOut)
    {
        // The refusal texts carry markup, so a "<" or "&" in a name must be escaped to show as
        // written.
        const wxString name = JVHtmlEscape(left.plugin->name);
        text +=
            "\n" +
            (left.count > 1 ? wxString::Format(_("%s (%d times)"), name, int(left.count)) : name) +
            ": " + StartRefusalText(left.refusal, *left.plugin, m_context, m_served);
    }
    return text;
}

JVStartingPlugins::JVStartingPlugins(RunningCheck running) : m_running(std::move(running))
{
    if (!m_running)
        m_running = [](pid_t pid) { return JVLaunchedPlugins::IsRunningChild(pid); };
}

void JVStartingPlugins::ForgetOver(Clock::time_point now)
{
    // A start is kept at 9.9 seconds and dropped at 10, even if its process still runs.
    m_starts.erase(std::remove_if(m_starts.begin(), m_starts.end(),
                                  [&](const Start& start)
                                  { return now - start.at >= Bound || !m_running(start.pid); }),
                   m_starts.end());
}

void JVStartingPlugins::Started(const wxString& executable, pid_t pid, Clock::time_point now)
{
    ForgetOver(now);
    // A launch without a process ID is not recorded, so it cannot hold up the next try.
    if (pid > 0)
        m_starts.push_back({executable, pid, now});
}

void JVStartingPlugins::Registered(pid_t pid, Clock::time_point now)
{
    ForgetOver(now);
    if (pid <= 0)
        return;
    m_starts.erase(std::remove_if(m_starts.begin(), m_starts.end(),
                                  [pid](const Start& start) { return start.pid == pid; }),
                   m_starts.end());
}

bool JVStartingPlugins::IsStarting(const wxString& executable, Clock::time_point now)
{
    // Without this, a program that ended right after its start would count as starting until
    // Bound.
    ForgetOver(now);
    return std::any_of(m_starts.begin(), m_starts.end(),
                       [&](const Start& start) { return start.executable == executable; });
}

} // namespace yrk
