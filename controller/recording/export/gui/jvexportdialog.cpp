/*
 * Builds the window for exporting a recording and carries one export through from the settings to
 * the outcome message. The constructor opens an exporter on the recording's path, makes the
 * choices object from that reading, creates the controls and then fills the list of selected
 * values. Button handlers change the choices object first and then bring the list and its label
 * into line with it. A press of Export gathers the controls into one options object, puts it
 * through a row of checks and questions, and runs the export under a progress dialog. Message
 * boxes, the file dialog and the nested harmonics dialog go through a replaceable environment,
 * which a dialog copies while it is constructed.
 */
#include "controller/recording/export/gui/jvexportdialog.h"

#include "controller/devicegui/time/timectrls.h"
#include "controller/recording/export/gui/jvexportprogressdialog.h"
#include "controller/recording/export/gui/jvharmexportselectiondialog.h"
#include "src/gui/jvfiledialogs.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvrecordheader.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dateevt.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>

namespace yrk
{

namespace
{

// The one environment shared by the setter and the constructor. As a static inside the function it
// is made on first use, so a call from another file's static initialisation still finds it
// constructed.
JVExportDialogEnvironment& Environment()
{
    static JVExportDialogEnvironment environment;
    return environment;
}

// The environment with every missing entry taking the library's own window.
JVExportDialogEnvironment Completed(JVExportDialogEnvironment env)
{
    if (!env.readExportDir)
    {
        // Without a stored folder the file dialog is given an empty start directory.
        env.readExportDir = [] { return wxString(); };
    }
    if (!env.writeExportDir)
    {
        env.writeExportDir = [](const wxString&) {};
    }
    if (!env.messageBox)
    {
        env.messageBox =
            [](const wxString& text, const wxString& caption, long style, wxWindow* parent)
        {
            // wxMessageBox answers with style flags such as wxYES, while the handlers compare with
            // dialog ids such as wxID_YES, so the answer is translated here. An answer that is
            // neither wxYES nor wxNO becomes wxID_OK.
            const int answer = wxMessageBox(text, caption, style, parent);
            return answer == wxYES ? wxID_YES : answer == wxNO ? wxID_NO : wxID_OK;
        };
    }
    if (!env.chooseFile)
    {
        env.chooseFile = [](const wxString& message, const wxString& dir, const wxString& file,
                            const wxString& wildcard, long style, wxWindow* parent,
                            const wxArrayString& accepted)
        {
            return JVChooseFile(parent, message, dir, file, wildcard, style, wxString(),
                                JVLibraryMessageBox, accepted);
        };
    }
    if (!env.showModal)
    {
        env.showModal = [](wxDialog& dialog) { return dialog.ShowModal(); };
    }
    return env;
}

// The exporter for the recording's kind on its own reading of the file; none when the kind has
// none or the file cannot be read again (the export then fails with its reason).
std::unique_ptr<JVExportBase> OpenExporter(const JVRec& recording)
{
    std::unique_ptr<JVExportBase> exporter = CreateExporter(recording.GetKind());
    // Opens the file by path instead of sharing the caller's object, so the exporter has its own
    // recording to hand out through GetRecording.
    if (exporter && !exporter->OpenRecording(recording.GetPath()))
    {
        // An exporter that failed to open is dropped, so a non-null m_exporter stands for an
        // opened recording. The rest of the dialog tests nothing but the pointer.
        exporter.reset();
    }
    return exporter;
}

// Row numbers are unsigned 32-bit, but wxSpinCtrl takes int. A row of 3000000000 becomes
// 2147483647 here, where a plain cast would give -1294967296 and turn the control's range upside
// down.
int ClampToInt(uint32_t value)
{
    return static_cast<int>(std::min<uint32_t>(value, INT_MAX));
}

} // namespace

// Replaces the whole environment, not single entries: an entry left empty in the argument falls
// back to its default, even if an earlier call had set it. Dialogs already open keep the copy they
// took.
void JVSetExportDialogEnvironment(const JVExportDialogEnvironment& environment)
{
    Environment() = environment;
}

// Members are initialised in the order the class declares them, and m_choices is made from
// m_exporter, so m_exporter must stay declared before it. When no exporter could be opened, the
// caller's recording stands in, so the window can still show what it holds. m_result starts as
// BadSettings and keeps that value until an export has run.
JVExportDialog::JVExportDialog(wxWindow* parent, JVRec& recording, wxWindowID id,
                               const wxString& title, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name), m_rec(recording),
      m_exporter(OpenExporter(recording)),
      m_choices(m_exporter ? m_exporter->GetRecording() : recording),
      m_env(Completed(Environment())), m_result(JVExportBase::BadSettings)
{
    // Must come before the calls below, which write to the list and label created here. It also
    // reads m_choices and m_env, so both have to be complete by now.
    Build();
    // A size given by the caller is kept as it is; the default size is replaced by one that fits
    // the contents.
    if (size == wxDefaultSize)
    {
        Fit();
    }
    // Every recorded value starts out selected; the choices made that selection already.
    FillSelectedList();
    UpdateLabel();
}

// Defined here and not in the header, because deleting through the unique_ptr needs the complete
// JVExportBase, which the header itself just forward-declares.
JVExportDialog::~JVExportDialog() = default;

// Creates the controls and binds their handlers. The range controls depend on the kind of
// recording: either the two time controls or the two row controls are made, and the other pair
// stays null, which ReadOptions and OnExport rely on.
void JVExportDialog::Build()
{
    // The controls are children of this panel, and wxWidgets destroys children with their parent.
    // The member pointers therefore own nothing and must not be deleted.
    auto* panel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(400, 500), wxTAB_TRAVERSAL, "panel");
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Kind 0 is exported by a range of times, every other kind by a range of row numbers.
    const bool continuous = m_choices.GetKind() == 0;

