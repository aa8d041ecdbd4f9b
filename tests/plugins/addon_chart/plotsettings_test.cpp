// The time plot's settings between plain data and XML, without a window: the round trip with
// every field, the scale written so that it reads back exactly (also under a German locale),
// the defaults of missing flags, and values the program could never have written, which change
// nothing.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "plugins/addon_chart/core/wxplotsettings.h"
#include "plugins/plotter/core/scale/wxplotterscale.h"

using namespace yrk;

namespace
{

// Gives every field a value the reader accepts, several of them at the edge of their range, so a
// round trip that loses or swaps a field shows up in ExpectSame. A new field belongs both here and
// there.
wxPlotSettings Full(double scale)
{
    wxPlotSettings s;
    // Three colour parts and a style code; the pens below add a width as the fifth number.
    s.m_brushes[0] = wxPlotBrushSetting{10, 20, 30, 100};
    s.m_brushes[1] = wxPlotBrushSetting{200, 201, 202, 106};
    s.m_brushes[2] = wxPlotBrushSetting{255, 0, 0, 112};
    s.m_brushes[3] = wxPlotBrushSetting{0, 200, 0, 111};
    s.m_pens[0] = wxPlotPenSetting{1, 2, 3, 100, 3};
    s.m_pens[1] = wxPlotPenSetting{4, 5, 6, 101, 2};
    s.m_pens[2] = wxPlotPenSetting{7, 8, 9, 103, 1};
    s.m_pens[3] = wxPlotPenSetting{10, 11, 12, 104, 0};
    s.m_text = wxPlotColourSetting{33, 44, 55};
    // The largest x distance and, on the next line, the smallest y distance that are still read:
    // 501 and 9 are refused in the test of ignored values.
    s.m_minDeltaX = 500;
    s.m_minDeltaY = 10;
    s.m_autorange = false;
    s.m_autoscale = true;
    s.m_follow = false;
    s.m_xruler = false;
    s.m_yruler = true;
    s.m_yscale = scale;
    s.m_xzoom = -7;
    // Too large for 32 bits, so a narrower type on the way would show.
    s.m_zeroline = -123456789012LL;
    s.m_painter = 2;
    return s;
}

// The settings written under a "config" element, as text.
std::string Written(const wxPlotSettings& s)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* config = doc.NewElement("config");
    doc.InsertEndChild(config);
    wxWritePlotSettings(config, s);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // The text belongs to the printer, so it is copied into the returned string before the printer
    // goes.
    return printer.CStr();
}

// Reads into fresh settings, so whatever the reader leaves alone still equals wxPlotSettings() and
// the tests can compare with that.
wxPlotSettings Read(const std::string& xml)
{
    tinyxml2::XMLDocument doc;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one.
    EXPECT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    wxPlotSettings s;
    wxReadPlotSettings(doc.FirstChildElement("config"), s);
    return s;
}

// Compares field by field, so a failure names the field, and for brushes and pens the index too.
void ExpectSame(const wxPlotSettings& a, const wxPlotSettings& b)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a.m_brushes[i], b.m_brushes[i]) << "brush " << i;
        EXPECT_EQ(a.m_pens[i], b.m_pens[i]) << "pen " << i;
    }
    EXPECT_EQ(a.m_text, b.m_text);
    EXPECT_EQ(a.m_minDeltaX, b.m_minDeltaX);
    EXPECT_EQ(a.m_minDeltaY, b.m_minDeltaY);
    EXPECT_EQ(a.m_autorange, b.m_autorange);
    EXPECT_EQ(a.m_autoscale, b.m_autoscale);
    EXPECT_EQ(a.m_follow, b.m_follow);
    EXPECT_EQ(a.m_xruler, b.m_xruler);
    EXPECT_EQ(a.m_yruler, b.m_yruler);
    // Exact equality on purpose: the scale must come back to the last bit, not just closely.
    EXPECT_EQ(a.m_yscale, b.m_yscale);
    EXPECT_EQ(a.m_xzoom, b.m_xzoom);
    EXPECT_EQ(a.m_zeroline, b.m_zeroline);
    EXPECT_EQ(a.m_painter, b.m_painter);
}

// A German locale (decimal comma), the system's or the one the build makes; false when none.
bool UseGermanLocale()
{
    // This changes the locale of the whole process, so the caller has to set it back to "C" once
    // it is done.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return true;
    const std::string own = std::string(JUVANO_BINARY_DIR) + "/locale";
    // LOCPATH tells the C library where to look for locales. It is needed only during the
    // setlocale call, so it is removed right after, whether the call worked or not.
    setenv("LOCPATH", own.c_str(), 1);
    const bool set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return set;
}

} // namespace

