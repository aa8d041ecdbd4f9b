// The script editor's settings dialog: line ends written by Save, the line-number margin, the
// tab width and the command-help call tips.
#pragma once

#include "controller/scripteditor/core/editorsettings.h"

#include <wx/dialog.h>

class wxRadioBox;
class wxCheckBox;
class wxSpinCtrl;

namespace yrk
{

class VxmsedPreferenceDialog : public wxDialog
{
public:
    enum
    {
        ID_EOL = 10000,
        ID_LINE_NUMBERS = 10001,
        ID_TAB_WIDTH = 10002,
        ID_TAB_LABEL = 10003,
        ID_VALUE_TIPS = 10004
    };

    explicit VxmsedPreferenceDialog(wxWindow* parent);

    void SetValues(const EditorSettings& settings);
    void GetValues(EditorSettings& settings) const;

private:
    wxRadioBox* m_eol;
    wxCheckBox* m_lineNumbers;
    wxSpinCtrl* m_tabWidth;
    wxCheckBox* m_valueTips;
};

// Shows the dialog modally with the record's values; true (and the record holds the dialog's
// values) when the user confirmed with OK.
bool ShowSettingsDialog(wxWindow* parent, EditorSettings& settings);

} // namespace yrk
