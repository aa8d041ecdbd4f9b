// The editor window's printing and print preview, and the process-wide print records.
#include "controller/scripteditor/gui/scripteditorframe.h"

#include "controller/scripteditor/gui/mystyledtextctrl.h"
#include "controller/scripteditor/gui/stcprintout.h"

#include <wx/cmndata.h>
#include <wx/print.h>
#include <wx/printdlg.h>

namespace yrk
{

namespace
{
wxPrintData* g_printData = nullptr;
wxPageSetupDialogData* g_pageSetup = nullptr;
} // namespace

wxPrintData* ScriptEditorFrame::GetPrintData()
{
    if (!g_printData)
        g_printData = new wxPrintData;
    if (!g_pageSetup)
        g_pageSetup = new wxPageSetupDialogData;
    return g_printData;
}

void ScriptEditorFrame::FreePrintRecords()
{
    delete g_printData;
    g_printData = nullptr;
    delete g_pageSetup;
    g_pageSetup = nullptr;
}

bool ScriptEditorFrame::PrintScript()
{
    wxPrintData* data = GetPrintData();
    data->SetOrientation(wxPORTRAIT);
    data->SetPaperId(wxPAPER_A4);
    wxPrintDialogData dialogData(*data);
    dialogData.EnablePageNumbers(true);
    wxPrinter printer(&dialogData);
    wxStyledTextCtrlPrintout printout(m_editor);
    const bool printed = printer.Print(m_editor, &printout, true);
    if (printed || wxPrinter::GetLastError() != wxPRINTER_ERROR)
    {
        *GetPrintData() = printer.GetPrintDialogData().GetPrintData();
        return true;
    }
    Ask(_("There was a problem with printing.\nPerhaps your current printer is not correctly "
          "setup?"),
        _("Previewing"), wxOK);
    return false;
}

bool ScriptEditorFrame::PreviewScript()
{
    wxPrintDialogData dialogData(*GetPrintData());
    dialogData.GetPrintData().SetOrientation(wxPORTRAIT);
    dialogData.GetPrintData().SetPaperId(wxPAPER_A4);
    auto* preview = new wxPrintPreview(new wxStyledTextCtrlPrintout(m_editor),
                                       new wxStyledTextCtrlPrintout(m_editor), &dialogData);
    if (!preview->IsOk())
    {
        delete preview;
        Ask(_("There was a problem previewing.\nPerhaps your current printer is not set "
              "correctly?"),
            _("Previewing"), wxOK);
        return false;
    }
    preview->SetZoom(100);
    // One preview at a time: an older one would print the same text.
    if (m_preview)
        m_preview->Close(true);
    auto* frame = new wxPreviewFrame(preview, this, _("Print Preview"), wxPoint(100, 100),
                                     wxSize(600, 650), wxDEFAULT_FRAME_STYLE, "frame");
    // The preview lives on its own: the editor stays usable beside it.
    frame->InitializeWithModality(wxPreviewFrame_NonModal);
    // Its tool bar (page buttons, page number, zoom, Close) is wider than 600 in some languages
    // and themes; squeezed, its last button got less than its own padding and GTK warned.
    const int barWidth = frame->GetControlBar()->GetBestSize().x;
    frame->SetMinClientSize(wxSize(barWidth, -1));
    if (frame->GetClientSize().x < barWidth)
        frame->SetClientSize(barWidth, frame->GetClientSize().y);
    frame->Centre(wxBOTH);
    frame->Show(true);
    m_preview = frame;
    return true;
}

} // namespace yrk
