// The dialog behind the controller's export command: what the open recording holds, the values
// and rows to export, separators, information lines and splits; then the file, and the export
// under a progress dialog. JVExportChoices decides; the dialog only holds its controls.
#pragma once

#include "controller/recording/export/settings/jvexportchoices.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxDateEvent;
class wxListBox;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace yrk
{

class DateTimeCtrl;
class JVExportBase;
class JVRec;

// What the dialog needs of the program around it. The controller fills it from its settings and
// its message, file and form doors; the defaults show the library's own boxes and dialogs.
struct JVExportDialogEnvironment
{
    // "/misc/language" and "/settings/numdigits".
    int language = 56;
    int numDigits = 6;
    // "/paths/exportdir": read when the file is chosen, written with the chosen file's folder.
    std::function<wxString()> readExportDir;
    std::function<void(const wxString& dir)> writeExportDir;
    // The button pressed (wxID_OK, wxID_YES, wxID_NO).
    std::function<int(const wxString& text, const wxString& caption, long style, wxWindow* parent)>
        messageBox;
    // The path chosen, empty when cancelled. A name that ends in one of `accepted` (the writers'
    // extensions) keeps it; any other gets the wildcard's.
    std::function<wxString(const wxString& message, const wxString& dir, const wxString& file,
                           const wxString& wildcard, long style, wxWindow* parent,
                           const wxArrayString& accepted)>
        chooseFile;
    // Runs a nested dialog (the harmonics selection) modally; its result.
    std::function<int(wxDialog& dialog)> showModal;
};

// The environment of the dialogs made from now on; missing entries take the defaults.
void JVSetExportDialogEnvironment(const JVExportDialogEnvironment& environment);

class JVExportDialog : public wxDialog
{
public:
    JVExportDialog(wxWindow* parent, JVRec& recording, wxWindowID id, const wxString& title,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "exportdialog");
    ~JVExportDialog() override;

    // The result of the export run by the last press of "Export"; JVExportBase::BadSettings
    // when none ran.
    int GetExportResult() const { return m_result; }

private:
    void Build();
    void UpdateLabel();
    void FillSelectedList();
    JVExportChoices::Options ReadOptions() const;

    void OnAdd(wxCommandEvent& event);
    void OnAddAll(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnRemoveAll(wxCommandEvent& event);
    void OnDateChanged(wxDateEvent& event);
    void OnNthCheck(wxCommandEvent& event);
    void OnSplitRowsCheck(wxCommandEvent& event);
    void OnSplitSizeCheck(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);

    JVRec& m_rec;
    std::unique_ptr<JVExportBase> m_exporter;
    // Made from the exporter's own reading of the file, so that nothing here points into the
    // controller's recording once the dialog is built (its modal loop may see that one go).
    JVExportChoices m_choices;
    JVExportDialogEnvironment m_env;
    int m_result;

    wxStaticText* m_selectedLabel = nullptr;
    wxListBox* m_recordedList = nullptr;
    wxListBox* m_selectedList = nullptr;
    wxCheckBox* m_writeHeader = nullptr;
    wxCheckBox* m_writeColumnHeaders = nullptr;
    wxTextCtrl* m_comment = nullptr;
    wxChoice* m_csvSeparator = nullptr;
    wxChoice* m_decimalSeparator = nullptr;
    DateTimeCtrl* m_fromTime = nullptr;
    DateTimeCtrl* m_toTime = nullptr;
    wxSpinCtrl* m_fromRow = nullptr;
    wxSpinCtrl* m_toRow = nullptr;
    wxCheckBox* m_nthCheck = nullptr;
    wxSpinCtrl* m_nthValue = nullptr;
    wxCheckBox* m_splitRowsCheck = nullptr;
    wxSpinCtrl* m_splitRows = nullptr;
    wxCheckBox* m_splitSizeCheck = nullptr;
    wxSpinCtrl* m_splitSize = nullptr;
};

} // namespace yrk
