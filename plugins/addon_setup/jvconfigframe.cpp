#include "plugins/addon_setup/jvconfigframe.h"

#include <cstring>

#include <wx/artprov.h>
#include <wx/busyinfo.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include "controller/menus/core/vxmmenuio.h"
#include "controller/menus/gui/controls/vxmremoteevent.h"
#include "controller/menus/gui/controls/wxactionevent.h"
#include "src/plugin/jvplugin.h"
#include "src/plugin/wxioproxy.h"

namespace yrk
{

JVConfigFrame::JVConfigFrame(JVPlugApp& app)
    : JVPluginFrame(app, _("Configuration"), wxDefaultSize), m_io(app.GetIOProxy()),
      m_book(*this, m_io, kTimeoutMs)
{
    const wxString icon = wxString::Format("%s/resources/icons/addon_setup.png", app.GetAppDir());
    if (wxFileName::FileExists(icon))
        SetIcon(wxIcon(icon, wxBITMAP_TYPE_PNG));
    CreateBars();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book.CreateNotebook(), 0, wxFIXED_MINSIZE, 0);
    m_status = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText");
    sizer->Add(m_status, 0, wxEXPAND | wxALL, 5);
    SetAutoLayout(true);
    SetSizer(sizer);
    sizer->Fit(this);

    Bind(wxEVT_VXM_ACTION, &JVConfigFrame::OnAction, this);
    Bind(wxEVT_TIMER, &JVConfigFrame::OnTimer, this, VXMMenuBook::kTimerId);
    Bind(wxEVT_MENU, &JVConfigFrame::OnMenu, this);
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent& event)
         {
             StopPolling();
             event.Skip();
         });
    m_book.onRefused = [this] { m_status->SetLabel(_("The value was not accepted by the VXM")); };
    // The controls of new pages raise no hints while they are built.
    m_book.beforeRebuild = [this]
    {
        m_reconnectAfterRebuild = m_statusConnected;
        ConnectStatusHandlers(false);
    };
    m_book.afterRebuild = [this]
    {
        ++m_rebuilds;
        if (m_reconnectAfterRebuild)
            ConnectStatusHandlers(true);
    };

    // The registration and the grant may both have come while the application waited for the
    // controller's answer to its request, before this frame could hear of them.
    if (app.GetSerial() >= 0)
        SetTitle(wxString::Format("%s (ID: %d)", GetTitleBase(), app.GetSerial()));
    if (app.IsExclusive())
    {
        m_session.OnModeChanged(true);
        ScheduleStep();
    }
    m_door = JVPluginTestDoor::Open(*this);
}

JVConfigFrame::~JVConfigFrame()
{
    StopPolling();
}

void JVConfigFrame::OnModeChanged(JVEvent&)
{
    m_session.OnModeChanged(GetApp().IsExclusive());
    ScheduleStep();
}

void JVConfigFrame::ScheduleStep()
{
    if (m_stepScheduled || IsBeingDeleted())
        return;
    m_stepScheduled = true;
    CallAfter(&JVConfigFrame::TakeStep);
}

void JVConfigFrame::TakeStep()
{
    m_stepScheduled = false;
    if (IsBeingDeleted())
        return;
    if (m_busy)
    {
        // The exchange under way finishes first; its end schedules the step again.
        m_stepAgain = true;
        return;
    }
    switch (m_session.Next())
    {
    case JVConfigStep::None:
        return;
    case JVConfigStep::End:
        End();
        return;
    case JVConfigStep::Build:
        StartConfiguration(false);
        break;
    case JVConfigStep::Rebuild:
        StartConfiguration(true);
        break;
    }
    // A switch announced during the start waits for it to end.
    ScheduleStep();
}

void JVConfigFrame::WriteStraight(const char* line)
{
    m_io->Write(line, std::strlen(line));
}

