// The one door through which the sampling pages' logic speaks to the user: modal errors,
// logged warnings and Yes/No questions. The windows wire it to JVLog::ErrorBox, JVLog::Warning
// and JVMessageBox; a test answers the questions and keeps the texts.
#pragma once

#include <wx/string.h>

#include <functional>

namespace yrk
{

struct SamplingMessages
{
    std::function<void(const wxString& text)> error;
    std::function<void(const wxString& text)> warning;
    // true for Yes.
    std::function<bool(const wxString& text, const wxString& caption)> ask;

    void Error(const wxString& text) const
    {
        if (error)
            error(text);
    }
    void Warning(const wxString& text) const
    {
        if (warning)
            warning(text);
    }
    bool Ask(const wxString& text, const wxString& caption) const
    {
        return ask ? ask(text, caption) : false;
    }
};

} // namespace yrk
