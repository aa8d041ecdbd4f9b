// A plug-in program that shows nothing but writes down, line by line, what happens to it: the
// framework's events, the title, its configuration and every row its data source holds.
#include <cstdio>
#include <cstdlib>

#include <tinyxml2.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include "src/gui/jvplugguiapp.h"
#include "src/gui/jvpluginframe.h"
#include "src/jvplugsrc.h"

namespace
{

using namespace yrk;

class Journal
{
public:
    Journal()
    {
        const char* path = std::getenv("JV_TESTPLUGIN_LOG");
        m_file = path ? std::fopen(path, "a") : nullptr;
    }
    ~Journal()
    {
        if (m_file)
            std::fclose(m_file);
    }
    void Line(const wxString& text)
    {
        if (!m_file)
            return;
        std::fprintf(m_file, "%s\n", static_cast<const char*>(text.utf8_str()));
        std::fflush(m_file);
    }

private:
    FILE* m_file = nullptr;
};

Journal& GetJournal()
{
    static Journal journal;
    return journal;
}

class TestFrame : public JVPluginFrame
{
public:
    explicit TestFrame(JVPlugApp& app)
        : JVPluginFrame(app, "Test plug-in", wxSize(300, 200)), m_timer(this)
    {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReadNewRows(); });
        Bind(wxEVT_MENU, &TestFrame::OnMenu, this);
        Bind(wxEVT_TOOL, &TestFrame::OnMenu, this);
        CreateBars();
        m_timer.Start(50);
        GetJournal().Line(wxString::Format("created shown=%d title=%s", IsShown(), GetTitle()));
    }

    void UpdateTitle(JVEvent& event) override
    {
        JVPluginFrame::UpdateTitle(event);
        GetJournal().Line(wxString::Format("title shown=%d title=%s", IsShown(), GetTitle()));
    }
    void OnModeChanged(JVEvent&) override
    {
        m_rows = 0;
        GetJournal().Line(wxString::Format("mode %d", GetApp().GetMode()));
    }
    void LoadSettings(tinyxml2::XMLElement* config) override
    {
        const tinyxml2::XMLElement* own = config->FirstChildElement("testplugin");
        const wxRect r = GetRect();
        GetJournal().Line(wxString::Format(
            "loaded note=%s size=%dx%d",
            own && own->Attribute("note") ? own->Attribute("note") : "", r.width, r.height));
    }
    void SaveSettings(tinyxml2::XMLElement* config) override
    {
        tinyxml2::XMLElement* own = config->GetDocument()->NewElement("testplugin");
        own->SetAttribute("note", "saved");
        config->InsertEndChild(own);
    }

private:
    // What the windows of a real plug-in do on their refresh timer: read the new rows.
    void ReadNewRows()
    {
        JVPlugSrc* source = GetApp().GetSource();
        if (!source)
            return;
        const uint32_t rows = source->GetNumRows();
        for (; m_rows < rows; ++m_rows)
        {
            wxString line = wxString::Format("row %u %llu", m_rows,
                                             (unsigned long long)source->GetTimeStamp(m_rows));
            for (uint32_t c = 0; c < source->GetNumColumns(); ++c)
                line += " " + GetApp().GetValueText(m_rows, c);
            GetJournal().Line(line);
        }
    }

    wxTimer m_timer;
    uint32_t m_rows = 0;
};

class TestPluginApp : public JVPlugGuiApp
{
public:
    bool OnInit() override
    {
        if (!Init("Test plug-in"))
            return false;
        SetTopWindow(new TestFrame(*this));
        return true;
    }
    int OnExit() override
    {
        const int result = JVPlugGuiApp::OnExit();
        GetJournal().Line(wxString::Format("exit reason %d", GetExitReason()));
        return result;
    }
};

} // namespace

wxIMPLEMENT_APP(TestPluginApp);