void JVConfigFrame::StartConfiguration(bool again)
{
    m_busy = true;
    {
        wxBusyInfo busy(_("Starting remote configuration..."), this);
        // The pages go into a notebook that the toolkit lays out only once the event loop runs
        // again: painted before (every new page repaints itself while it waits for its
        // description), its tabs were drawn at a negative size, and GTK warned of each.
        wxWindowUpdateLocker frozen(this);
        WriteStraight(":SYST:LANG YRK\n");
        WriteStraight("*CLS;FRMT 0\n");
        wxNotebook* notebook = m_book.GetNotebook();
        if (TestSupport())
        {
            if (again && notebook->GetPageCount() == size_t(kVXMMenuPageCount))
            {
                // A further grant: the instrument may have changed meanwhile, so all four
                // pages are asked for again, in place of the ones shown.
                m_book.ReplaceAllPages();
            }
            else if (notebook->GetPageCount() == 0)
            {
                RemoveNotice();
                m_book.AddPages();
                m_book.StartPolling();
            }
        }
        else if (!m_notice && notebook->GetPageCount() == 0)
            ShowNotice();
    }
    ++m_starts;
    GetSizer()->Fit(this);
    // Painted as soon as the toolkit has given the new size: an immediate paint would draw the
    // notebook at its old one.
    Refresh();
    ConnectStatusHandlers(true);
    EndBusy();
}

void JVConfigFrame::ShowNotice()
{
    m_notice = new wxBoxSizer(wxHORIZONTAL);
    m_notice->Add(new wxStaticBitmap(this, wxID_ANY,
                                     wxArtProvider::GetBitmap(wxART_WARNING, wxART_OTHER),
                                     wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
                  0, wxALL, 10);
    m_notice->Add(new wxStaticText(this, wxID_ANY,
                                   _("The connected device doesn't support remote\ncontrol via "
                                     "menu settings!"),
                                   wxDefaultPosition, wxDefaultSize, 0, "staticText"),
                  1, wxEXPAND | wxALL, 10);
    GetSizer()->Add(m_notice, 1, wxEXPAND | wxALL, 1);
}

void JVConfigFrame::RemoveNotice()
{
    if (!m_notice)
        return;
    m_notice->Clear(true);
    GetSizer()->Remove(m_notice);
    m_notice = nullptr;
}

void JVConfigFrame::ConnectStatusHandlers(bool connect)
{
    if (connect == m_statusConnected)
        return;
    if (connect)
    {
        Bind(VXMEVT_REMOTE_MODIFIED, &JVConfigFrame::OnValueModified, this);
        Bind(VXMEVT_REMOTE_COMMITTED, &JVConfigFrame::OnValueCommitted, this);
    }
    else
    {
        Unbind(VXMEVT_REMOTE_MODIFIED, &JVConfigFrame::OnValueModified, this);
        Unbind(VXMEVT_REMOTE_COMMITTED, &JVConfigFrame::OnValueCommitted, this);
    }
    m_statusConnected = connect;
}

void JVConfigFrame::OnAction(wxActionEvent& event)
{
    if (IsBeingDeleted())
        return;
    if (m_busy)
    {
        // The page sent its command already; who sent it and whether to rebuild waits for the
        // exchange under way.
        m_deferredActions.emplace_back(static_cast<wxActionEvent*>(event.Clone()));
        return;
    }
    m_busy = true;
    m_book.OnAction(event);
    EndBusy();
}

void JVConfigFrame::OnTimer(wxTimerEvent&)
{
    if (m_busy || IsBeingDeleted())
        return;
    m_busy = true;
    m_book.OnTimer();
    EndBusy();
}

void JVConfigFrame::EndBusy()
{
    while (!m_deferredActions.empty() && !IsBeingDeleted())
    {
        std::unique_ptr<wxActionEvent> action = std::move(m_deferredActions.front());
        m_deferredActions.pop_front();
        m_book.OnAction(*action);
    }
    m_deferredActions.clear();
    m_busy = false;
    if (m_stepAgain)
    {
        m_stepAgain = false;
        ScheduleStep();
    }
}

void JVConfigFrame::OnValueModified(VXMRemoteEvent&)
{
    m_status->SetLabel(_("Press the 'return' key to send the changed value to the VXM"));
}

void JVConfigFrame::OnValueCommitted(VXMRemoteEvent&)
{
    m_status->SetLabel(wxEmptyString);
}

void JVConfigFrame::OnMenu(wxCommandEvent& event)
{
    if (event.GetId() == ID_EXIT)
        StopPolling();
    JVPluginFrame::OnMenu(event);
}

void JVConfigFrame::StopPolling()
{
    m_book.GetTimer().Stop();
}

void JVConfigFrame::End()
{
    StopPolling();
    Destroy();
}

} // namespace yrk
