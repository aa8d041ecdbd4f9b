// The log with real windows: which level goes where, posts from other threads, the message
// bubble's life and the log window's list.
#include <wx/html/htmlwin.h>
#include <wx/window.h>

#include <thread>

#include "controller/app/core/pages/jvhtml.h"
#include "controller/app/core/startup/jvlogwrap.h"
#include "controller/app/gui/log/jvlog.h"
#include "controller/app/gui/log/jvlogwnd.h"
#include "controller/app/gui/log/jvmsgbubble.h"
#include "controller/app/gui/mainwindow/jvctrl.h"
#include "tests/controller/app/guisupport.h"

using namespace yrk;
using guitest::Pump;
using guitest::PumpUntil;
using guitest::RecordedBoxes;

// Drives the log through the main window, from a JVLog call to the list entry, message bubble or
// recorded box it ends in. The Log fixture builds a new JVCtrl for each test. Calls on JVLog leave
// their entry waiting for the event loop, so the tests pump before they look at the list, while
// OpenBubble and AddEntry act at once on the main window and the log window. Boxes don't open
// here: the shared recorder keeps their caption, text and style and supplies the answer. The
// LogWrap test needs no window, as it checks only the line-breaking arithmetic.
static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

class Log : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts as true, so a constructor that never reports success fails the assertion below.
        bool failed = true;
        m_ctrl = new JVCtrl(failed);
        ASSERT_FALSE(failed);
        m_ctrl->Show();
        Pump();
        // Resets the answer as well as the list of shown boxes; both outlive the fixture.
        RecordedBoxes() = {};
        // The setting is stored outside the window, so a test that switched it on would otherwise
        // affect the next one.
        JVSettings::Write(key::LogDebug, false);
    }
    void TearDown() override
    {
        delete m_ctrl;
        Pump();
    }
    size_t Entries() const { return m_ctrl->GetLogWindow()->GetEntries().size(); }
    // Needs at least one entry, since back() on an empty list is undefined. Callers first wait for
    // the entry they expect.
    const JVLogEntry& Last() const { return m_ctrl->GetLogWindow()->GetEntries().back(); }

    JVCtrl* m_ctrl = nullptr;
};

} // namespace

TEST_F(Log, EachLevelGoesToItsPlaces)
{
    struct Case
    {
        std::function<void(const wxString&)> call;
        int level;
        bool bubble;
        const char* boxCaption; // null: no box
    };
    const Case cases[] = {
        {JVLog::Error, 0, true, nullptr},
        {JVLog::Warning, 1, true, nullptr},
        {JVLog::Message, 2, true, nullptr},
        {JVLog::ErrorBox, 3, false, "Error"},
        {[](const wxString& t) { JVLog::ErrorQuery(t); }, 3, false, "Error"},
        {JVLog::WarningBox, 4, false, "Warning"},
        {JVLog::Trace, 5, false, nullptr},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const wxString text = wxString::Format("entry %d", ++n);
        // Entries and bubbles of earlier cases are still there, so each case compares with the
        // counts taken just before its call.
        const size_t entries = Entries();
        const size_t bubbles = m_ctrl->GetBubbles().size();
        RecordedBoxes().shown.clear();
        c.call(text);
        // A box is shown at once, in the calling code; the entry comes with the event loop.
        ASSERT_EQ(RecordedBoxes().shown.size(), c.boxCaption ? 1u : 0u) << text;
        if (c.boxCaption)
        {
            EXPECT_EQ(RecordedBoxes().shown[0].caption, c.boxCaption);
            EXPECT_EQ(RecordedBoxes().shown[0].text, text);
        }
        EXPECT_EQ(Entries(), entries) << text;
        ASSERT_TRUE(PumpUntil([&] { return Entries() == entries + 1; })) << text;
        EXPECT_EQ(Last().level, c.level);
        EXPECT_EQ(Last().text, text);
        EXPECT_EQ(m_ctrl->GetBubbles().size(), bubbles + (c.bubble ? 1 : 0)) << text;
    }
    // The question's answer is the button's identifier.
    RecordedBoxes().answer = wxID_CANCEL;
    EXPECT_EQ(JVLog::ErrorQuery("go on?"), wxID_CANCEL);
    // The mask leaves out icon and other style bits; only the two buttons matter here.
    EXPECT_EQ(RecordedBoxes().shown.back().style & (wxOK | wxCANCEL), wxOK | wxCANCEL);
    // With the answer at 0, the query comes out as OK.
    RecordedBoxes().answer = 0;
    EXPECT_EQ(JVLog::ErrorQuery("go on?"), wxID_OK);
    // Delivers the entries of both questions while their window still exists.
    Pump();
}

