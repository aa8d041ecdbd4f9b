// The time plot's screenshot: the plot area as the program drew it (the plot's buffer, the Y
// label and the caption in one picture of the container's plot area), written as BMP, PNG or
// JPEG as the file's name says. A copy of the screen is not used: it fails where the display
// server gives no screen contents, and takes in whatever covers the plot. The picture is
// encoded in memory and written through ReplaceFileContents: the image handlers of the library
// do not all notice a write that fails (PNG and JPEG on a full disk left an empty file and said
// nothing).
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/stattext.h>

#include <string>

#include "platform/files/replacingfile.h"
#include "src/files/jvfileproblem.h"

#include "plugins/addon_chart/core/jvplotlogic.h"
#include "plugins/addon_chart/frame/jvplotframe.h"
#include "plugins/addon_chart/window/wxplotwindow.h"
#include "plugins/plotter/wxplottercontainer.h"
#include "src/common/jvcommon.h"

namespace yrk
{

wxBitmap JVPlotFrame::RenderPlotArea()
{
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    const wxSize area = m_container->GetPlotAreaSize();
    wxBitmap picture(std::max(1, area.x), std::max(1, area.y), 24);
    wxMemoryDC dc(picture);
    dc.SetBackground(wxBrush(m_container->GetBackgroundColour()));
    dc.Clear();
    if (m_label && m_label->IsShown())
    {
        // As the label paints itself: upwards, from its bottom left corner.
        const wxRect r = m_label->GetRect();
        dc.SetFont(m_label->GetFont());
        dc.SetTextForeground(m_label->GetForegroundColour());
        dc.DrawRotatedText(m_label->GetLabel(), r.x, r.y + r.height, 90.0);
    }
    dc.DrawBitmap(m_plot->GetBuffer(), m_plot->GetPosition());
    if (m_caption && m_caption->IsShown())
    {
        dc.SetFont(m_caption->GetFont());
        dc.SetTextForeground(m_caption->GetForegroundColour());
        dc.DrawText(m_caption->GetLabel(), m_caption->GetPosition());
    }
    dc.SelectObject(wxNullBitmap);
    return picture;
}

void JVPlotFrame::SaveScreenshot()
{
    m_plot->Redraw(wxPLOTTER_REDRAW_ALL);
    m_container->Refresh();
    m_container->Update();
    Refresh();
    Update();
    const wxBitmap picture = RenderPlotArea();
    const wxString wildcard = _("Image files") + " (*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg|" +
                              _("Bitmap files") + " (*.bmp)|*.bmp|" + _("PNG files") +
                              " (*.png)|*.png|" + _("JPG files") + " (*.jpg)|*.jpg";
    const wxString chosen =
        JVPluginFileSelector(_("Please choose a filename to save"), wxEmptyString, wxEmptyString,
                             ".bmp", wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (chosen.empty())
        return;
    // Written under the chosen name, about which the selector has asked before replacing it.
    const wxString& path = chosen;
    const JVImageKind kind = JVScreenshotKind(std::string(path.utf8_str()));
    const wxBitmapType type = kind == JVImageKind::Png    ? wxBITMAP_TYPE_PNG
                              : kind == JVImageKind::Jpeg ? wxBITMAP_TYPE_JPEG
                                                          : wxBITMAP_TYPE_BMP;
    wxMemoryOutputStream encoded;
    bool made = false;
    {
        // The failure is told in our own words below, not in the toolkit's log window.
        wxLogNull quiet;
        made = picture.ConvertToImage().SaveFile(encoded, type) &&
               encoded.GetLastError() == wxSTREAM_NO_ERROR;
    }
    int error = 0;
    if (made)
    {
        const wxStreamBuffer* buffer = encoded.GetOutputStreamBuffer();
        const std::string bytes(static_cast<const char*>(buffer->GetBufferStart()),
                                size_t(encoded.GetLength()));
        // Whole or not at all: a file that the disk refused is not left behind as a picture,
        // and one that was there stays as it was.
        if (ReplaceFileContents(std::string(path.fn_str()), bytes, &error))
        {
            JVPluginTestNote(wxString::Format("screenshot %s %dx%d", path, picture.GetWidth(),
                                              picture.GetHeight()));
            return;
        }
    }
    wxString text = _("Image could not be saved.");
    if (error != 0)
        text += "\n" + JVSaveErrorText(error);
    JVPluginMessageBox(text, _("Error"), wxOK | wxICON_ERROR | wxSTAY_ON_TOP, this);
}

} // namespace yrk
