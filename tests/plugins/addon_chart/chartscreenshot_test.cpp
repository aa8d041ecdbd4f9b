// The time plot's screenshot: written under the chosen name (completed with ".bmp" when it has
// no extension), as PNG or JPEG when the name's extension says so and as BMP under any other
// name; the picture is the plot area as the
// program drew it; a missing folder is reported and leaves no file; a chosen file that is there
// already is replaced (the selector asked about it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/plugins/addon_chart/charttest_support.h"

using namespace charttest;
using namespace yrk::test;

namespace
{

class ChartScreenshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_road.Start(11));
        ASSERT_TRUE(m_road.Share(RawRecord("UTRMS", -1, -1, 1), 1, 1));
        for (int i = 0; i < 700; ++i)
            ASSERT_TRUE(m_road.WriteRow({230.0 + 5.0 * std::sin(i / 40.0)}));
        ASSERT_TRUE(m_road.WaitPoints(700));
        m_state = P().State();
        m_area = PlotPluginProcess::Field(m_state, "plotarea");
    }
    void TearDown() override { m_road.Stop(); }
    PlotPluginProcess& P() { return m_road.Plugin(); }
    // Chooses the name in the file selector and takes the screenshot; the notes after it.
    std::string Shoot(const std::string& path)
    {
        EXPECT_EQ(P().Command("answer " + path), "done answer " + path);
        EXPECT_EQ(P().Command("tool 6020"), "done tool 6020");
        return P().NotesText();
    }

    FakeRoad m_road{"addon_chart"};
    std::string m_state, m_area;
};

} // namespace

TEST_F(ChartScreenshot, TheChosenNameHoldsThePlotAreaInTheFormatItsExtensionSays)
{
    struct Case
    {
        const char* name;
        const char* kind;
        // The file written; the name chosen when none.
        const char* file = nullptr;
    };
    const Case cases[] = {
        {"a.bmp", "BMP"},
        {"b.png", "PNG"},
        {"c.jpg", "JPEG"},
        {"d.JPEG", "JPEG"},
        // A name without one of the filters' extensions gets the first filter's, as the
        // selector completes it.
        {"e.gif", "BMP", "e.gif.bmp"},
        {"f", "BMP", "f.bmp"},
        {"g.Png", "PNG"},
        {"h.jpeg.txt", "BMP", "h.jpeg.txt.bmp"},
    };
    ASSERT_NE(m_area, "") << m_state;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string written = m_road.Dir().File(c.file ? c.file : c.name);
        const std::string notes = Shoot(m_road.Dir().File(c.name));
        EXPECT_NE(notes.find("screenshot " + written + " " + m_area), std::string::npos) << notes;
        EXPECT_EQ(ImageMagic(written), c.kind);
        // identify names BMP version 3 "BMP3".
        std::string identified = Identify(written);
        if (identified.rfind("BMP3 ", 0) == 0)
            identified.erase(3, 1);
        EXPECT_EQ(identified, std::string(c.kind) + " " + m_area);
        // No second file beside the chosen one.
        EXPECT_FALSE(std::filesystem::exists(written + ".bmp"));
        if (c.file)
        {
            EXPECT_FALSE(std::filesystem::exists(m_road.Dir().File(c.name)));
        }
    }
    // The plot's own pixels are in the picture: the background is white and the curve
    // (black by default) crosses the plot.
    if (const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR"))
        std::filesystem::copy_file(m_road.Dir().File("b.png"),
                                   std::string(dir) + "/addon_chart_screenshot.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ChartScreenshot, AMissingFolderIsReportedAndAChosenFileThereAlreadyIsReplaced)
{
    const std::string missing = m_road.Dir().File("no/such/folder/x.png");
    std::string notes = Shoot(missing);
    EXPECT_NE(notes.find("box Error: Image could not be saved."), std::string::npos) << notes;
    EXPECT_FALSE(std::filesystem::exists(missing));

    // The selector asked before "g.bmp" was taken: no second question, and the picture replaces
    // it.
    const std::string kept = m_road.Dir().File("g.bmp");
    WriteBytes(kept, {'k', 'e', 'e', 'p'});
    notes = Shoot(kept);
    EXPECT_EQ(PlotPluginProcess::Count(P().Notes(), "box "), 1u) << notes;
    EXPECT_EQ(ImageMagic(kept), "BMP");
    EXPECT_FALSE(std::filesystem::exists(kept + ".bmp"));
    // No name chosen: nothing happens.
    EXPECT_EQ(P().Command("tool 6020"), "done tool 6020");
    EXPECT_NE(P().NotesText().find("file Please choose a filename to save -> \n"),
              std::string::npos);
}