    // The two lists with the buttons between them.
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(panel, wxID_ANY, m_choices.GetRecordedLabel(), wxDefaultPosition,
                               wxDefaultSize, 0, "recordedlabel"),
              0, wxBOTTOM, 3);
    m_recordedList = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(200, 200),
                                   m_choices.GetRecordedNames(), wxLB_SINGLE | wxLB_NEEDED_SB,
                                   wxDefaultValidator, "recordedlist");
    left->Add(m_recordedList, 1, wxEXPAND);
    lists->Add(left, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // One row of the button table: the window name, the visible label and the member function a
    // click runs. The order of the table is the order of the buttons from top to bottom.
    struct ButtonSpec
    {
        const char* name;
        wxString label;
        void (JVExportDialog::*handler)(wxCommandEvent&);
    };
    const ButtonSpec specs[] = {
        {"addall", _("Add all >>"), &JVExportDialog::OnAddAll},
        {"add", _("Add >>"), &JVExportDialog::OnAdd},
        {"remove", _("<< Remove"), &JVExportDialog::OnRemove},
        {"removeall", _("<< Remove all"), &JVExportDialog::OnRemoveAll},
    };
    // This spacer and its twin after the loop share the spare height, which keeps the buttons
    // centred between the lists.
    buttons->AddStretchSpacer();
    for (const ButtonSpec& spec : specs)
    {
        auto* button = new wxButton(panel, wxID_ANY, spec.label, wxDefaultPosition, wxDefaultSize,
                                    0, wxDefaultValidator, spec.name);
        button->Bind(wxEVT_BUTTON, spec.handler, this);
        buttons->Add(button, 0, wxEXPAND | wxALL, 3);
    }
    buttons->AddStretchSpacer();
    lists->Add(buttons, 0, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    m_selectedLabel = new wxStaticText(panel, wxID_ANY, _("Selected values"), wxDefaultPosition,
                                       wxDefaultSize, 0, "selectedlabel");
    right->Add(m_selectedLabel, 0, wxBOTTOM, 3);
    // Created empty; the constructor fills it from m_choices once Build has returned.
    m_selectedList =
        new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(200, 200), 0, nullptr,
                      wxLB_SINGLE | wxLB_NEEDED_SB, wxDefaultValidator, "selectedlist");
    right->Add(m_selectedList, 1, wxEXPAND);
    lists->Add(right, 1, wxEXPAND | wxALL, 5);
    top->Add(lists, 1, wxEXPAND);
    // A double click runs the same handler as the button. That works because OnAdd and OnRemove
    // ask the list for its selection and take nothing from the event.
    m_recordedList->Bind(wxEVT_LISTBOX_DCLICK, &JVExportDialog::OnAdd, this);
    m_selectedList->Bind(wxEVT_LISTBOX_DCLICK, &JVExportDialog::OnRemove, this);

    // What the recording is.
    top->Add(new wxStaticText(panel, wxID_ANY, _("Filename") + ": " + m_rec.GetPath(),
                              wxDefaultPosition, wxDefaultSize, 0, "filenamelabel"),
             0, wxALL, 5);
    // Null when the recording has no header; the comment box is then empty and the recording time
    // below falls back to zero, the start of 1970 in UTC.
    const JVRecordHeaderBase* header =
        m_exporter ? m_exporter->GetRecording().GetHeader() : m_rec.GetHeader();
    m_comment = new wxTextCtrl(panel, wxID_ANY, header ? header->GetComment() : wxString(),
                               wxDefaultPosition, wxSize(-1, 80), wxTE_MULTILINE | wxTE_READONLY,
                               wxDefaultValidator, "comment");
    top->Add(m_comment, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    if (continuous)
    {
        top->Add(new wxStaticText(panel, wxID_ANY,
                                  _("Start time of recorded values: ") +
                                      JVExportChoices::DateTimeText(m_choices.GetFirstTime()),
                                  wxDefaultPosition, wxDefaultSize, 0, "starttimelabel"),
                 0, wxLEFT | wxRIGHT | wxTOP, 5);
        top->Add(new wxStaticText(panel, wxID_ANY,
                                  _("End time of recorded values: ") +
                                      JVExportChoices::DateTimeText(m_choices.GetLastTime()),
                                  wxDefaultPosition, wxDefaultSize, 0, "endtimelabel"),
                 0, wxLEFT | wxRIGHT, 5);
    }
    else
    {
        const wxDateTime when(static_cast<time_t>(header ? header->GetTime() : 0));
        top->Add(new wxStaticText(panel, wxID_ANY,
                                  _("Date and time of recording: ") +
                                      JVExportChoices::DateTimeText(when),
                                  wxDefaultPosition, wxDefaultSize, 0, "recordingtimelabel"),
                 0, wxLEFT | wxRIGHT | wxTOP, 5);
    }

    // The rows.
    auto* range = new wxBoxSizer(wxHORIZONTAL);
    range->Add(new wxStaticText(panel, wxID_ANY, _("Export from: ")), 0, wxALIGN_CENTER_VERTICAL);
    if (continuous)
    {
        // Starts at the first recorded time, as its partner starts at the last, so an untouched
        // range covers the whole recording. Both begin with the same limits, which OnDateChanged
        // narrows later.
        m_fromTime = new DateTimeCtrl(
            panel, wxID_ANY, m_choices.GetFirstTime(), m_choices.GetFirstTime(),
            m_choices.GetLastTime(), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "fromctrl");
        range->Add(m_fromTime, 0, wxALIGN_CENTER_VERTICAL);
    }
    else
    {
        // With no exporter both limits are 0, so the window still opens; an export then ends with
        // BadSettings.
        const int first = m_exporter ? ClampToInt(m_exporter->GetFirstRow()) : 0;
        const int last = m_exporter ? ClampToInt(m_exporter->GetLastRow()) : 0;
        m_fromRow = new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, first, last, first, "fromctrl");
        range->Add(m_fromRow, 0, wxALIGN_CENTER_VERTICAL);
    }
    range->Add(new wxStaticText(panel, wxID_ANY, _("Export to: ")), 0,
               wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    if (continuous)
    {
        m_toTime = new DateTimeCtrl(panel, wxID_ANY, m_choices.GetLastTime(),
                                    m_choices.GetFirstTime(), m_choices.GetLastTime(),
                                    wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "toctrl");
        range->Add(m_toTime, 0, wxALIGN_CENTER_VERTICAL);
        // Bound on the panel, so one handler receives the events that travel up from both time
        // controls and tells them apart by their event object.
        panel->Bind(wxEVT_DATE_CHANGED, &JVExportDialog::OnDateChanged, this);
    }
    else
    {
        const int first = m_exporter ? ClampToInt(m_exporter->GetFirstRow()) : 0;
        const int last = m_exporter ? ClampToInt(m_exporter->GetLastRow()) : 0;
        m_toRow = new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, first, last, last, "toctrl");
        range->Add(m_toRow, 0, wxALIGN_CENTER_VERTICAL);
    }
    top->Add(range, 0, wxALL, 5);

    // Every n-th row.
    auto* nth = new wxBoxSizer(wxHORIZONTAL);
    m_nthCheck = new wxCheckBox(panel, wxID_ANY, _("export only every"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "nthcheck");
    nth->Add(m_nthCheck, 0, wxALIGN_CENTER_VERTICAL);
    // The lower limit of 1 keeps a step of zero out of the options. The control is greyed until
    // its check box is ticked, but its value is read in either case.
    m_nthValue = new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 1, JVExportChoices::MaxNthValue, 1, "nthctrl");
    m_nthValue->Disable();
    nth->Add(m_nthValue, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    nth->Add(new wxStaticText(panel, wxID_ANY, _("th value")), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(nth, 0, wxALL, 5);
    m_nthCheck->Bind(wxEVT_CHECKBOX, &JVExportDialog::OnNthCheck, this);

    // The separators, by the language at first.
    auto* separators = new wxBoxSizer(wxHORIZONTAL);
    separators->Add(new wxStaticText(panel, wxID_ANY, _("CSV separator") + ": "), 0,
                    wxALIGN_CENTER_VERTICAL);
    m_csvSeparator =
        new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     JVExportChoices::GetCsvChoices(), 0, wxDefaultValidator, "csvseparator");
    // The choice is kept as an index into the list from GetCsvChoices, and ReadOptions passes on
    // that index, not the text. The decimal separator below works the same way.
    m_csvSeparator->SetSelection(JVExportChoices::DefaultCsvChoice(m_env.language));
    separators->Add(m_csvSeparator, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    separators->Add(new wxStaticText(panel, wxID_ANY, _("Decimal separator") + ": "), 0,
                    wxALIGN_CENTER_VERTICAL);
    m_decimalSeparator = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      JVExportChoices::GetDecimalChoices(), 0, wxDefaultValidator,
                                      "decimalseparator");
    m_decimalSeparator->SetSelection(JVExportChoices::DefaultDecimalChoice(m_env.language));
    separators->Add(m_decimalSeparator, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(separators, 0, wxALL, 5);

    m_writeHeader =
        new wxCheckBox(panel, wxID_ANY, _("Write device info to file"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "writeheader");
    m_writeHeader->SetValue(true);
    top->Add(m_writeHeader, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    m_writeColumnHeaders =
        new wxCheckBox(panel, wxID_ANY, _("Write header names to file"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "writecolumnheaders");
    m_writeColumnHeaders->SetValue(true);
    top->Add(m_writeColumnHeaders, 0, wxLEFT | wxRIGHT | wxTOP, 5);

    // The splits; both spin controls as wide as ten letters and a half again.
    const int splitWidth = panel->GetTextExtent("ABCDEabcde").GetWidth() * 14 / 10;
    auto* rows = new wxBoxSizer(wxHORIZONTAL);
    m_splitRowsCheck =
        new wxCheckBox(panel, wxID_ANY, _("Split at number of lines:"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "splitrowscheck");
    rows->Add(m_splitRowsCheck, 0, wxALIGN_CENTER_VERTICAL);
    m_splitRows = new wxSpinCtrl(
        panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(splitWidth, -1), wxSP_ARROW_KEYS,
        1, JVExportChoices::MaxSplitRows, JVExportChoices::DefaultSplitRows, "splitrowsctrl");
    // GTK's spin buttons need room for their two buttons beside the digits.
    m_splitRows->SetMinSize(
        wxSize(std::max(splitWidth, m_splitRows->GetBestSize().GetWidth()), -1));
    m_splitRows->Disable();
    rows->Add(m_splitRows, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    top->Add(rows, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    m_splitRowsCheck->Bind(wxEVT_CHECKBOX, &JVExportDialog::OnSplitRowsCheck, this);

    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    m_splitSizeCheck =
        new wxCheckBox(panel, wxID_ANY, _("Split at filesize of:"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "splitsizecheck");
    sizeRow->Add(m_splitSizeCheck, 0, wxALIGN_CENTER_VERTICAL);
    // Counted in kilobytes and at least 1, so a split at size zero cannot be set. As with the
    // other optional values, the check box decides whether the number counts.
    m_splitSize =
        new wxSpinCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(splitWidth, -1),
                       wxSP_ARROW_KEYS, 1, JVExportChoices::MaxSplitKilobytes,
                       JVExportChoices::DefaultSplitKilobytes, "splitsizectrl");
    m_splitSize->SetMinSize(
        wxSize(std::max(splitWidth, m_splitSize->GetBestSize().GetWidth()), -1));
    m_splitSize->Disable();
    sizeRow->Add(m_splitSize, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    sizeRow->Add(new wxStaticText(panel, wxID_ANY, " " + _("Kilobytes")), 0,
                 wxALIGN_CENTER_VERTICAL);
    top->Add(sizeRow, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // A workbook is split by rows only, so the user learns that this limit holds for CSV.
    top->Add(new wxStaticText(panel, wxID_ANY, JVExportChoices::SplitSizeNote(), wxDefaultPosition,
                              wxDefaultSize, 0, "splitsizenote"),
             0, wxLEFT | wxRIGHT, 5);
    m_splitSizeCheck->Bind(wxEVT_CHECKBOX, &JVExportDialog::OnSplitSizeCheck, this);

    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    // Has no standard id, so wxDialog does not close the window by itself on a click; OnExport
    // decides when the dialog ends.
    auto* exportButton = new wxButton(panel, wxID_ANY, _("Export"), wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "export");
    exportButton->SetToolTip(_("Export the recording with the settings from above"));
    exportButton->Bind(wxEVT_BUTTON, &JVExportDialog::OnExport, this);
    actions->Add(exportButton, 0, wxALL, 5);
    // Needs no handler of its own: wxDialog answers a button with wxID_CANCEL by closing with that
    // result.
    auto* cancel = new wxButton(panel, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, "cancel");
    cancel->SetToolTip(_("Close this window without exporting"));
    actions->Add(cancel, 0, wxALL, 5);
    top->Add(actions, 0, wxALIGN_CENTER | wxTOP, 5);

    panel->SetSizerAndFit(top);
    // A second sizer on the dialog itself makes the panel follow the window's size, and it is what
    // Fit measures in the constructor.
    auto* frame = new wxBoxSizer(wxVERTICAL);
    frame->Add(panel, 1, wxEXPAND);
    SetSizer(frame);
}

// Rewrites the whole list from m_choices, so that row n of the list is value n of the selection.
// OnRemove depends on this match.
void JVExportDialog::FillSelectedList()
{
    m_selectedList->Set(m_choices.GetSelectedNames());
}

// The text comes from m_choices, so this has to run after a change to the selection, not before
// it.
void JVExportDialog::UpdateLabel()
{
    m_selectedLabel->SetLabel(m_choices.GetSelectedLabel());
}

void JVExportDialog::OnAddAll(wxCommandEvent&)
{
    m_choices.AddAll();
    FillSelectedList();
    UpdateLabel();
}

void JVExportDialog::OnAdd(wxCommandEvent&)
{
    // Is wxNOT_FOUND (-1) when no row is selected, and is passed to Add unchecked. The harmonics
    // case uses it as an array index, so Add may answer NeedsHarmonics for a valid row only.
    const int index = m_recordedList->GetSelection();
    switch (m_choices.Add(index))
    {
    case JVExportChoices::Added:
        FillSelectedList();
        break;
    case JVExportChoices::NeedsHarmonics:
    {
        // The braces around this case are needed: without them the later case label would jump
        // past the initialisation of this dialog, which C++ does not allow.
        JVHarmExportSelectionDialog harmonics(
            m_choices.GetRecordedValues()[static_cast<size_t>(index)], this, wxID_ANY,
            _("Select harmonics to export"));
        // Any result other than wxID_OK leaves the selection as it was.
        if (m_env.showModal(harmonics) == wxID_OK)
        {
            m_choices.AddValues(harmonics.GetSelectedValues());
            FillSelectedList();
        }
        break;
    }
    case JVExportChoices::NothingToAdd:
        break;
    }
    UpdateLabel();
}

void JVExportDialog::OnRemove(wxCommandEvent&)
{
    const int index = m_selectedList->GetSelection();
    if (index != wxNOT_FOUND)
    {
        // The same index is removed from the choices and from the list, which keeps them in step:
        // after row 2 goes, the former row 3 is row 2 in both.
        m_choices.Remove(index);
        m_selectedList->Delete(static_cast<unsigned>(index));
    }
    UpdateLabel();
}

void JVExportDialog::OnRemoveAll(wxCommandEvent&)
{
    m_choices.RemoveAll();
    m_selectedList->Clear();
    UpdateLabel();
}

// The moved control becomes a limit of the other, whose far limit is read back and kept. With a
// recording from 10:00 to 12:00, moving the start to 10:30 lets the end range from 10:30 to 12:00;
// moving the end to 11:00 then lets the start range from 10:00 to 11:00.
void JVExportDialog::OnDateChanged(wxDateEvent& event)
{
    // Neither control can pass the other.
    if (event.GetEventObject() == m_fromTime)
    {
        m_toTime->SetRange(m_fromTime->GetDateTime(), m_toTime->GetMaxDateTime());
    }
    else if (event.GetEventObject() == m_toTime)
    {
        m_fromTime->SetRange(m_fromTime->GetMinDateTime(), m_toTime->GetDateTime());
    }
    else
    {
        // A date event from another window is passed on for other handlers.
        event.Skip();
    }
}

void JVExportDialog::OnNthCheck(wxCommandEvent&)
{
    // Greys the number without changing it, so the value is still there when the box is ticked
    // again.
    m_nthValue->Enable(m_nthCheck->GetValue());
}

void JVExportDialog::OnSplitRowsCheck(wxCommandEvent&)
{
    m_splitRows->Enable(m_splitRowsCheck->GetValue());
}

void JVExportDialog::OnSplitSizeCheck(wxCommandEvent&)
{
    m_splitSize->Enable(m_splitSizeCheck->GetValue());
}

// Takes a snapshot of the controls. Numbers of unticked options are copied too, next to the flag
// that tells whether they apply. The number of digits comes from the environment, and the file
// name stays unset until OnExport has one.
JVExportChoices::Options JVExportDialog::ReadOptions() const
{
    JVExportChoices::Options options;
    options.writeHeader = m_writeHeader->GetValue();
    options.writeColumnHeaders = m_writeColumnHeaders->GetValue();
    options.everyNth = m_nthCheck->GetValue();
    options.nthValue = m_nthValue->GetValue();
    options.csvChoice = m_csvSeparator->GetSelection();
    options.decimalChoice = m_decimalSeparator->GetSelection();
    options.numDigits = m_env.numDigits;
    options.splitRows = m_splitRowsCheck->GetValue();
    options.splitRowsValue = m_splitRows->GetValue();
    options.splitSize = m_splitSizeCheck->GetValue();
    options.splitKilobytes = m_splitSize->GetValue();
    // Tests one pointer for both controls, as Build makes them in pairs; the fields of the other
    // kind of range keep their defaults.
    if (m_fromTime)
    {
        options.fromTime = m_fromTime->GetDateTime();
        options.toTime = m_toTime->GetDateTime();
    }
    else
    {
        // The spin control returns a signed int. Raising negatives to 0 before the cast stops -1
        // from turning into row 4294967295.
        options.fromRow = static_cast<uint32_t>(std::max(0, m_fromRow->GetValue()));
        options.toRow = static_cast<uint32_t>(std::max(0, m_toRow->GetValue()));
    }
    return options;
}

// Runs the checks from the cheapest to the final questions. A check that fails, or a question not
// answered with Yes, returns with the dialog still open and m_result as the last run left it.
void JVExportDialog::OnExport(wxCommandEvent&)
{
    JVExportChoices::Options options = ReadOptions();
    // A field emptied (or typed over with what is no time) holds no time to export from or to.
    for (const auto& field :
         {std::make_pair(m_fromTime, _("Export from")), std::make_pair(m_toTime, _("Export to"))})
    {
        // The pointers are null for a recording exported by rows, so this check is then skipped.
        if (field.first && !field.first->HoldsTime())
        {
            m_env.messageBox(NoTimeText(field.second), _("Error"), wxOK | wxICON_ERROR, this);
            return;
        }
    }
    const wxString path =
        m_env.chooseFile(_("Choose a file to save"), m_env.readExportDir(), wxString(),
                         _("CSV files") + "(*.csv)|*.csv", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this,
                         JVExportChoices::FileExtensions());
    // An empty path means the file dialog was cancelled, which is no error and brings no message.
    if (path.empty())
    {
        return;
    }
    // A name no writer takes is refused before anything is written; the settings stay for
    // another name.
    const wxString nameError = JVExportChoices::FileNameError(path);
    if (!nameError.empty())
    {
        m_env.messageBox(nameError, _("Export"), wxOK | wxICON_ERROR, this);
        return;
    }
    // The name decides the format, and only a CSV file has a field separator to clash with the
    // decimal one.
    options.fileName = path;
    // Has to follow the assignment of the file name, since the answer depends on the format that
    // name selects.
    if (JVExportChoices::SeparatorsClash(options))
    {
        m_env.messageBox(JVExportChoices::SeparatorClashText(), _("Error"), wxOK | wxICON_ERROR,
                         this);
        return;
    }
    const wxFileName chosen(path);
    // The folder is remembered once the name and separators have passed, even if a later question
    // is declined or the export fails. The volume flag keeps the drive on Windows, giving C:\data
    // and not \data.
    m_env.writeExportDir(chosen.GetPath(wxPATH_GET_VOLUME));
    // The question is put only when the selection calls for the warning, because the second
    // operand is not evaluated otherwise.
    if (m_choices.NeedsColumnWarning() &&
        m_env.messageBox(JVExportChoices::ColumnWarningText(), _("Warning: "),
                         wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
    {
        return;
    }
    // Files named like the parts of a split export are the user's: replaced only when asked,
    // all in one question; No writes nothing.
    const std::vector<wxString> parts = JVExportChoices::ExistingParts(options);
    if (!parts.empty() &&
        m_env.messageBox(JVExportChoices::ReplacePartsText(parts),
                         JVExportChoices::ReplacePartsCaption(),
                         wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxID_YES)
    {
        return;
    }

    wxString outcome;
    int value = 0;
    {
        // The block ends before the message box below, so the normal cursor is back and the
        // progress dialog destroyed by the time the user reads the outcome.
        wxBusyCursor busy;
        JVExportProgressDialog progress;
        // Without an exporter nothing is run: the result is set to BadSettings and the reason
        // below says that the recording cannot be read.
        m_result = m_exporter ? m_choices.Run(*m_exporter, options, &progress)
                              : static_cast<int>(JVExportBase::BadSettings);
        // A cancel pressed after the last row still leaves the finished file in place.
        const wxString reason =
            m_exporter ? m_exporter->GetErrorText() : _("The recording cannot be read.");
        outcome = JVExportChoices::OutcomeText(
            m_result, reason, m_exporter ? JVExportChoices::UndatedLeftOut(*m_exporter) : 0);
        value = JVExportChoices::OutcomeValue(m_result);
        progress.Finish(outcome, value);
    }
    // The progress dialog hides itself; the outcome stays until the user has read it.
    const long icon = m_result == JVExportBase::Done        ? wxICON_INFORMATION
                      : m_result == JVExportBase::Cancelled ? wxICON_WARNING
                                                            : wxICON_ERROR;
    m_env.messageBox(outcome, _("Export"), wxOK | icon, this);
    // A failed export wrote nothing: the dialog stays with its settings, for another try.
    if (m_result == JVExportBase::Done || m_result == JVExportBase::Cancelled)
    {
        // A cancelled export also ends with wxID_OK, so a caller that must tell the two apart has
        // to ask GetExportResult.
        EndModal(wxID_OK);
    }
}

} // namespace yrk