TEST_F(Log, DebugLinesOnlyWithTheSetting)
{
    const size_t entries = Entries();
    JVLog::Debug("hidden");
    // Without this the next check would pass even for a line that was queued and not yet
    // delivered.
    Pump();
    EXPECT_EQ(Entries(), entries);
    JVSettings::Write(key::LogDebug, true);
    std::thread([] { JVLog::Debug("shown"); }).join();
    ASSERT_TRUE(PumpUntil([&] { return Entries() == entries + 1; }));
    EXPECT_EQ(Last().text, "shown");
    EXPECT_EQ(Last().level, JVLOG_DEBUG);
    EXPECT_TRUE(m_ctrl->GetBubbles().empty());
}

TEST_F(Log, PostsFromOtherThreadsArriveInOrder)
{
    const size_t before = Entries();
    // Makes 1200 entries. With those already present they must fit within JVLogWnd::MaxEntries, or
    // the count waited for below would never be reached.
    constexpr int Threads = 4, Posts = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
    {
        workers.emplace_back(
            [t]
            {
                for (int i = 0; i < Posts; ++i)
                {
                    JVLog::Trace(wxString::Format("%d %d", t, i));
                }
            });
    }
    // Nothing pumps while the main thread waits here, so a post must return without the event
    // loop, or the join would hang.
    for (auto& w : workers)
    {
        w.join();
    }
    ASSERT_TRUE(PumpUntil([&] { return Entries() == before + Threads * Posts; }));
    // The number expected next from each thread. Threads may mix freely: "2 0", "0 0", "2 1"
    // passes, while "2 1" before "2 0" fails.
    std::vector<int> next(Threads, 0);
    const auto& entries = m_ctrl->GetLogWindow()->GetEntries();
    for (size_t i = before; i < entries.size(); ++i)
    {
        long t = 0, n = 0;
        ASSERT_TRUE(entries[i].text.BeforeFirst(' ').ToLong(&t));
        ASSERT_TRUE(entries[i].text.AfterFirst(' ').ToLong(&n));
        EXPECT_EQ(n, next[t]) << "thread " << t;
        // Continues from the number found, so one gap is reported once: if "2 5" is missing, "2 6"
        // fails and "2 7" passes again.
        next[t] = static_cast<int>(n) + 1;
    }
}

TEST_F(Log, BubbleOpensInTenStepsStaysWhileHoveredAndExpires)
{
    m_ctrl->OpenBubble(JVLOG_MESSAGE, "hello");
    ASSERT_EQ(m_ctrl->GetBubbles().size(), 1u);
    JVMsgBubble* bubble = m_ctrl->GetBubbles()[0];
    // Keep the pointer away from the bubble.
    m_ctrl->SetSize(0, 0, 800, 600);
    bubble->Move(400, 300);
    m_ctrl->WarpPointer(5, 5);
    Pump();
    // Ticks are called directly, without pumping in between, so the height after each one is
    // exact: 10 more per tick, up to 100 at the tenth.
    for (int step = 1; step <= 10; ++step)
    {
        bubble->Tick();
        EXPECT_EQ(bubble->GetOpeningHeight(), std::min(100, 10 * step));
    }
    EXPECT_EQ(bubble->GetSize().y, 100);
    // A tick takes 50 ms off, and the opening ticks count too: 5000 - 500 leaves 4500.
    EXPECT_EQ(bubble->GetRemainingMs(), 5000 - 10 * 50);

    // The pointer resting on the bubble keeps it.
    const wxPoint inside =
        m_ctrl->ScreenToClient(bubble->GetScreenRect().GetPosition() + wxPoint(50, 50));
    m_ctrl->WarpPointer(inside.x, inside.y);
    // The pointer's move has to show in wxGetMousePosition before ticks can count as hovered.
    ASSERT_TRUE(
        PumpUntil([&] { return bubble->GetScreenRect().Contains(wxGetMousePosition()); }, 10));
    for (int i = 0; i < 20; ++i)
    {
        bubble->Tick();
    }
    // Hovering does more than stop the clock: the 4500 ms left after opening are back at the full
    // 5000.
    EXPECT_EQ(bubble->GetRemainingMs(), 5000);
    m_ctrl->WarpPointer(5, 5);
    ASSERT_TRUE(
        PumpUntil([&] { return !bubble->GetScreenRect().Contains(wxGetMousePosition()); }, 10));

    for (int i = 0; i < 100; ++i)
    {
        bubble->Tick();
    }
    // 100 ticks of 50 ms use up the 5000 exactly. At 0 the bubble is still shown; the tick after
    // that hides it.
    EXPECT_EQ(bubble->GetRemainingMs(), 0);
    EXPECT_TRUE(bubble->IsShown());
    bubble->Tick();
    EXPECT_FALSE(bubble->IsShown());
    // The main window takes the expired bubble away.
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->GetBubbles().empty(); }));
}

