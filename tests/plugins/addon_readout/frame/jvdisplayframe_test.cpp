// The numeric display's window in the test process: entries made from the values the controller
// adds, their texts from the newest row, the per-value menu acting on the entry under the
// pointer, pausing, and the plug-in configuration written and read back. The dialogs are
// answered through the test door's lines.
#include <gtest/gtest.h>

#include <tinyxml2.h>
#include <wx/menu.h>
#include <wx/tokenzr.h>
#include <wx/toolbar.h>

#include <cstdlib>

#include "plugins/addon_readout/frame/jvdisplayframe.h"
#include "plugins/addon_readout/frame/jvdisplayrqlist.h"
#include "plugins/shared/frame/jvfontcodes.h"
#include "plugins/shared/testdoor/jvplugtestlines.h"
#include "tests/plugins/plotter/plotgui_support.h"
#include "tests/plugins/valueplugin_support.h"

using namespace yrk;
using namespace valuetest;
using plotgui::Pump;
using plotgui::PumpUntil;
using yrk::test::ColumnRq;
using yrk::test::TempDir;

namespace
{

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new plotgui::GuiEnvironment);

wxString Field(const wxString& state, const wxString& key)
{
    const int at = state.Find(" " + key + "=");
    if (at == wxNOT_FOUND)
        return "";
    return state.Mid(size_t(at) + key.length() + 2).BeforeFirst(' ');
}

JVRq Volt()
{
    JVRq u = ColumnRq("UTRMS", 1, 2);
    u.SetUnit("V");
    return u;
}

class DisplayFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        // The door answers the dialogs.
        setenv("JUVANO_PLUGIN_TEST_CONTROL", m_dir.File("control").c_str(), 1);
        m_frame = new JVDisplayFrame(m_app);
        m_frame->SetSize(300, 400);
        m_frame->Show();
        Pump(50);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        PumpUntil([&] { return !wxPendingDelete.Member(m_frame); });
        unsetenv("JUVANO_PLUGIN_TEST_CONTROL");
    }
    // The controller's answer to a request for these values.
    void Add(const std::vector<JVRq>& requests, bool flag = false)
    {
        std::vector<JVRq> all = m_app.GetRequests();
        all.insert(all.end(), requests.begin(), requests.end());
        if (!m_fifo)
            m_fifo = MakeLive(m_app, all);
        else
            m_app.SetRequests(all);
        SendAdded(m_app, requests, flag);
    }
    void Row(double base)
    {
        AppendRows(*m_fifo, 1, [base](uint32_t, uint32_t c) { return base + c; });
    }
    bool Run(const wxString& line) { return m_frame->RunTestLine(wxStringTokenize(line, " ")); }
    wxString State() { return m_frame->GetTestState(); }
    void RightClick(int y)
    {
        wxMouseEvent e(wxEVT_RIGHT_DOWN);
        e.SetPosition(wxPoint(20, y));
        e.SetEventObject(m_frame->GetList());
        m_frame->GetList()->GetEventHandler()->ProcessEvent(e);
    }
    void Menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(command);
    }
    const DisplayEntry& EntryAt(size_t i) { return m_frame->GetList()->GetEntries().at(i); }

    TempDir m_dir;
    JVPlugApp m_app;
    // A second program reading the configuration back.
    JVPlugApp m_reopened;
    JVPlugFifoSrc* m_fifo = nullptr;
    JVDisplayFrame* m_frame = nullptr;
};

} // namespace

