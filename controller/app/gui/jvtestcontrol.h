// Reads the lines that a test appends to a file, every 100 ms, and hands each whole line on.
// The controller uses it only when JUVANO_TEST_CONTROL names such a file.
#pragma once

#include "src/common/jvlinetail.h"

#include <wx/string.h>
#include <wx/timer.h>

#include <functional>

namespace yrk
{

class JVTestControl : public wxTimer
{
public:
    using Handler = std::function<void(const wxString& line)>;

    JVTestControl(const wxString& path, const Handler& handler);
    void Notify() override;

private:
    JVLineTail m_lines;
    Handler m_handler;
};

// True when JUVANO_TEST_VALUE_SELECTION is "show".
bool JVTestShowsValueSelection();

} // namespace yrk
