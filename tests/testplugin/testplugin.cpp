// A plug-in program that shows nothing but writes down, line by line, what happens to it: the
// framework's events, the title, its configuration and every row its data source holds.
//
// Environment:
//   JV_TESTPLUGIN_LOG              the journal file (appended to); "%p" in it becomes the
//                                  process id, so that plug-ins the controller starts with one
//                                  environment keep journals of their own
//   JV_TESTPLUGIN_REQUEST          values asked for once registered: "UTRMS:1;P:2;UHARM:1:0:3"
//                                  (a value's data type after "#", as the controller's catalogue
//                                  has it: "DIST:1#8"; without one, 2)
//                                  (name:channel, or name:channel:first:last for a list range)
//   JV_TESTPLUGIN_CLOSE_AFTER_ROWS the program closes itself, as its "Exit" item does, once it
//                                  saw that many rows
//   JV_TESTPLUGIN_SELECT           "1": once registered, asks the controller to let the user
//                                  choose its values (the value selection)
//
// Lines of events carry "t=<ns>", the monotonic clock every process on the machine shares, so
// that a test can order what several plug-ins saw.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include <tinyxml2.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include "src/gui/jvplugguiapp.h"
#include "src/gui/jvpluginframe.h"
#include "src/plugin/sources/jvplugsrc.h"
#include "src/threads/jvevent.h"

namespace
{

using namespace yrk;

class Journal
{
public:
    Journal()
    {
        const char* given = std::getenv("JV_TESTPLUGIN_LOG");
        std::string path = given ? given : "";
        if (const size_t at = path.find("%p"); at != std::string::npos)
            path.replace(at, 2, std::to_string(long(getpid())));
        m_file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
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
    // An event line with the time it happened.
    void Event(const wxString& text)
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        Line(wxString::Format("%s t=%lld", text,
                              (long long)now.tv_sec * 1000000000LL + (long long)now.tv_nsec));
    }

private:
    FILE* m_file = nullptr;
};

Journal& GetJournal()
{
    static Journal journal;
    return journal;
}

// "UTRMS:1;P:2;UHARM:1:0:3" as requests of any mode, float values unless "#<type>" ends the
// item: the controller decodes the instrument's words by the type the request names, so a
// bit field asked for as a float arrives as a denormal float, not as its bits. An item's own
// query follows "=" ("PKW:0:0:0=VAR? (0:0)", as the value selection makes a script variable's
// request); without one the name is the query.
std::vector<JVRq> RequestsFromText(const std::string& text)
{
    std::vector<JVRq> requests;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        int dataType = 2;
        if (const size_t hash = text.find('#', start); hash < end)
        {
            dataType = std::atoi(text.c_str() + hash + 1);
            end = hash;
        }
        const size_t next = std::min(text.find(';', start), text.size()) + 1;
        std::string query;
        if (const size_t equals = text.find('=', start); equals < end)
        {
            query = text.substr(equals + 1, end - equals - 1);
            end = equals;
        }
        std::vector<std::string> fields;
        std::string field;
        for (size_t i = start; i <= end; ++i)
        {
            if (i == end || text[i] == ':')
            {
                fields.push_back(field);
                field.clear();
            }
            else
                field += text[i];
        }
        start = next;
        if (fields.empty() || fields[0].empty())
            continue;
        JVRq request;
        request.SetName(fields[0]);
        request.SetRequestString(query.empty() ? fields[0] : query);
        request.GetModes().SetAll();
        request.SetDataType(dataType);
        request.SetChannel(fields.size() > 1 ? std::atoi(fields[1].c_str()) : -1);
        if (fields.size() > 3)
            request.SetList(std::atoi(fields[2].c_str()), std::atoi(fields[3].c_str()));
        requests.push_back(request);
    }
    return requests;
}

// The request list as the environment variable writes it, each request behind a space.
wxString RequestsText(const std::vector<JVRq>& requests)
{
    wxString text;
    for (const JVRq& r : requests)
    {
        text += wxString::Format(" %s:%d", r.GetName(), r.GetChannel());
        if (r.GetMinList() >= 0)
            text += wxString::Format(":%d:%d", r.GetMinList(), r.GetMaxList());
    }
    return text;
}