TEST_F(DisplayFrameTest, EntriesShowTheirValuesOfTheNewestRowWithPrefixes)
{
    EXPECT_EQ(m_frame->GetTitle(), "Display");
    EXPECT_EQ(m_frame->GetList()->GetName(), "wxVListBox");
    EXPECT_EQ(m_frame->GetList()->GetMargins(), wxPoint(5, 10));
    EXPECT_EQ(m_frame->GetBackgroundColour(), *wxWHITE);
    const wxToolBarToolBase* tool = m_frame->GetToolBar()->FindById(JVDisplayFrame::ID_PAUSE);
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->IsToggled());
    EXPECT_EQ(tool->GetLabel(), "Update");
    EXPECT_EQ(tool->GetShortHelp(), "Pauses / continues the display");
    wxMenu* view = m_frame->GetMenuBar()->GetMenu(1);
    ASSERT_EQ(view->GetMenuItemCount(), 5u);
    EXPECT_EQ(view->FindItemByPosition(0)->GetItemLabelText(), "Pause display");
    EXPECT_TRUE(view->FindItemByPosition(0)->IsCheckable());
    EXPECT_EQ(view->FindItemByPosition(4)->GetId(), 6005);

    Add({Volt(), ColumnRq("UHARM", 1, 2, 1, 5)});
    wxString state = State();
    EXPECT_EQ(Field(state, "entries"), "2");
    EXPECT_EQ(Field(state, "e0values"), "0,0_V") << "no rows yet: zeros";
    Row(230.0);
    Row(231.5);
    m_frame->RefreshValues();
    state = State();
    EXPECT_EQ(Field(state, "e0label"), "UTRMS1/V:_");
    EXPECT_EQ(Field(state, "e0values"), "231,500_V");
    EXPECT_EQ(Field(state, "e1label"), "UHARM1_(1:5):_");
    EXPECT_EQ(Field(state, "e1values"), "232,500|233,500|234,500|235,500|236,500");
    EXPECT_EQ(Field(state, "e1first"), "1");
    const long line = std::atol(Field(state, "e1line").c_str());
    EXPECT_GT(line, 5);
    EXPECT_EQ(Field(state, "e1height"), wxString::Format("%ld", 6 * line + 5));
    EXPECT_EQ(Field(state, "e0height"),
              wxString::Format("%ld", std::atol(Field(state, "e0line").c_str()) + 5));

    // Paused: the values stay while rows arrive; continuing shows the newest at once.
    Menu(JVDisplayFrame::ID_PAUSE);
    state = State();
    EXPECT_EQ(Field(state, "paused"), "0") << "a menu command without a check state unchecks";
    wxCommandEvent pause(wxEVT_MENU, JVDisplayFrame::ID_PAUSE);
    pause.SetInt(1);
    m_frame->ProcessWindowEvent(pause);
    EXPECT_EQ(Field(State(), "tool"), "1");
    EXPECT_EQ(Field(State(), "menu"), "1");
    Row(300.0);
    m_frame->RefreshValues();
    EXPECT_EQ(Field(State(), "e0values"), "231,500_V");
    pause.SetInt(0);
    m_frame->ProcessWindowEvent(pause);
    EXPECT_EQ(Field(State(), "e0values"), "300,000_V");

    // A mode change as the framework makes it, to live values again: zeros until the first
    // row.
    m_app.SwitchToSharedMode();
    m_fifo = nullptr;
    SendEvent(m_app, JVEVT_MODE_CHANGED);
    EXPECT_EQ(Field(State(), "e0values"), "0,0_V");
    EXPECT_EQ(Field(State(), "e1values"), "0,0|0,0|0,0|0,0|0,0");
}