TEST(PlotSettings, EveryFieldComesBackAndTheElementsKeepTheirOrder)
{
    // Very small and very large scales, one without a finite binary or decimal form (1/3), and the
    // smallest double above zero.
    for (double scale : {1e-7, 0.04, 1.0 / 3.0, 25.0, 1e300, 4.9e-324})
    {
        SCOPED_TRACE(scale);
        const std::string xml = Written(Full(scale));
        ExpectSame(Read(xml), Full(scale));
        // Stops at the first scale that differs and shows the XML that was written for it.
        ASSERT_EQ(Read(xml).m_yscale, scale) << xml;
    }
    const std::string xml = Written(Full(0.04));
    // Fixes which array index goes to which attribute: brushes 0 to 3 are background, ruler, mag
    // and graph_alternate, pens 0 to 3 are graph, zeroline, helplines and thinhelplines. Swapping
    // two of them in both the writer and the reader would pass the round trip but fail here.
    EXPECT_NE(xml.find("<visuals background=\"10 20 30 100\" ruler=\"200 201 202 106\" "
                       "mag=\"255 0 0 112\" graph_alternate=\"0 200 0 111\" graph=\"1 2 3 100 3\" "
                       "zeroline=\"4 5 6 101 2\" helplines=\"7 8 9 103 1\" "
                       "thinhelplines=\"10 11 12 104 0\" text=\"33 44 55\" mindeltax=\"500\" "
                       "mindeltay=\"10\"/>"),
              std::string::npos)
        << xml;
    // Flags are written as 0 and 1, and 0.04 with 17 significant digits, enough to give back any
    // double. The zeroline here is the position, while the attribute of the same name in visuals
    // is a pen.
    EXPECT_NE(xml.find("<parameters autorange=\"0\" autoscale=\"1\" follow=\"0\" xruler=\"0\" "
                       "yruler=\"1\" yscale=\"0.040000000000000001\" xzoom=\"-7\" "
                       "zeroline=\"-123456789012\" graph_painter=\"2\"/>"),
              std::string::npos)
        << xml;
    EXPECT_LT(xml.find("<visuals"), xml.find("<parameters")) << xml;
}

TEST(PlotSettings, TheScaleIsWrittenWithAPointAndAllItsDigitsUnderAGermanLocale)
{
    if (!UseGermanLocale())
        GTEST_SKIP() << "no German locale";
    // Formatting, writing and reading all run under the German locale; only the checks come after
    // the return to "C".
    const std::string small = wxPlotFormatScale(1e-7);
    const std::string xml = Written(Full(0.04));
    const wxPlotSettings back = Read(xml);
    // Has to come before the checks: strtod follows the locale and under the German one would stop
    // at the point.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(small.find(','), std::string::npos) << small;
    EXPECT_EQ(std::strtod(small.c_str(), nullptr), 1e-7) << small;
    EXPECT_NE(xml.find("yscale=\"0.040000000000000001\""), std::string::npos) << xml;
    EXPECT_EQ(back.m_yscale, 0.04);
}

TEST(PlotSettings, MissingElementsChangeNothingAndMissingFlagsTakeTheirDefaults)
{
    // An element the reader does not look for, with both of its own missing: nothing may be set.
    const wxPlotSettings none = Read("<config><geometry x=\"1\"/></config>");
    ExpectSame(none, wxPlotSettings());

    // Here both elements are present but bare. The five flags then take their defaults, while
    // everything else stays unset.
    const wxPlotSettings empty = Read("<config><visuals/><parameters/></config>");
    EXPECT_EQ(empty.m_autorange, true);
    EXPECT_EQ(empty.m_autoscale, false);
    EXPECT_EQ(empty.m_follow, true);
    EXPECT_EQ(empty.m_xruler, true);
    EXPECT_EQ(empty.m_yruler, true);
    EXPECT_FALSE(empty.m_yscale || empty.m_xzoom || empty.m_zeroline || empty.m_painter);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(empty.m_brushes[i] || empty.m_pens[i]);
    EXPECT_FALSE(empty.m_text || empty.m_minDeltaX || empty.m_minDeltaY);
}

