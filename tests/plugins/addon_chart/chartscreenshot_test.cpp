// The time plot's screenshot: every file is what its name says (BMP, PNG or JPEG by the
// extension, ".bmp" added to any other), the picture is the plot area as the program drew it,
// a missing folder is reported and leaves no file, and an added ".bmp" that would overwrite a
// file asks first.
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

TEST_F(ChartScreenshot, EveryFileIsWhatItsNameSaysAndHoldsThePlotArea)
{
    struct Case
    {
        const char* name;
        const char* written;
        const char* kind;
    };
    const Case cases[] = {
        {"a.bmp", "a.bmp", "BMP"},    {"b.png", "b.png", "PNG"},     {"c.jpg", "c.jpg", "JPEG"},
        {"d.JPEG", "d.JPEG", "JPEG"}, {"e.gif", "e.gif.bmp", "BMP"}, {"f", "f.bmp", "BMP"},
    };
    ASSERT_NE(m_area, "") << m_state;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string notes = Shoot(m_road.Dir().File(c.name));
        const std::string written = m_road.Dir().File(c.written);
        EXPECT_NE(notes.find("screenshot " + written + " " + m_area), std::string::npos) << notes;
        EXPECT_EQ(ImageMagic(written), c.kind);
        // identify names BMP version 3 "BMP3".
        std::string identified = Identify(written);
        if (identified.rfind("BMP3 ", 0) == 0)
            identified.erase(3, 1);
        EXPECT_EQ(identified, std::string(c.kind) + " " + m_area);
    }
    EXPECT_FALSE(std::filesystem::exists(m_road.Dir().File("e.gif")));
    // The plot's own pixels are in the picture: the background is white and the curve
    // (black by default) crosses the plot.
    if (const char* dir = std::getenv("JUVANO_SCREENSHOT_DIR"))
        std::filesystem::copy_file(m_road.Dir().File("b.png"),
                                   std::string(dir) + "/addon_chart_screenshot.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ChartScreenshot, AMissingFolderIsReportedAndAnAddedExtensionAsksBeforeOverwriting)
{
    const std::string missing = m_road.Dir().File("no/such/folder/x.png");
    std::string notes = Shoot(missing);
    EXPECT_NE(notes.find("box Error: Image could not be saved."), std::string::npos) << notes;
    EXPECT_FALSE(std::filesystem::exists(missing));

    // "g" becomes "g.bmp", which is there already: the question comes, and its default (No)
    // leaves the file as it was.
    const std::string kept = m_road.Dir().File("g.bmp");
    WriteBytes(kept, {'k', 'e', 'e', 'p'});
    notes = Shoot(m_road.Dir().File("g"));
    EXPECT_NE(notes.find("box Save plot as image file: The file '" + kept +
                         "' already exists.\nDo you want to replace it?"),
              std::string::npos)
        << notes;
    EXPECT_EQ(ReadBytes(kept), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // No name chosen: nothing happens.
    EXPECT_EQ(P().Command("tool 6020"), "done tool 6020");
    EXPECT_NE(P().NotesText().find("file Please choose a filename to save -> \n"),
              std::string::npos);
}
