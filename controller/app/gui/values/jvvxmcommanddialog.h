// The value selection for one plug-in: the values on offer in two searchable lists, the channel
// and list range of the chosen value, the plug-in's current requests and how full the
// continuous-output query is. Requests are added and removed through the host's request paths,
// as if the plug-in had sent them.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "controller/app/gui/values/jvvalueselectionhost.h"
#include "controller/device/commands/valuecatalogue.h"
#include "src/common/jvcommon.h"

class wxGauge;
class wxListEvent;
class wxNotebook;
class wxStaticText;

namespace yrk
{

class JVPluginRecord;
class JVRequestParamCtrl;
class JVRqListCtrl;
class JVVXMCommandSearchBox;

class JVVXMCommandDialog : public wxDialog
{
public:
    // The host outlives the dialog; the dialog serves no plug-in at first.
    JVVXMCommandDialog(wxWindow* parent, JVValueSelectionHost& host);

    // The dialog now serves the plug-in, whose record must live until Cancel.
    void SetPlugin(JVPluginRecord& plugin);
    JVPluginRecord* GetPlugin() const { return m_plugin; }
    // Runs the dialog modally; -1 when it is shown already.
    int Present();
    // The plug-in served goes away: the dialog forgets it and a modal run ends with
    // wxID_CANCEL.
    void Cancel();

    // The plug-in's requests (the request list's entries without a plug-in) and the queue.
    void UpdateSelected();
    void AddValue(const CatalogueValue& value);
    void RemoveSelected();

    // 0 the name search, 1 the search in every text.
    JVVXMCommandSearchBox* GetSearchBox(int page) const { return m_boxes[page]; }
    JVVXMCommandSearchBox* GetCurrentSearchBox() const;
    wxNotebook* GetTabs() const { return m_tabs; }
    JVRequestParamCtrl* GetParamCtrl() const { return m_params; }
    JVRqListCtrl* GetSelectedList() const { return m_selectedList; }
    const std::vector<JVRq>& GetSelectedRequests() const { return m_selected; }
    wxString GetStatus() const;
    wxString GetQueueText() const;
    int GetQueueGaugeValue() const;
    // Every measurable value of the instrument's model.
    const VXMMeasuringValueArray& GetModelValues() const { return m_modelValues; }

private:
    void FillSearchBoxes();
    void SetStatus(const wxString& text);
    // Removes one of the plug-in's requests and says so in the status line.
    bool RemoveOne(const JVRq& request);
    // The search box an item event comes from; null for the selected-values list.
    JVVXMCommandSearchBox* SourceBox(const wxListEvent& event) const;
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);

    JVValueSelectionHost& m_host;
    JVPluginRecord* m_plugin = nullptr;
    wxNotebook* m_tabs;
    JVVXMCommandSearchBox* m_boxes[2];
    JVRequestParamCtrl* m_params;
    std::vector<JVRq> m_selected;
    JVRqListCtrl* m_selectedList;
    wxStaticText* m_status;
    wxStaticText* m_queueText;
    wxGauge* m_queueGauge;
    VXMMeasuringValueArray m_modelValues;
};

} // namespace yrk