// Viewing a recording no row arrives and no refresh tick comes: the rows it holds are there at
// the switch, and its last one is shown (paused: zeros until the display continues).
TEST_F(DisplayFrameTest, ARecordingViewedAfterAModeChangeShowsItsLastRow)
{
    const std::vector<JVRq> requests{Volt(), ColumnRq("UHARM", 1, 2, 1, 5)};
    Add(requests);
    Row(230.0);
    m_frame->RefreshValues();
    ASSERT_EQ(Field(State(), "e0values"), "230,000_V");
    const std::string path = m_dir.File("viewed.jvr");
    ASSERT_TRUE(WriteRecording(path, requests, 3,
                               [](uint32_t r, uint32_t c) { return 400.0 + 10.0 * r + c; }));
    for (const bool paused : {false, true})
    {
        SCOPED_TRACE(paused ? "paused" : "running");
        m_frame->SetPaused(paused);
        ASSERT_TRUE(m_app.SwitchToViewRecordMode(path));
        SendEvent(m_app, JVEVT_MODE_CHANGED);
        const wxString state = State();
        EXPECT_EQ(Field(state, "e0values"), wxString(paused ? "0,0_V" : "420,000_V")) << state;
        EXPECT_EQ(
            Field(state, "e1values"),
            wxString(paused ? "0,0|0,0|0,0|0,0|0,0" : "421,000|422,000|423,000|424,000|425,000"))
            << state;
    }
    wxCommandEvent resume(wxEVT_MENU, JVDisplayFrame::ID_PAUSE);
    resume.SetInt(0);
    m_frame->ProcessWindowEvent(resume);
    EXPECT_EQ(Field(State(), "e0values"), "420,000_V");
    m_fifo = nullptr;
}

TEST_F(DisplayFrameTest, AValueAddedShowsMissingUntilItsRowsComeAndRemovalKeepsTheRest)
{
    Add({Volt(), ColumnRq("UHARM", 1, 2, 1, 10)});
    Row(100.0);
    m_frame->RefreshValues();
    Add({ColumnRq("P", 1, 2)});
    wxString state = State();
    EXPECT_EQ(Field(state, "e2first"), "11");
    EXPECT_EQ(Field(state, "e2values"), "0,0") << "the source starts again: no rows yet";
    // A row as long as the columns were before P: P's value is missing, the others are read.
    const JVPlugColumn p = m_app.GetColumns().back();
    m_app.GetColumns().pop_back();
    Row(300.0);
    m_app.GetColumns().push_back(p);
    m_frame->RefreshValues();
    state = State();
    EXPECT_EQ(Field(state, "e2values"), "----");
    EXPECT_EQ(Field(state, "e0values"), "300,000_V");
    EXPECT_EQ(Field(state, "e1values").AfterLast('|'), "310,000");
    Row(500.0);
    m_frame->RefreshValues();
    EXPECT_EQ(Field(State(), "e2values"), "511,000");

    // The middle of the list goes: two entries for the parts, each with its own values.
    const JVRq h = ColumnRq("UHARM", 1, 2, 1, 10);
    JVRq low = h, high = h;
    low.SetList(1, 2);
    high.SetList(6, 10);
    m_app.SetRequests({Volt(), low, high, ColumnRq("P", 1, 2)});
    SendRemoved(m_app, {h, low, h, high});
    Row(700.0);
    m_frame->RefreshValues();
    state = State();
    EXPECT_EQ(Field(state, "entries"), "4");
    EXPECT_EQ(Field(state, "e1label"), "UHARM1_(1:2):_");
    EXPECT_EQ(Field(state, "e2label"), "UHARM1_(6:10):_");
    EXPECT_EQ(Field(state, "e1values"), "701,000|702,000");
    EXPECT_EQ(Field(state, "e2values"), "703,000|704,000|705,000|706,000|707,000");
    EXPECT_EQ(Field(state, "e3values"), "708,000");
    EXPECT_EQ(Field(state, "e3first"), "8");

    // The whole value goes: its entry with it, the others keep their order.
    m_app.SetRequests({Volt(), low, high});
    SendRemoved(m_app, {ColumnRq("P", 1, 2), ColumnRq("P", 1, 2)});
    EXPECT_EQ(Field(State(), "entries"), "3");
    EXPECT_EQ(Field(State(), "e2label"), "UHARM1_(6:10):_");
}

