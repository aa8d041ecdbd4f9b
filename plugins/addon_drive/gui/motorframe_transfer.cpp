// The instrument: the model check after the switch into exclusive mode, the formulas written
// into the script form and the form deleted. Command texts go to the controller as code 18;
// the answers come back as code 2 and are read through the framework's proxy, after what was
// left of earlier answers has been dropped.
#include <wx/busyinfo.h>
#include <wx/intl.h>

#include "plugins/addon_drive/core/motorscript.h"
#include "plugins/addon_drive/gui/motorframe.h"
#include "src/plugin/jvplugin.h"
#include "src/plugin/wxioproxy.h"

namespace yrk
{

namespace
{

// Marks the frame as waiting for the instrument for one scope.
class Exchange
{
public:
    explicit Exchange(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Exchange() { m_flag = false; }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

private:
    bool& m_flag;
};

wxString NoAccessText()
{
    return _("This plugin has no exclusive access to the VXM: nothing was sent.");
}

} // namespace

wxIOProxy& MotorFrame::Proxy() const
{
    return *GetApp().GetIOProxy();
}

void MotorFrame::OnModeChanged(JVEvent& event)
{
    JVPluginFrame::OnModeChanged(event);
    // The waits below hand other packets to the parser afterwards, a mode switch among them:
    // that one is taken up once this one is done.
    if (m_exchanging)
    {
        m_modeChangedAgain = true;
        return;
    }
    TakeUpModeChanges();
}

void MotorFrame::TakeUpModeChanges()
{
    do
    {
        // A mode switch that reaches the plug-in on its way out (the controller leaving
        // exclusive mode while it closes its plug-ins) asks for nothing: the controller would
        // answer that it is closing, or not at all.
        if (GetApp().IsClosing())
        {
            m_modeChangedAgain = false;
            return;
        }
        Exchange exchange(m_exchanging);
        const uint32_t status = GetApp().QueryStatus();
        // Switches that came during the status query are over: the mode read now is theirs.
        m_modeChangedAgain = false;
        JVPluginTestNote(wxString::Format("mode %d status %u exclusive %d", GetApp().GetMode(),
                                          unsigned(status), GetApp().IsExclusive() ? 1 : 0));
        if (status != 0)
            ExplainRefusal(status);
        else if (GetApp().IsExclusive())
        {
            // Text answers from now on.
            GetApp().SendText("FRMT 0\n");
            CheckModel();
        }
    } while (m_modeChangedAgain);
}

void MotorFrame::ExplainRefusal(uint32_t status)
{
    wxString why;
    switch (status)
    {
    case 2:
        why = _("Juvano did not grant exclusive access to the VXM: it did not answer, or it is "
                "closing plugins.");
        break;
    case 3:
        why = _("Juvano runs without an instrument: exclusive access to the VXM is not "
                "possible.");
        break;
    case 4:
        return; // the controller says it itself ("... while recording")
    case 5:
        why = _("Another plugin has exclusive access to the VXM. The formulas cannot be sent "
                "while it runs.");
        break;
    case 6:
        why = NoAccessText();
        break;
    case 12:
        why = _("No VXM is connected to Juvano.");
        break;
    default:
        why = wxString::Format(_("Juvano refused exclusive access to the VXM (code %u)."),
                               unsigned(status));
        break;
    }
    ShowError(why);
}

void MotorFrame::CheckModel()
{
    Proxy().DropInput();
    GetApp().SendText("*IDN?\n");
    std::string answer;
    if (Proxy().ReadLine(answer, AnswerTimeoutMs) != 1)
        return;
    if (const std::optional<int> sc = ScriptConstantOf(answer))
        m_sc = *sc;
}

void MotorFrame::CheckErrorAnswer()
{
    std::string answer;
    const int got = Proxy().ReadLine(answer, AnswerTimeoutMs);
    if (got < 0)
        ShowError(NoAccessText());
    else if (got == 0)
        ShowError(_("The VXM did not answer."));
    else if (!IsErrorFree(answer))
        ShowError(_("Error while communicating with VXM\n\n") +
                  wxString::From8BitData(answer.data(), answer.size()));
}

void MotorFrame::SendFormula()
{
    {
        wxBusyInfo busy(_("Sending formula to VXM..."), this);
        Exchange exchange(m_exchanging);
        WriteFormula();
    }
    if (m_modeChangedAgain)
        TakeUpModeChanges();
}

void MotorFrame::WriteFormula()
{
    std::vector<double> values;
    if (!ReadValues(values))
        return;
    if (m_sc == 0)
    {
        ShowError(_("The VXM has not identified itself, so the formulas cannot be made for its "
                    "model. Nothing was sent."));
        return;
    }
    if (!GetApp().IsExclusive())
    {
        ShowError(NoAccessText());
        return;
    }
    Proxy().DropInput();
    if (!GetApp().SendText(BuildFormulaScript(MotorFieldNames(), values, m_sc)) ||
        !GetApp().SendText("errall?\n"))
    {
        ShowError(NoAccessText());
        return;
    }
    CheckErrorAnswer();
}

void MotorFrame::DeleteScript()
{
    {
        wxBusyInfo busy(_("Deleting scriptform in VXM..."), this);
        Exchange exchange(m_exchanging);
        WriteDeleteText();
    }
    if (m_modeChangedAgain)
        TakeUpModeChanges();
}

void MotorFrame::WriteDeleteText()
{
    if (!GetApp().IsExclusive())
    {
        ShowError(NoAccessText());
        return;
    }
    Proxy().DropInput();
    if (!GetApp().SendText(BuildDeleteText()))
    {
        ShowError(NoAccessText());
        return;
    }
    CheckErrorAnswer();
}

} // namespace yrk
