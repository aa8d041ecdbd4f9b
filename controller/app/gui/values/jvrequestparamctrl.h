// The parameters of the request about to be added: the channel and the first and last list
// element of the chosen value, each a choice of the numbers the value offers.
#pragma once

#include <wx/panel.h>

#include "controller/device/commands/valuecatalogue.h"

class wxChoice;
class wxStaticText;

namespace yrk
{

class JVRequestParamCtrl : public wxPanel
{
public:
    JVRequestParamCtrl(wxWindow* parent, const CatalogueValue& value = CatalogueValue());

    // allChannels: every channel of the value is offered; otherwise the value comes from a
    // recording, whose suffix count is the one channel it recorded.
    void SetValue(const CatalogueValue& value, bool allChannels);
    const CatalogueValue& GetValue() const { return m_value; }

    // The chosen number; -1 when the row is disabled or holds no number.
    int GetChannel() const { return Chosen(m_channel); }
    int GetListMin() const { return Chosen(m_listMin); }
    int GetListMax() const { return Chosen(m_listMax); }

    // A row takes a number only when its choices reach it. The list minimum takes the list
    // maximum with it.
    void SetChannel(int number) { Select(m_channel, number); }
    void SetListMin(int number);
    void SetListMax(int number) { Select(m_listMax, number); }

private:
    struct Row
    {
        wxStaticText* label = nullptr;
        wxChoice* choice = nullptr;
        // The numbers the choices run over; none at first.
        int first = 0;
        int last = -1;
    };

    void AddRow(Row& row, const wxString& name, const wxString& label, int width);
    // Rebuilds the choices only when they run over other numbers.
    static void Fill(Row& row, int first, int last);
    static void Select(Row& row, int number);
    static void Enable(Row& row, bool enable);
    static int Chosen(const Row& row);

    CatalogueValue m_value;
    Row m_channel;
    Row m_listMin;
    Row m_listMax;
};

} // namespace yrk
