// The script editor's settings: one record for the whole run, changed in the settings dialog
// and applied when it is confirmed. Not stored between runs.
#pragma once

#include "controller/scripteditor/core/scripttext.h"

namespace yrk
{

struct EditorSettings
{
    int m_eolMode = SCRIPT_EOL_DOS; // line ends written by Save
    bool m_showLineNumbers = true;
    int m_tabWidth = 1; // 1 to 8
    bool m_showValueTips = true;

    static EditorSettings& Get();
};

} // namespace yrk
