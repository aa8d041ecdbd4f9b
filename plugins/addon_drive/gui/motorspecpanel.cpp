/*
 * Two constant tables describe the rows, and AddRow turns each entry into a label, a field and a
 * unit. CreateMotorSpecPanel stacks the two groups in one column, with a line between them, and
 * returns the outermost sizer. The controls are children of the parent window, which deletes them;
 * the sizers only arrange them.
 */
#include "plugins/addon_drive/gui/motorspecpanel.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace yrk
{

namespace
{

struct Row
{
    // wxTRANSLATE only marks the text for the catalogue. The lookup happens in Translated, when
    // the form is built.
    const char* label; // untranslated
    const char* name;
    const char* unit; // untranslated; empty stays empty
    // ID_MOTOR_TEXT is shared by several texts, so those cannot be told apart by id.
    int labelId, fieldId, unitId;
};

// In the order the form shows them.
const Row kTypePlate[] = {
    {wxTRANSLATE("Nominal output power"), "pn", wxTRANSLATE("W"), 10001, 10002, 10003},
    {wxTRANSLATE("Nominal speed"), "nn", wxTRANSLATE("1/min"), 10004, 10005, 10006},
    {wxTRANSLATE("Nominal frequency"), "fn", wxTRANSLATE("Hz"), 10007, 10008, 10009},
    {wxTRANSLATE("Nominal voltage (line to line)"), "un", wxTRANSLATE("V"), 10010, 10011, 10012},
    {wxTRANSLATE("Nominal current"), "jn", wxTRANSLATE("A"), ID_MOTOR_TEXT, 10013, 10014},
    {wxTRANSLATE("Nominal powerfactor"), "cn", "", 10015, 10016, ID_MOTOR_TEXT},
};
const Row kAdditional[] = {
    {wxTRANSLATE("Stator copper resistance (line to line)"), "rk", wxTRANSLATE("Ohm"), 10018, 10019,
     10020},
    {wxTRANSLATE("Number of poles"), "pz", "", 10021, 10022, 10023},
    {wxTRANSLATE("Torque adjustment value"), "mk", wxTRANSLATE("Nm"), 10024, 10025, 10026},
};

wxString Translated(const char* text)
{
    // Gettext catalogues keep their header under the empty key, so an empty text is not looked up.
    return *text ? wxGetTranslation(text) : wxString();
}

void AddRow(wxWindow* parent, wxFlexGridSizer* grid, const Row& row, bool expand)
{
    grid->Add(new wxStaticText(parent, row.labelId, Translated(row.label)), 0,
              wxALIGN_CENTER | wxALL, 5);
    // Created under the toolkit's own name, then named after its script variable.
    auto* field = new wxTextCtrl(parent, row.fieldId, wxEmptyString, wxDefaultPosition,
                                 wxSize(80, -1), wxTE_RIGHT);
    field->SetName(row.name);
    // Empty, so not valid yet.
    field->SetBackgroundColour(wxColour(kInvalidRed, kInvalidGreen, kInvalidBlue));
    grid->Add(field, 0, (expand ? wxEXPAND : 0) | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxStaticText(parent, row.unitId, Translated(row.unit)), 0, wxALIGN_CENTER | wxALL,
              5);
}

} // namespace

// Without setSizer, callFit has no effect, and the caller has to place the returned sizer itself.
wxSizer* CreateMotorSpecPanel(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 1, wxEXPAND | wxALL, 5);

    column->Add(new wxStaticText(parent, ID_MOTOR_TEXT, _("Motor specifications from type plate")),
                0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Three columns and as many rows as needed. AddRow must add exactly three items, or all later
    // rows shift sideways.
    auto* plate = new wxFlexGridSizer(3, 0, 0);
    // Column 1 holds the fields; labels and units keep their natural width.
    plate->AddGrowableCol(1);
    for (const Row& row : kTypePlate)
        AddRow(parent, plate, row, true);
    column->Add(plate, 0, wxEXPAND | wxALL, 5);

    column->Add(new wxStaticLine(parent, ID_MOTOR_SEPARATOR, wxDefaultPosition, wxSize(20, -1),
                                 wxLI_HORIZONTAL),
                0, wxEXPAND | wxALL, 5);
    column->Add(new wxStaticText(parent, ID_MOTOR_TEXT, _("Additional specifications")), 0,
                wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* additional = new wxFlexGridSizer(3, 0, 0);
    additional->AddGrowableCol(1);
    // The stator resistance keeps its minimum width; the fields below it widen.
    for (const Row& row : kAdditional)
        AddRow(parent, additional, row, row.fieldId != 10019);
    // The nine items above fill three rows, so this spacer opens a fourth: 20 pixels plus two
    // borders of 5 leave 30 below the fields.
    additional->Add(20, 20, 0, wxALIGN_CENTER | wxALL, 5);
    column->Add(additional, 0, wxEXPAND | wxALL, 5);

    if (setSizer)
    {
        // Deleting an earlier sizer does not delete the controls it arranged: a second call for
        // the same window would leave two sets of fields with equal names.
        parent->SetSizer(top, true);
        // The parent's maximum size stays as it was.
        if (callFit)
            parent->SetMinSize(top->Fit(parent));
    }
    return top;
}

} // namespace yrk
