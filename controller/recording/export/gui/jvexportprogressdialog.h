// The progress of one export, shown in a progress dialog with a cancel button. A watcher set by
// a test sees the real dialog before every move of its bar and before its last text, and may
// press its buttons as a user would; with none set, nothing but the dialog happens.
#pragma once

#include "controller/recording/export/jvexport.h"

#include <wx/string.h>

#include <functional>
#include <memory>

class wxProgressDialog;

namespace yrk
{

class JVExportProgressDialog : public JVExportProgress
{
public:
    // "Exporting..." / "Exporting to file...", 0 to 100, no parent, application modal.
    JVExportProgressDialog();
    ~JVExportProgressDialog() override;
    JVExportProgressDialog(const JVExportProgressDialog&) = delete;
    JVExportProgressDialog& operator=(const JVExportProgressDialog&) = delete;

    // Moves the bar only when the percentage changed; false once the user pressed cancel.
    bool Update(int percent) override;
    // The outcome's text at its value: 100 for a finished export, 0 otherwise.
    void Finish(const wxString& text, int value);
    bool WasCancelled() const { return m_cancelled; }

private:
    std::unique_ptr<wxProgressDialog> m_dialog;
    int m_percent = -1;
    bool m_cancelled = false;
};

// value: the bar's value about to be shown, or the outcome's with its text (Finish).
using JVExportProgressWatcher =
    std::function<void(wxProgressDialog& dialog, int value, const wxString& message)>;
// An empty watcher watches nothing.
void JVSetExportProgressWatcher(const JVExportProgressWatcher& watcher);

} // namespace yrk
