/*
 * Lets the user pick measuring values for one plug-in and sends each change to the host. Selecting
 * an item in a search list fills the parameter rows; activating it, or pressing the Add button,
 * goes through AddValue. After a change UpdateSelected reads the plug-in's requests and the query
 * length back, so what is shown follows the host's state. SetPlugin has to come before adding or
 * removing, since both do nothing while m_plugin is null. A host call may lead to Cancel, so
 * m_plugin is tested again before its next use.
 */
#include "controller/app/gui/values/jvvxmcommanddialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "controller/app/gui/dialogs/jvmessagebox.h"
#include "controller/app/gui/jvtoolpictures.h"
#include "controller/app/gui/values/jvrequestparamctrl.h"
#include "controller/app/gui/values/jvrqlistctrl.h"
#include "controller/app/gui/values/jvvalueselection.h"
#include "controller/app/gui/values/jvvxmcommandsearchbox.h"
#include "controller/device/rqlist/jvpluginrecord.h"
#include "controller/device/rqlist/jvrqlist.h"

namespace yrk
{

// The lists are filled last because FillSearchBoxes and UpdateSelected use the controls made here.
// The item handlers are bound on the dialog: list events travel up from the child windows, so one
// handler serves both search lists and the selected values.
JVVXMCommandDialog::JVVXMCommandDialog(wxWindow* parent, JVValueSelectionHost& host)
    : wxDialog(parent, wxID_ANY, _("Select command"), wxDefaultPosition, wxSize(800, 500),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_host(host)
{
    const wxIcon icon = JVAppIcon();
    if (icon.IsOk())
    {
        SetIcon(icon);
    }

    m_tabs = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "tabs");
    // The order fixes the page numbers GetCurrentSearchBox relies on: page 0 searches names, page
    // 1 every text.
    m_boxes[0] = new JVVXMCommandSearchBox(m_tabs, JVSEARCH_NAME_PREFIX);
    m_boxes[1] = new JVVXMCommandSearchBox(m_tabs, JVSEARCH_ANYWHERE);
    m_tabs->AddPage(m_boxes[0], _("select values"), true);
    m_tabs->AddPage(m_boxes[1], _("search"));
    m_params = new JVRequestParamCtrl(this);
    auto* add = new wxButton(this, wxID_ADD, _("Add value"));
    auto* label = new wxStaticText(this, wxID_ANY, _("selected values"));
    m_selectedList = new JVRqListCtrl(this, wxID_ANY, &m_selected);
    auto* remove = new wxButton(this, wxID_REMOVE, _("Remove value"));
    m_status = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE);
    m_queueText = new wxStaticText(this, wxID_ANY, JVQueueText(0, 0, 0));
    m_queueGauge = new wxGauge(this, wxID_ANY, static_cast<int>(JVQueueCapacity));
    // wxDialog itself ends the modal run for a button with wxID_OK, so no handler is bound for it.
    auto* close = new wxButton(this, wxID_OK, _("Close"));

