// Driving the export's real windows as a user would: a wx application under the test run's X
// server, controls found by their window names, clicks and ticks sent as the controls send
// them, modal runs with a driver called inside their loop (and a bounded guard), and the
// dialog's message and file boxes answered by the test.
#pragma once

#include "controller/recording/export/gui/jvexportdialog.h"
#include "controller/recording/export/gui/jvexportprogressdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>

#include "tests/support/waitscale.h"
#include "tests/support/wxtestapp.h"
#include <functional>
#include <string>
#include <vector>

namespace exportgui
{

template <typename T> T* Find(wxWindow& parent, const char* name)
{
    wxWindow* window = wxWindow::FindWindowByName(name, &parent);
    T* typed = dynamic_cast<T*>(window);
    EXPECT_NE(typed, nullptr) << name;
    return typed;
}

inline void Click(wxWindow* button)
{
    if (!button)
    {
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

inline void Click(wxWindow& parent, const char* name)
{
    Click(Find<wxButton>(parent, name));
}

inline void Tick(wxWindow& parent, const char* name, bool value)
{
    auto* box = Find<wxCheckBox>(parent, name);
    if (!box)
    {
        return;
    }
    box->SetValue(value);
    wxCommandEvent tick(wxEVT_CHECKBOX, box->GetId());
    tick.SetEventObject(box);
    tick.SetInt(value ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(tick);
}

inline void Choose(wxWindow& parent, const char* name, int index)
{
    auto* choice = Find<wxChoice>(parent, name);
    if (!choice)
    {
        return;
    }
    choice->SetSelection(index);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(chosen);
}

// A spin control set as by its arrows: the new value, then its event.
inline void Spin(wxWindow& parent, const char* name, int value)
{
    auto* spin = Find<wxSpinCtrl>(parent, name);
    if (!spin)
    {
        return;
    }
    spin->SetValue(value);
    wxSpinEvent spun(wxEVT_SPINCTRL, spin->GetId());
    spun.SetEventObject(spin);
    spun.SetPosition(value);
    spin->GetEventHandler()->ProcessEvent(spun);
}

// One entry of a list selected, then double-clicked or left for a button.
inline void Select(wxWindow& parent, const char* name, int index, bool doubleClick = false)
{
    auto* list = Find<wxListBox>(parent, name);
    if (!list)
    {
        return;
    }
    list->SetSelection(index);
    if (doubleClick)
    {
        wxCommandEvent clicked(wxEVT_LISTBOX_DCLICK, list->GetId());
        clicked.SetEventObject(list);
        clicked.SetInt(index);
        list->GetEventHandler()->ProcessEvent(clicked);
    }
}

inline std::vector<std::string> Entries(wxWindow& parent, const char* name)
{
    std::vector<std::string> entries;
    if (auto* list = Find<wxListBox>(parent, name))
    {
        for (unsigned i = 0; i < list->GetCount(); ++i)
        {
            entries.push_back(list->GetString(i).ToStdString());
        }
    }
    return entries;
}

// The dialog's modal run with the driver called inside its loop; a driver that leaves the
// dialog open has it cancelled after a minute, so no test waits for ever.
inline int RunModal(wxDialog& dialog, const std::function<void(wxDialog&)>& driver)
{
    wxTimer guard;
    guard.Bind(wxEVT_TIMER,
               [&dialog](wxTimerEvent&)
               {
                   if (dialog.IsModal())
                   {
                       dialog.EndModal(wxID_CANCEL);
                   }
               });
    guard.StartOnce(yrk::test::ScaledMs(60000));
    dialog.CallAfter([&dialog, driver] { driver(dialog); });
    const int result = dialog.ShowModal();
    guard.Stop();
    return result;
}

struct Box
{
    wxString text;
    wxString caption;
    long style;
};

// The environment a test gives the dialogs: its answers, and what the dialogs asked.
struct Answers
{
    int language = 56;
    std::vector<Box> boxes;
    int boxAnswer = wxID_YES;
    std::vector<wxString> fileDirs;
    wxString file;
    wxString storedDir;
    // Drives each nested dialog (the harmonics selection); none cancels it.
    std::function<void(wxDialog&)> nested;

    void Install()
    {
        yrk::JVExportDialogEnvironment env;
        env.language = language;
        env.readExportDir = [this] { return storedDir; };
        env.writeExportDir = [this](const wxString& dir) { storedDir = dir; };
        env.messageBox =
            [this](const wxString& text, const wxString& caption, long style, wxWindow*)
        {
            boxes.push_back({text, caption, style});
            return (style & wxYES_NO) ? boxAnswer : wxID_OK;
        };
        env.chooseFile = [this](const wxString&, const wxString& dir, const wxString&,
                                const wxString&, long, wxWindow*, const wxArrayString&)
        {
            fileDirs.push_back(dir);
            return file;
        };
        env.showModal = [this](wxDialog& dialog)
        {
            if (!nested)
            {
                return static_cast<int>(wxID_CANCEL);
            }
            return RunModal(dialog, nested);
        };
        yrk::JVSetExportDialogEnvironment(env);
    }
};

} // namespace exportgui
