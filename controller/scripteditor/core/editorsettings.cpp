/*
 * Creates the shared settings on first use and returns that same object afterwards.
 */
#include "controller/scripteditor/core/editorsettings.h"

namespace yrk
{

EditorSettings& EditorSettings::Get()
{
    static EditorSettings settings;
    return settings;
}

} // namespace yrk