    // The search list takes the dialog's whole height at the left, the rest stands in its order
    // at the right: in one column the buttons, rows and texts below the notebook left the list
    // about one and a half rows at the opening size.
    m_boxes[0]->SetMinSize(wxSize(200, 80));
    m_boxes[1]->SetMinSize(wxSize(200, 80));
    m_selectedList->SetMinSize(wxSize(200, 60));
    // Without a minimum of its own the notebook asks for its pages' full preferred height.
    m_tabs->SetMinSize(m_tabs->CalcSizeFromPage(m_boxes[0]->GetMinSize()));

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_params, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    right->Add(add, 0, wxALL, 4);
    right->Add(label, 0, wxLEFT | wxRIGHT, 4);
    right->Add(m_selectedList, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
    right->Add(remove, 0, wxALL, 4);
    right->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    right->Add(m_queueText, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    right->Add(m_queueGauge, 0, wxEXPAND | wxALL, 4);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(m_tabs, 3, wxEXPAND | wxALL, 4);
    columns->Add(right, 2, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(columns, 1, wxEXPAND);
    sizer->Add(close, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizer(sizer);
    Layout();

    add->Bind(wxEVT_BUTTON, &JVVXMCommandDialog::OnAdd, this);
    remove->Bind(wxEVT_BUTTON, &JVVXMCommandDialog::OnRemove, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &JVVXMCommandDialog::OnItemActivated, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &JVVXMCommandDialog::OnItemSelected, this);

    FillSearchBoxes();
    UpdateSelected();
}

// Shows all offered values whatever the search fields hold, which is why Present empties the
// fields first. The columns depend on the host's mode, so a change between instrument and
// recording shows only after a refill.
void JVVXMCommandDialog::FillSearchBoxes()
{
    const ValueCatalogue& catalogue = m_host.GetCatalogue();
    // The model's values change only when another instrument was connected.
    m_modelValues = catalogue.GetModelValues();
    const bool detailed = m_host.IsInteractive();
    for (JVVXMCommandSearchBox* box : m_boxes)
    {
        box->SetValues(catalogue.GetOfferedValues(), detailed);
    }
}

void JVVXMCommandDialog::SetPlugin(JVPluginRecord& plugin)
{
    m_plugin = &plugin;
    // The blank value has an empty name, for which OnAdd does nothing, so a value chosen for the
    // former plug-in is not added to this one by mistake.
    m_params->SetValue(CatalogueValue(), true);
    FillSearchBoxes();
    UpdateSelected();
    SetStatus(wxEmptyString);
    SetTitle(wxString::Format(_("Select values for plugin %s"), plugin.GetName()));
}

int JVVXMCommandDialog::Present()
{
    if (IsShown())
    {
        return -1;
    }
    for (JVVXMCommandSearchBox* box : m_boxes)
    {
        // SetValue, unlike ChangeValue, sends a text event, so OnTextChanged lists the old values
        // once more; the refill below replaces them.
        box->GetSearchField()->SetValue(wxEmptyString);
    }
    FillSearchBoxes();
    UpdateSelected();
    m_tabs->SetSelection(0);
    // Raised, the window manager makes it the active window; the search field keeps the focus
    // so that the user can type at once.
    Show();
    Raise();
    return ShowModal();
}

void JVVXMCommandDialog::Cancel()
{
    // Cleared first, so that an AddValue or RemoveSelected still on the call stack finds null and
    // leaves the record alone.
    m_plugin = nullptr;
    if (IsModal())
    {
        EndModal(wxID_CANCEL);
    }
}

JVVXMCommandSearchBox* JVVXMCommandDialog::GetCurrentSearchBox() const
{
    // Any selection but 1, wxNOT_FOUND included, counts as the name search.
    return m_tabs->GetSelection() == 1 ? m_boxes[1] : m_boxes[0];
}

wxString JVVXMCommandDialog::GetStatus() const
{
    return m_status->GetLabel();
}

wxString JVVXMCommandDialog::GetQueueText() const
{
    return m_queueText->GetLabel();
}

int JVVXMCommandDialog::GetQueueGaugeValue() const
{
    return m_queueGauge->GetValue();
}

void JVVXMCommandDialog::SetStatus(const wxString& text)
{
    m_status->SetLabel(text);
}

void JVVXMCommandDialog::UpdateSelected()
{
    const JVRqListManager& list = m_host.GetRequestList();
    m_selected = m_plugin ? m_plugin->GetRequests() : list.GetRequests();
    m_selectedList->SetRequests(&m_selected);
    const size_t length = list.BuildQuery().length();
    // wxGauge takes no value above its range: a query of 600 characters sets 512, a full gauge,
    // while the text gets the real length of 600.
    m_queueGauge->SetValue(static_cast<int>(std::min(length, JVQueueCapacity)));
    m_queueText->SetLabel(JVQueueText(length, list.GetValueCount(), list.GetRowBits()));
}

// Makes a request from the value and the parameter rows, frees the place of a single held value if
// needed, asks the host, gives the old value back on a refusal and then moves the parameters on.
// The channel and list come from the rows, also for an activated item.
void JVVXMCommandDialog::AddValue(const CatalogueValue& chosen)
{
    if (!m_plugin)
    {
        return;
    }
    // The value may live in a search list that the steps below refill.
    const CatalogueValue value = chosen;
    const JVRq request = JVMakeRequest(value, m_params->GetChannel(), m_params->GetListMin(),
                                       m_params->GetListMax());
    const std::vector<JVRq> held = m_plugin->GetRequests();
    JVRq replaced;
    bool replacing = false;
    switch (JVCheckRoom(m_plugin->GetMaxRequests(), held.size()))
    {
    case JVRoom::Free:
        break;
    case JVRoom::Replace:
        // The old value must go before the new one is requested, as a plug-in with a maximum of 1
        // has no room for both. The copy outlives the removal, so the value can still be named or
        // given back.
        replaced = held.front();
        // After a refused removal the old value stays and nothing is added. If the removal made
        // the host drop the plug-in, there is no record left to add to.
        if (!RemoveOne(replaced) || !m_plugin)
        {
            UpdateSelected();
            return;
        }
        replacing = true;
        break;
    case JVRoom::Full:
        JVMessageBox(wxString::Format(_("This plugin can receive at most %i measuring values. You "
                                        "must remove some other measuring values before adding "
                                        "this one."),
                                      m_plugin->GetMaxRequests()),
                     _("Message"), wxOK | wxICON_INFORMATION, this);
        SetStatus(wxString::Format(_("'%s' cannot be added, because the plugin already receives "
                                     "its maximum number of measuring values."),
                                   JVRequestCaption(request)));
        return;
    }

    const int result = m_host.AddRequestFor(request, *m_plugin);
    // The message box runs its own event loop, so Cancel can also arrive while it is open.
    if (result == JVRqListManager::TooLarge)
    {
        JVMessageBox(_("No more values can be requested. You must remove some other measuring "
                       "values before adding this one."),
                     _("Message"), wxOK | wxICON_INFORMATION, this);
    }
    // The host may have dropped the plug-in meanwhile (Cancel): its record is gone then.
    if (replacing && result != JVRqListManager::Accepted && m_plugin)
    {
        // The plug-in keeps the value it had rather than none.
        m_host.AddRequestFor(replaced, *m_plugin);
    }
    wxString status;
    if (JVAddStatusText(result, request, replacing ? &replaced : nullptr, status))
    {
        SetStatus(status);
    }

    // Taken from the request, not from the rows, because JVMakeRequest may have turned the list
    // round: rows 5 and 2 are requested as 2 to 5.
    const JVNextParameters next = JVNextParametersAfter(request, value);
    switch (next.step)
    {
    case JVNextParameters::List:
        m_params->SetListMin(next.listMin);
        m_params->SetListMax(next.listMax);
        break;
    case JVNextParameters::Channel:
        m_params->SetChannel(next.channel);
        break;
    case JVNextParameters::NextValue:
        // The new selection sends an item event, through which OnItemSelected loads the next value
        // into the rows.
        GetCurrentSearchBox()->SelectNext();
        break;
    }

    UpdateSelected();
    if (!m_selected.empty())
    {
        m_selectedList->EnsureVisible(static_cast<long>(m_selected.size()) - 1);
    }
}

// Needs a plug-in, and the host call may have set m_plugin to null by the time this returns.
// Callers pass a copy of their own, since the caption is made after the plug-in's list may have
// changed.
bool JVVXMCommandDialog::RemoveOne(const JVRq& request)
{
    const bool removed = m_host.RemoveRequestFor(request, *m_plugin) == 0;
    const wxString caption = JVRequestCaption(request);
    SetStatus(removed ? wxString::Format(_("'%s' removed"), caption)
                      : wxString::Format(_("error removing '%s'"), caption));
    return removed;
}

void JVVXMCommandDialog::RemoveSelected()
{
    if (!m_plugin)
    {
        return;
    }
    // All chosen requests are copied before the first removal, as a refresh of m_selected on the
    // way would shift the indexes of the rest.
    std::vector<JVRq> chosen;
    const long first = m_selectedList->GetFirstIndex();
    for (long row = m_selectedList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
         row >= 0; row = m_selectedList->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        // With a first index of 1, row 0 stands for entry 1 of m_selected; rows that fall outside
        // the vector are passed over.
        const long index = row + first;
        if (index >= 0 && index < static_cast<long>(m_selected.size()))
        {
            chosen.push_back(m_selected[static_cast<size_t>(index)]);
        }
    }
    for (const JVRq& request : chosen)
    {
        // A removal may end the plug-in (Cancel); the rest then has nobody to be removed from.
        if (!m_plugin)
        {
            break;
        }
        RemoveOne(request);
    }
    UpdateSelected();
}

JVVXMCommandSearchBox* JVVXMCommandDialog::SourceBox(const wxListEvent& event) const
{
    // The search box's OnItem sets the prefix before the event travels up to the dialog. It sets
    // none for an item without a value, so such an event gives null here, like one from the
    // selected values.
    if (!event.GetString().StartsWith(JVVXMCommandSearchBox::AddPrefix))
    {
        return nullptr;
    }
    for (JVVXMCommandSearchBox* box : m_boxes)
    {
        if (event.GetEventObject() == box->GetList())
        {
            return box;
        }
    }
    return nullptr;
}

void JVVXMCommandDialog::OnAdd(wxCommandEvent&)
{
    if (!m_params->GetValue().GetShortName().empty())
    {
        AddValue(m_params->GetValue());
    }
}

void JVVXMCommandDialog::OnRemove(wxCommandEvent&)
{
    RemoveSelected();
}

void JVVXMCommandDialog::OnItemActivated(wxListEvent& event)
{
    if (JVVXMCommandSearchBox* box = SourceBox(event))
    {
        if (const CatalogueValue* value = box->GetValueOfItem(event.GetIndex()))
        {
            AddValue(*value);
        }
        return;
    }
    // Activating one row removes the whole selection, not just that row.
    if (event.GetEventObject() == m_selectedList)
    {
        RemoveSelected();
    }
}

void JVVXMCommandDialog::OnItemSelected(wxListEvent& event)
{
    if (JVVXMCommandSearchBox* box = SourceBox(event))
    {
        if (const CatalogueValue* value = box->GetValueOfItem(event.GetIndex()))
        {
            m_params->SetValue(*value, m_host.IsInteractive());
        }
    }
}

} // namespace yrk