TEST_F(Log, BubblePagesShowOutsideTextsAsWritten)
{
    EXPECT_EQ(JVMsgBubble::Page(1, "x", wxColour(0x0a, 0x0b, 0x0c)),
              "<html><body bgcolor=\"#a0b0c\"><table><tr><td valign=top><img "
              "src=\"memory:warning.png\"></td>"
              "<td>x</td></tr></table></body></html>");
    EXPECT_EQ(JVMsgBubble::Picture(0), "memory:error.png");
    EXPECT_EQ(JVMsgBubble::Picture(2), "memory:message.png");
    EXPECT_EQ(JVMsgBubble::Picture(7), "");

    // An instrument's answer with markup: escaped, it shows as it came.
    const wxString answer = "<a href=\"x\">-113,\"Undefined header\"</a> & more";
    EXPECT_EQ(JVHtmlEscape(answer),
              "&lt;a href=&quot;x&quot;&gt;-113,&quot;Undefined header&quot;&lt;/a&gt; &amp; more");
    // The bubble takes its text as HTML, so the caller escapes it, and just once: a second escape
    // would make the page show "&lt;" where the answer has "<".
    JVLog::Error(JVHtmlEscape(answer));
    ASSERT_TRUE(PumpUntil([&] { return !m_ctrl->GetBubbles().empty(); }));
    auto* html = dynamic_cast<wxHtmlWindow*>(m_ctrl->GetBubbles().back()->FindWindow("htmlWindow"));
    ASSERT_NE(html, nullptr);
    EXPECT_NE(html->ToText().Find(answer), wxNOT_FOUND) << html->ToText();
    // A level without picture still opens.
    m_ctrl->OpenBubble(9, "odd level");
    // The error's bubble is still open, and OpenBubble adds the second without the event loop.
    EXPECT_EQ(m_ctrl->GetBubbles().size(), 2u);
}

TEST_F(Log, WindowFollowsTheNewestEntryOnlyWhenItWasInView)
{
    JVLogWnd* wnd = m_ctrl->GetLogWindow();
    wnd->Show();
    wnd->Clear();
    Pump();
    JVLogList* list = wnd->GetList();
    for (int i = 0; i < 200; ++i)
    {
        // The levels run through 0 to 5, and the text has blanks, a comma and a semicolon where it
        // can break.
        wnd->AddEntry(i % 6, wxString::Format("entry %d with some words, to wrap; maybe", i));
    }
    Pump();
    // The end is one past the last visible row, so 200 means that row 199 is in view.
    EXPECT_EQ(list->GetVisibleRowsEnd(), 200u) << "the newest entry is in view";
    list->ScrollToRow(10);
    Pump();
    wnd->AddEntry(2, "one more");
    Pump();
    EXPECT_EQ(list->GetVisibleRowsBegin(), 10u) << "scrolled up: the view stays";
    EXPECT_EQ(list->GetItemCount(), 201u);
    wnd->Clear();
    EXPECT_EQ(list->GetItemCount(), 0u);
    EXPECT_TRUE(wnd->GetEntries().empty());
    wnd->AddEntry(0, "first again");
    Pump();
    EXPECT_EQ(list->GetVisibleRowsBegin(), 0u);
    wnd->Hide();
}