TEST_F(DisplayFrameTest, TheMenuActsOnTheEntryUnderThePointerAndOnlyWithOne)
{
    Add({Volt(), ColumnRq("P", 1, 2), ColumnRq("S", 4, 2)});
    Pump(50);
    // Nothing selected: font, colour and removal do nothing.
    ASSERT_TRUE(Run("font 20 74 90 92 0"));
    Menu(JVDisplayRqList::ID_CHANGE_FONT);
    EXPECT_EQ(Field(State(), "stored"), "0");
    const wxString font0 = Field(State(), "e0font");
    EXPECT_EQ(Field(State(), "e1font"), font0);

    // A right click on the second entry selects it; its font changes and the next value
    // added gets the same font.
    const int secondTop = std::atoi(Field(State(), "e0height").c_str()) + 20 + 5;
    RightClick(secondTop);
    EXPECT_EQ(Field(State(), "selected"), "1");
    Menu(JVDisplayRqList::ID_CHANGE_FONT); // answered with the queued font
    wxString state = State();
    EXPECT_EQ(Field(state, "e1font").BeforeFirst(','), "20") << state;
    EXPECT_EQ(
        Field(state, "e1font").AfterFirst(',').AfterFirst(',').AfterFirst(',').BeforeFirst(','),
        "92");
    EXPECT_EQ(Field(state, "e0font"), font0);
    EXPECT_EQ(Field(state, "e2font"), font0);
    ASSERT_TRUE(Run("colour 200 10 20"));
    Menu(JVDisplayRqList::ID_CHANGE_COLOUR);
    EXPECT_EQ(Field(State(), "e1colour"), "200,10,20");
    EXPECT_EQ(Field(State(), "e0colour"), "0,0,0");
    ASSERT_TRUE(Run("cancel"));
    Menu(JVDisplayRqList::ID_CHANGE_COLOUR);
    EXPECT_EQ(Field(State(), "e1colour"), "200,10,20") << "a cancelled dialog changes nothing";
    Add({ColumnRq("FREQ", 1, 2)});
    state = State();
    EXPECT_EQ(Field(state, "e3font"), Field(state, "e1font"));
    EXPECT_EQ(Field(state, "e3colour"), "200,10,20");
    // Heights follow the font.
    EXPECT_GT(std::atoi(Field(state, "e1height").c_str()),
              std::atoi(Field(state, "e0height").c_str()));

    // A right click below the entries selects none.
    RightClick(390);
    EXPECT_EQ(Field(State(), "selected"), "-1");

    // All at once; background.
    ASSERT_TRUE(Run("colour 0 0 255"));
    Menu(JVDisplayFrame::ID_COLOUR_ALL);
    state = State();
    for (const char* key : {"e0colour", "e1colour", "e2colour", "e3colour"})
        EXPECT_EQ(Field(state, key), "0,0,255") << key;
    ASSERT_TRUE(Run("colour 250 240 200"));
    Menu(JVDisplayFrame::ID_BACKGROUND);
    EXPECT_EQ(Field(State(), "background"), "250,240,200");
    EXPECT_EQ(Field(State(), "listbackground"), "250,240,200");
}