class TestFrame : public JVPluginFrame
{
public:
    explicit TestFrame(JVPlugApp& app)
        : JVPluginFrame(app, "Test plug-in", wxSize(300, 200)), m_timer(this)
    {
        if (const char* n = std::getenv("JV_TESTPLUGIN_CLOSE_AFTER_ROWS"))
            m_closeAfterRows = std::strtol(n, nullptr, 10);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReadNewRows(); });
        Bind(wxEVT_MENU, &TestFrame::OnMenu, this);
        Bind(wxEVT_TOOL, &TestFrame::OnMenu, this);
        CreateBars();
        // The newest row as text, so that a person watching sees the values arrive.
        m_latest =
            new wxStaticText(this, wxID_ANY, "no rows yet", wxPoint(10, 10), wxSize(280, 120));
        // In a sizer, so that the frame's best size is its own (the text's with a border), not
        // whatever size the frame has.
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_latest, 1, wxEXPAND | wxALL, 10);
        SetSizer(sizer);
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
        const tinyxml2::XMLElement* owner = config->FirstChildElement("testpluginowner");
        const wxRect r = GetRect();
        const wxSize best = GetBestSize();
        GetJournal().Line(wxString::Format(
            "loaded note=%s size=%dx%d best=%dx%d owner=%s",
            own && own->Attribute("note") ? own->Attribute("note") : "", r.width, r.height, best.x,
            best.y, owner && owner->Attribute("serial") ? owner->Attribute("serial") : ""));
    }
    void SaveSettings(tinyxml2::XMLElement* config) override
    {
        tinyxml2::XMLElement* own = config->GetDocument()->NewElement("testplugin");
        own->SetAttribute("note", "saved");
        config->InsertEndChild(own);
        // Which plug-in saved it, and a Latin-1 text that must come back byte for byte.
        tinyxml2::XMLElement* owner = config->GetDocument()->NewElement("testpluginowner");
        owner->SetAttribute("serial", GetApp().GetSerial());
        owner->SetAttribute("text", "Gr\xFC\xDF\x65 \xB5");
        config->InsertEndChild(owner);
    }

private:
    // What the windows of a real plug-in do on their refresh timer: read the new rows. A row's
    // line holds its number, time stamp, the values as the columns show them and, behind "|",
    // the values as numbers.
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
            wxString numbers;
            for (uint32_t c = 0; c < source->GetNumColumns(); ++c)
            {
                line += " " + GetApp().GetValueText(m_rows, c);
                numbers += wxString::Format(" %.17g", source->GetValue(m_rows, c));
            }
            GetJournal().Line(line + " |" + numbers);
            ++m_seen;
            if (m_rows + 1 == rows)
            {
                wxString shown = wxString::Format("row %u", m_rows);
                for (uint32_t c = 0; c < source->GetNumColumns(); ++c)
                    shown += "\n" + GetApp().GetValueText(m_rows, c);
                m_latest->SetLabel(shown);
            }
        }
        if (m_closeAfterRows > 0 && m_seen >= m_closeAfterRows && !m_closing)
        {
            m_closing = true;
            GetJournal().Event("closing by itself");
            wxCommandEvent exit(wxEVT_MENU, ID_EXIT);
            wxPostEvent(this, exit);
        }
    }

    wxTimer m_timer;
    wxStaticText* m_latest = nullptr;
    uint32_t m_rows = 0;
    long m_seen = 0;
    long m_closeAfterRows = 0;
    bool m_closing = false;
};

class TestPluginApp : public JVPlugGuiApp
{
public:
    bool OnInit() override
    {
        if (!Init("Test plug-in"))
            return false;
        wxString args;
        for (int i = 0; i < argc; ++i)
            args += (i ? " " : "") + wxString(argv[i]);
        GetJournal().Line(wxString::Format("started pid=%ld args=%s", long(getpid()), args));
        SetTopWindow(new TestFrame(*this));
        // Bound after the frame's handlers, so these run first and then let the frame's run.
        Bind(JVEVT_REGISTERED, &TestPluginApp::OnRegistered, this);
        Bind(JVEVT_CLOSE, [](JVEvent& e) { Note(e, "event close"); });
        Bind(JVEVT_STARTED, [](JVEvent& e) { Note(e, "event started"); });
        Bind(JVEVT_STOPPED, [](JVEvent& e) { Note(e, "event stopped"); });
        Bind(JVEVT_REQUESTS_ADDED,
             [](JVRqListChangeEvent& e)
             {
                 GetJournal().Event(wxString::Format("requests added %zu:%s",
                                                     e.GetChangeList().size(),
                                                     RequestsText(e.GetRqList())));
                 e.Skip();
             });
        Bind(JVEVT_REQUESTS_REMOVED,
             [](JVRqListChangeEvent& e)
             {
                 GetJournal().Event(wxString::Format("requests removed %zu:%s",
                                                     e.GetChangeList().size(),
                                                     RequestsText(e.GetRqList())));
                 e.Skip();
             });
        return true;
    }
    int OnExit() override
    {
        const int result = JVPlugGuiApp::OnExit();
        GetJournal().Event(wxString::Format("exit reason %d", GetExitReason()));
        return result;
    }

private:
    static void Note(JVEvent& event, const char* text)
    {
        GetJournal().Event(text);
        event.Skip();
    }
    void OnRegistered(JVEvent& event)
    {
        GetJournal().Event(wxString::Format("event registered %d", GetSerial()));
        event.Skip();
        if (const char* text = std::getenv("JV_TESTPLUGIN_REQUEST"))
        {
            const std::vector<JVRq> requests = RequestsFromText(text);
            GetJournal().Line(wxString::Format("asking for %zu values", requests.size()));
            SendAddRequests(requests, false);
        }
        if (const char* select = std::getenv("JV_TESTPLUGIN_SELECT"); select && *select == '1')
        {
            // As a value plug-in's "Request value": the controller opens its value selection.
            GetJournal().Line("asking for the value selection");
            SendCode10();
        }
    }
};

} // namespace

wxIMPLEMENT_APP(TestPluginApp);
