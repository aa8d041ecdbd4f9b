#include "src/gui/jvpluginframe.h"

#include <tinyxml2.h>
#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "src/plugin/jvplugin.h"
#include "src/plugin/jvpluginconfig.h"

namespace yrk
{

namespace
{
// The attribute as a decimal number in the C locale; fallback when missing or not a number.
int IntAttribute(const tinyxml2::XMLElement* element, const char* name, int fallback)
{
    const char* text = element->Attribute(name);
    long value = 0;
    if (!text || !StringToLong(wxString::FromUTF8(text), &value))
        return fallback;
    return ClampToInt32(value);
}
} // namespace

JVPluginFrame::JVPluginFrame(JVPlugApp& app, const wxString& title, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE, "frame"),
      m_app(app), m_titleBase(title)
{
    wxEvtHandler* target = m_app.GetEventTarget();
    target->Bind(JVEVT_LOAD_CONFIG, &JVPluginFrame::LoadConfig, this);
    target->Bind(JVEVT_SAVE_CONFIG, &JVPluginFrame::SaveConfig, this);
    target->Bind(JVEVT_MODE_CHANGED, &JVPluginFrame::OnModeChangedEvent, this);
    target->Bind(JVEVT_REGISTERED, &JVPluginFrame::OnTitleEvent, this);
    target->Bind(JVEVT_CLOSE, &JVPluginFrame::OnTitleEvent, this);
}

JVPluginFrame::~JVPluginFrame()
{
    wxEvtHandler* target = m_app.GetEventTarget();
    target->Unbind(JVEVT_LOAD_CONFIG, &JVPluginFrame::LoadConfig, this);
    target->Unbind(JVEVT_SAVE_CONFIG, &JVPluginFrame::SaveConfig, this);
    target->Unbind(JVEVT_MODE_CHANGED, &JVPluginFrame::OnModeChangedEvent, this);
    target->Unbind(JVEVT_REGISTERED, &JVPluginFrame::OnTitleEvent, this);
    target->Unbind(JVEVT_CLOSE, &JVPluginFrame::OnTitleEvent, this);
}

void JVPluginFrame::UpdateTitle(JVEvent& event)
{
    if (event.GetEventType() != JVEVT_REGISTERED)
        return; // the application itself ends the program after a close
    Show();
    SetTitle(wxString::Format("%s (ID: %d)", m_titleBase, m_app.GetSerial()));
}

void JVPluginFrame::CreateBars()
{
    SetMenuBar(CreateMenuBar());
    wxToolBar* toolBar = CreateToolBar();
    toolBar->Realize();
    SetToolBar(toolBar);
}

wxMenuBar* JVPluginFrame::CreateMenuBar()
{
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(ID_EXIT, _("Exit"), wxEmptyString);
    bar->Append(file, _("File"));
    return bar;
}

wxToolBar* JVPluginFrame::CreateToolBar()
{
    auto* bar =
        new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                      wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER | wxBORDER_NONE, "toolbar");
    bar->SetToolBitmapSize(wxSize(22, 22));
    const wxString file =
        wxString::Format("%s/resources/icons/toolbar/quit.png", m_app.GetAppDir());
    wxBitmap picture;
    // A missing picture must not stop the window: the theme's own quit symbol stands in.
    if (wxFileName::FileExists(file))
        picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    if (!picture.IsOk())
        picture = wxArtProvider::GetBitmap(wxART_QUIT, wxART_TOOLBAR, wxSize(22, 22));
    bar->AddTool(ID_EXIT, _("Quit"), picture, _("Closes the plugin"));
    return bar;
}

void JVPluginFrame::SaveConfig(JVLoadSaveEvent& event)
{
    tinyxml2::XMLDocument* doc = event.GetXml();
    if (!doc)
        return;
    const wxRect rect = GetRect();
    SaveSettings(
        JVWritePluginConfig(*doc, {rect.x, rect.y, rect.width, rect.height}, m_app.GetRequests()));
}

void JVPluginFrame::LoadConfig(JVLoadSaveEvent& event)
{
    tinyxml2::XMLDocument* doc = event.GetXml();
    tinyxml2::XMLElement* config = doc ? doc->FirstChildElement("config") : nullptr;
    if (!config)
        return;
    // The controller always sends the geometry; a document without it keeps the window as is.
    if (const tinyxml2::XMLElement* geometry = config->FirstChildElement("geometry"))
    {
        // A width or height of -1 is the frame's best size. The toolkit's automatic size does
        // not do that for a top-level window on GTK (it keeps the current one): taken here.
        int width = IntAttribute(geometry, "w", -1), height = IntAttribute(geometry, "h", -1);
        if (width == -1 || height == -1)
        {
            InvalidateBestSize();
            const wxSize best = GetBestSize();
            width = width == -1 ? best.x : width;
            height = height == -1 ? best.y : height;
        }
        // A position of -1 keeps the current one.
        const int x = IntAttribute(geometry, "x", -1), y = IntAttribute(geometry, "y", -1);
        const wxPoint now = GetPosition();
        const JVPluginGeometry given{x == -1 ? now.x : x, y == -1 ? now.y : y, width, height};
        // The configuration comes from a project file: a window beyond every screen, or one of
        // two billion pixels (whose drawing buffers no memory holds), opens where the
        // controller opens a plug-in without one.
        std::vector<JVPluginGeometry> screens;
        for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        {
            const wxRect r = wxDisplay(i).GetGeometry();
            screens.push_back({r.x, r.y, r.width, r.height});
        }
        const JVPluginGeometry place = JVPlacePluginGeometry(given, screens);
        if (place.x == given.x && place.y == given.y && place.w == given.w && place.h == given.h)
            SetSize(x, y, width, height, wxSIZE_AUTO);
        else
            SetSize(place.x, place.y, place.w, place.h);
    }
    std::vector<JVRq> requests;
    for (const tinyxml2::XMLElement* e = config->FirstChildElement("request"); e;
         e = e->NextSiblingElement("request"))
    {
        JVRq request;
        if (request.LoadXML(e))
            requests.push_back(request);
    }
    if (!requests.empty())
        m_app.SendAddRequests(requests, false);
    LoadSettings(config);
}

void JVPluginFrame::OnMenu(wxCommandEvent& event)
{
    if (event.GetId() == ID_EXIT)
        Destroy();
}

} // namespace yrk
