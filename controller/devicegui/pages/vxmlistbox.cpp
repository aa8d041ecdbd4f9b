/*
 * Keeps the found instruments in m_devices and renders them on demand: the base class asks
 * OnGetItem for a row, which turns the instrument at that index into HTML. The item count has to
 * follow the array at each change.
 */
#include "controller/devicegui/pages/vxmlistbox.h"

#include "controller/devicegui/pages/devicepages.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>

namespace yrk
{

namespace
{

// The pictures are PNG files in a zip archive: both handlers, once per process.
void AddPictureHandlers()
{
    wxLogNull quiet;
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    static bool archives = false;
    if (!archives && !wxFileSystem::HasHandlerForPath("file:x.rsc#zip:x.png"))
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
    archives = true;
}

} // namespace

VXMListBox::VXMListBox(const wxString& archive, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxHtmlListBox(parent, id, pos, size, style, name), m_archive(archive)
{
    SetMargins(0, 0);
    SetItemCount(0);
    AddPictureHandlers();
}

void VXMListBox::AddDevice(const DeviceData& device)
{
    Freeze();
    m_devices.Add(device);
    // The array grows first, so that a row the list asks for already has its instrument.
    SetItemCount(m_devices.GetCount());
    RefreshAll();
    Thaw();
}

void VXMListBox::Clear()
{
    Freeze();
    m_devices.Clear();
    SetItemCount(0);
    RefreshAll();
    Thaw();
}

const DeviceData* VXMListBox::GetSelectedDevice() const
{
    const int selection = GetSelection();
    // Points into m_devices, so it must not be kept past a Clear.
    return selection == wxNOT_FOUND ? nullptr : GetDevice(size_t(selection));
}

const DeviceData* VXMListBox::GetDevice(size_t index) const
{
    // Between the array's change and SetItemCount the two counts differ; an index must be below
    // both.
    return index < m_devices.GetCount() && index < GetItemCount() ? &m_devices[index] : nullptr;
}

wxString VXMListBox::OnGetItem(size_t index) const
{
    const DeviceData* device = GetDevice(index);
    return device ? ListItemHtml(m_archive, *device) : wxString();
}

} // namespace yrk