TEST_F(DisplayFrameTest, TheConfigurationRestoresFontsColoursBackgroundAndPause)
{
    Add({Volt(), ColumnRq("P", 1, 2), ColumnRq("S", 4, 2)});
    const wxString fonts[] = {"font 14 72 93 92 0 DejaVu Serif", "font 9 76 90 91 1",
                              "font 10 70 90 90 0"};
    const wxString colours[] = {"colour 255 0 0", "colour 0 128 0", "colour 1 2 3"};
    for (int i = 0; i < 3; ++i)
    {
        m_frame->GetList()->SetSelection(i);
        ASSERT_TRUE(Run(fonts[i]));
        Menu(JVDisplayRqList::ID_CHANGE_FONT);
        ASSERT_TRUE(Run(colours[i]));
        Menu(JVDisplayRqList::ID_CHANGE_COLOUR);
    }
    ASSERT_TRUE(Run("colour 10 20 30"));
    Menu(JVDisplayFrame::ID_BACKGROUND);
    wxCommandEvent pause(wxEVT_MENU, JVDisplayFrame::ID_PAUSE);
    pause.SetInt(1);
    m_frame->ProcessWindowEvent(pause);
    const wxString before = State();

    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* config = doc.NewElement("config");
    doc.InsertEndChild(config);
    m_frame->SaveSettings(config);
    EXPECT_EQ(yrk::test::ChildNames(config),
              (std::vector<std::string>{"request_display", "request_display", "request_display",
                                        "background", "state"}));
    const tinyxml2::XMLElement* first = config->FirstChildElement("request_display");
    EXPECT_EQ(first->IntAttribute("pt"), 14);
    EXPECT_EQ(first->IntAttribute("style"), 93);
    EXPECT_EQ(first->IntAttribute("weight"), 92);
    EXPECT_EQ(first->IntAttribute("red"), 255);
    EXPECT_EQ(first->NextSiblingElement()->IntAttribute("weight"), 91);
    EXPECT_EQ(first->NextSiblingElement()->IntAttribute("underlined"), 1);
    EXPECT_STREQ(first->NextSiblingElement()->NextSiblingElement()->Attribute("face"), "");
    EXPECT_EQ(config->FirstChildElement("state")->IntAttribute("paused"), 1);
    EXPECT_EQ(config->FirstChildElement("background")->IntAttribute("blue"), 30);

    // A new display reads it back: the stored elements wait for the values the controller
    // then adds, and are used up by them.
    m_frame->Destroy();
    PumpUntil([&] { return !wxPendingDelete.Member(m_frame); });
    JVPlugApp& app = m_reopened;
    m_frame = new JVDisplayFrame(app);
    m_frame->LoadSettings(config);
    wxString state = State();
    EXPECT_EQ(Field(state, "stored"), "3");
    EXPECT_EQ(Field(state, "paused"), "1");
    EXPECT_EQ(Field(state, "tool"), "1");
    EXPECT_EQ(Field(state, "menu"), "1");
    EXPECT_EQ(Field(state, "background"), "10,20,30");
    const std::vector<JVRq> requests{Volt(), ColumnRq("P", 1, 2), ColumnRq("S", 4, 2),
                                     ColumnRq("FREQ", 1, 2)};
    MakeLive(app, requests);
    SendAdded(app, requests);
    state = State();
    EXPECT_EQ(Field(state, "stored"), "0");
    for (const char* key : {"e0font", "e1font", "e2font", "e0colour", "e1colour", "e2colour"})
        EXPECT_EQ(Field(state, key), Field(before, key)) << key;
    // A fourth value without an element of its own: the list's font and colour.
    EXPECT_EQ(Field(state, "e3colour"), "0,0,0");
    EXPECT_EQ(Field(state, "e3font"), JVTestWord(JVFontCodes::FromFont(*wxNORMAL_FONT).Describe()));
}

TEST_F(DisplayFrameTest, AReplacementKeepsOnlyTheListedEntriesAndRestylesThem)
{
    Add({Volt(), ColumnRq("P", 1, 2), ColumnRq("S", 4, 2)});
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<config><request_display red=\"9\" green=\"8\" blue=\"7\" pt=\"15\"/>"
                        "</config>"),
              tinyxml2::XML_SUCCESS);
    m_frame->LoadSettings(doc.FirstChildElement());
    // The controller's list no longer holds P: with the flag no entry is added, P's goes.
    m_app.SetRequests({Volt(), ColumnRq("S", 4, 2)});
    SendAdded(m_app, {ColumnRq("FREQ", 1, 2)}, true);
    const wxString state = State();
    EXPECT_EQ(Field(state, "entries"), "2");
    EXPECT_EQ(Field(state, "e1label"), "S4:_");
    EXPECT_EQ(Field(state, "e0colour"), "9,8,7");
    EXPECT_EQ(Field(state, "e0font").BeforeFirst(','), "15");
    EXPECT_EQ(Field(state, "e1colour"), "0,0,0");
    EXPECT_EQ(Field(state, "e1first"), "1");
    EXPECT_EQ(Field(state, "stored"), "0");
}