TEST(LogWrap, LinesBreakAtBlanksCommasSemicolonsAndNewlines)
{
    struct Case
    {
        const char* text;
        int maxChars;
        // The lengths of the lines before the last, each with its break character; the rest is not
        // listed. "one two three" at 0 characters gives an empty line, "one " and "two ", with
        // "three" left over.
        std::vector<size_t> lines;
    };
    const Case cases[] = {
        {"a b", 1, {2}},               // "a " and the rest "b"
        {"abcdef", 3, {0}},            // a word longer than a line goes below an empty line
        {"abc", 3, {}},                // fits
        {"x\ny", 10, {2}},             // a newline ends its line
        {"aa,bb;cc dd", 3, {3, 3, 3}}, // "aa," "bb;" "cc " and the rest "dd"
        {"one two three", 0, {0, 4, 4}},
        {"", 5, {}},
    };
    for (const Case& c : cases)
    {
        const JVLogWrap wrap = WrapLogText(c.text, c.maxChars, 10);
        EXPECT_EQ(wrap.lengths, c.lines) << c.text << " / " << c.maxChars;
        // Each line takes 12 and the whole 2 more. Three lengths mean four lines: 2 + 36 + 12 =
        // 50.
        EXPECT_EQ(wrap.height, 2 + static_cast<int>(c.lines.size()) * 12 + 12) << c.text;
    }
    // Part of the width is kept back: plain division would give 1 for 9 / 7 and 11 for 80 / 7. The
    // 0 is a limit WrapLogText has to cope with, as in the cases above.
    EXPECT_EQ(LogCharsPerLine(9, 7), 0);
    EXPECT_EQ(LogCharsPerLine(80, 7), 10);
}

TEST_F(Log, EntriesWithoutAWindowWaitForTheNextOne)
{
    delete m_ctrl;
    // Keeps TearDown from deleting the old window a second time should the test end before the new
    // one exists.
    m_ctrl = nullptr;
    JVLog::Warning("said before the window");
    // The entry has to survive an event loop that runs while there is no window to take it.
    Pump();
    bool failed = true;
    m_ctrl = new JVCtrl(failed);
    ASSERT_FALSE(failed);
    // No pump comes first: the waiting entry must be in the list, and its bubble open, when the
    // constructor returns.
    ASSERT_FALSE(m_ctrl->GetLogWindow()->GetEntries().empty());
    EXPECT_EQ(m_ctrl->GetLogWindow()->GetEntries().front().text, "said before the window");
    EXPECT_EQ(m_ctrl->GetBubbles().size(), 1u);
}

TEST_F(Log, AFloodKeepsTheNewestEntriesAndAHandfulOfBubbles)
{
    // A peer can make the controller log one error per value it sends: neither the list nor
    // the bubble windows may grow with it.
    JVLogWnd* window = m_ctrl->GetLogWindow();
    const size_t flood = JVLogWnd::MaxEntries + 25;
    for (size_t i = 0; i < flood; ++i)
        window->AddEntry(JVLOG_MESSAGE, wxString::Format("line %zu", i));
    EXPECT_EQ(Entries(), JVLogWnd::MaxEntries);
    EXPECT_EQ(window->GetEntries().front().text, "line 25");
    EXPECT_EQ(Last().text, wxString::Format("line %zu", flood - 1));

    for (int i = 0; i < 40; ++i)
        JVLog::Error(wxString::Format("error %d", i));
    // Posts of one thread arrive in order, so the last text means all 40 errors are through.
    ASSERT_TRUE(PumpUntil([&] { return Last().text == "error 39"; }));
    // Holds only while MaxBubbles is at most 40, the number of errors logged.
    EXPECT_EQ(m_ctrl->GetBubbles().size(), JVCtrl::MaxBubbles);
}
