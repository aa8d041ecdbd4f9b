/*
 * Offers the numbers a value allows in three drop-down rows and reads the chosen ones back.
 * SetValue fills the rows and enables those that apply. Each row remembers the range it was filled
 * with, which Select needs to turn a number into a position. A disabled row may keep old choices,
 * but reads as -1.
 */
#include "controller/app/gui/values/jvrequestparamctrl.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controller/app/gui/values/jvvalueselection.h"

namespace yrk
{

JVRequestParamCtrl::JVRequestParamCtrl(wxWindow* parent, const CatalogueValue& value)
    : wxPanel(parent, wxID_ANY)
{
    // Six average characters: wide enough for any channel or list number.
    const int width = GetTextExtent("ABCDEabcde").GetWidth() / 10 * 6;
    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));
    SetSizer(grid);
    AddRow(m_channel, "suffix", _("Channel:"), width);
    AddRow(m_listMin, "listmin", _("List minimum:"), width);
    AddRow(m_listMax, "listmax", _("List maximum:"), width);
    // Comes last because it fills and enables the controls that AddRow creates.
    SetValue(value, true);
}

void JVRequestParamCtrl::AddRow(Row& row, const wxString& name, const wxString& label, int width)
{
    row.label =
        new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, name + "text");
    row.choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(width, -1), wxArrayString(),
                              0, wxDefaultValidator, name + "ctrl");
    GetSizer()->Add(row.label, 0, wxALIGN_CENTER_VERTICAL);
    GetSizer()->Add(row.choice, 0, wxALIGN_CENTER_VERTICAL);
}

void JVRequestParamCtrl::SetValue(const CatalogueValue& value, bool allChannels)
{
    m_value = value;
    const int channels = value.GetSuffix();
    if (channels > 0)
    {
        // For a suffix count of 4 this offers 1 to 4, or just 4 when allChannels is false.
        Fill(m_channel, allChannels ? 1 : channels, channels);
        m_channel.choice->SetSelection(0);
        Enable(m_channel, true);
    }
    else
    {
        Enable(m_channel, false);
    }
    const bool list = value.GetListMax() >= 0;
    if (list)
    {
        Fill(m_listMin, value.GetListMin(), value.GetListMax());
        Fill(m_listMax, value.GetListMin(), value.GetListMax());
        // The whole list is preselected: for 1 to 20 the rows show 1 and 20.
        m_listMin.choice->SetSelection(0);
        m_listMax.choice->SetSelection(static_cast<int>(m_listMax.choice->GetCount()) - 1);
    }
    // A script variable is one element named by its request text: the rows show it, but it
    // cannot be chosen.
    const bool choosable = list && !JVIsScriptVariable(value);
    Enable(m_listMin, choosable);
    Enable(m_listMax, choosable);
}

void JVRequestParamCtrl::SetListMin(int number)
{
    // With rows of 1 to 20, 5 sets both to 5 and 25 changes neither. A wider range needs
    // SetListMax afterwards.
    if (m_listMin.last >= number)
    {
        Select(m_listMin, number);
        Select(m_listMax, number);
    }
}

void JVRequestParamCtrl::Fill(Row& row, int first, int last)
{
    // The early return leaves the selection alone, so SetValue sets it after each fill.
    if (row.first == first && row.last == last)
    {
        return;
    }
    wxArrayString numbers;
    for (int n = first; n <= last; ++n)
    {
        numbers.Add(IntToString(n));
    }
    row.choice->Set(numbers);
    row.first = first;
    row.last = last;
}

void JVRequestParamCtrl::Select(Row& row, int number)
{
    if (row.last >= number && number >= row.first)
    {
        // In a row from 3 to 8, number 5 is at position 2.
        row.choice->SetSelection(number - row.first);
    }
}

void JVRequestParamCtrl::Enable(Row& row, bool enable)
{
    row.label->Enable(enable);
    row.choice->Enable(enable);
}

int JVRequestParamCtrl::Chosen(const Row& row)
{
    long number = -1;
    // An empty selection fails the conversion. IsEnabled also asks the parents, so a disabled
    // dialog gives -1 too.
    if (!row.choice->IsEnabled() || !row.choice->GetStringSelection().ToLong(&number))
    {
        return -1;
    }
    return static_cast<int>(number);
}

} // namespace yrk
