/*
 * Hands a link to the desktop's opener, or to a recorder if one is set.
 */
#include "controller/app/core/plugins/launch/jvlaunch.h"

#include <wx/utils.h>

#include <mutex>

namespace yrk
{

namespace
{

std::mutex g_lock;
JVLaunchRecorder g_recorder;

} // namespace

bool JVOpenUrl(const wxString& url)
{
    const std::vector<wxString> args = {"xdg-open", url};
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_recorder)
        {
            // Runs under the lock, so a recorder must not call back into JVOpenUrl or
            // JVSetLaunchRecorder.
            g_recorder(args);
            return true;
        }
    }
    // Keeps the bytes alive while argv points at them.
    const wxScopedCharBuffer link = url.utf8_str();
    const char* argv[] = {"xdg-open", link.data(), nullptr};
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}

void JVSetLaunchRecorder(const JVLaunchRecorder& recorder)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_recorder = recorder;
}

} // namespace yrk