// Each case puts a single bad attribute into an otherwise bare element. Among them are values just
// outside a range (501, 9, 256), numbers that overflow (1e999, 99999999999), text after or instead
// of a number, and lists with too few parts.
TEST(PlotSettings, ValuesTheProgramCannotHaveWrittenAreIgnored)
{
    struct Case
    {
        const char* element;
        const char* attribute;
        const char* value;
    };
    const Case cases[] = {
        {"parameters", "yscale", "0"},
        {"parameters", "yscale", "-0.5"},
        {"parameters", "yscale", "inf"},
        {"parameters", "yscale", "nan"},
        {"parameters", "yscale", "1e999"},
        {"parameters", "yscale", "abc"},
        {"parameters", "xzoom", "0"},
        {"parameters", "xzoom", "1.5"},
        {"parameters", "xzoom", "99999999999"},
        {"parameters", "graph_painter", "3"},
        {"parameters", "graph_painter", "-1"},
        {"parameters", "graph_painter", "0x1"},
        {"parameters", "autorange", "2"},
        {"parameters", "autoscale", "yes"},
        {"parameters", "zeroline", "12px"},
        {"parameters", "zeroline", ""},
        {"visuals", "mindeltax", "0"},
        {"visuals", "mindeltax", "501"},
        {"visuals", "mindeltay", "9"},
        {"visuals", "mindeltay", "101"},
        {"visuals", "background", "256 0 0 100"},
        {"visuals", "ruler", "-1 0 0 100"},
        {"visuals", "mag", "0 0 0 999"},
        {"visuals", "graph_alternate", "0 0 0 110"}, // a stipple: it needs a bitmap
        {"visuals", "graph", "0 0 0 105 1"},         // user dashes need a dash list
        {"visuals", "zeroline", "0 0 0 100"},        // short of the width
        {"visuals", "helplines", "0 0 0 100 -1"},
        {"visuals", "thinhelplines", "0 0 0 100 100000"},
        {"visuals", "text", "1 2"},
        {"visuals", "text", "1 2 x"},
        {"visuals", "background", ""},
        // What a pen without data writes: it is no pen to draw with.
        {"visuals", "graph", "0 0 0 0 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " " + c.attribute + "=\"" + c.value + "\"");
        // For the first case this gives <config><parameters yscale="0"/></config>.
        const wxPlotSettings s = Read(std::string("<config><") + c.element + " " + c.attribute +
                                      "=\"" + c.value + "\"/></config>");
        const std::string name = c.attribute;
        // A parameters element sets its missing flags to their defaults, so the result cannot be
        // compared with fresh settings as a whole. Only the field of the case is checked, and a
        // new attribute in the table needs a branch of its own here.
        if (std::string(c.element) == "parameters")
        {
            // The other flags of a present element take their defaults; this one nothing.
            if (name == "yscale")
                EXPECT_FALSE(s.m_yscale);
            else if (name == "xzoom")
                EXPECT_FALSE(s.m_xzoom);
            else if (name == "graph_painter")
                EXPECT_FALSE(s.m_painter);
            else if (name == "zeroline")
                EXPECT_FALSE(s.m_zeroline);
            else if (name == "autorange")
                EXPECT_FALSE(s.m_autorange);
            else if (name == "autoscale")
            {
                EXPECT_FALSE(s.m_autoscale);
            }
        }
        else
        {
            // Visuals have no defaults to fill in, so one refused attribute must leave the
            // settings as they were made.
            ExpectSame(s, wxPlotSettings());
        }
    }
}

// Both numbers have 23 digits, more than 64 bits hold. Unlike an xzoom that is too large, which is
// dropped, they are kept as the furthest position on their own side.
TEST(PlotSettings, AZeroLineFarOutsideIsClampedToWhatTheScaleReaches)
{
    const int64_t far = wxPlotterScale::FarPixels;
    EXPECT_EQ(
        Read("<config><parameters zeroline=\"99999999999999999999999\"/></config>").m_zeroline,
        far);
    EXPECT_EQ(
        Read("<config><parameters zeroline=\"-99999999999999999999999\"/></config>").m_zeroline,
        -far);
    // Blanks around the number are accepted, while other text after it, as in "12px", is not.
    EXPECT_EQ(Read("<config><parameters zeroline=\" 240 \"/></config>").m_zeroline, 240);
}

TEST(PlotSettings, StyleCodesOfTheToolkit)
{
    // The two sets overlap but differ: 101 is a style for pens and not for brushes, while 100,
    // 106, 111 and 116 serve both.
    for (int style : {100, 106, 111, 112, 116})
        EXPECT_TRUE(wxPlotIsBrushStyle(style)) << style;
    for (int style : {0, 101, 107, 108, 110, 117})
        EXPECT_FALSE(wxPlotIsBrushStyle(style)) << style;
    for (int style : {100, 101, 102, 103, 104, 106, 111, 116})
        EXPECT_TRUE(wxPlotIsPenStyle(style)) << style;
    // 99 and 117 lie just outside the codes in use; 105, 107 and 110 lie between them and are
    // refused all the same.
    for (int style : {0, 99, 105, 107, 110, 117})
        EXPECT_FALSE(wxPlotIsPenStyle(style)) << style;
}
