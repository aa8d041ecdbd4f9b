// The numeric display's configuration elements and the font codes of configuration files: the
// order of the attributes, the codes both ways, the default face, and bad or missing attributes
// keeping what the list has.
#include <gtest/gtest.h>

#include <tinyxml2.h>
#include <wx/settings.h>

#include "plugins/addon_readout/values/jvdisplayentry.h"
#include "plugins/addon_readout/values/jvdisplaysettings.h"
#include "plugins/shared/frame/jvfontcodes.h"
#include "tests/plugins/plotter/plotgui_support.h"
#include "tests/src/recfile/rec_test_support.h"

using namespace yrk;

namespace
{

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new plotgui::GuiEnvironment);

// The returned element belongs to doc: it is valid only while doc lives and until doc is parsed
// again, because tinyxml2 clears the document first. Text that does not parse is reported together
// with the XML, but the test goes on.
tinyxml2::XMLElement* Parse(tinyxml2::XMLDocument& doc, const char* xml)
{
    EXPECT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS) << xml;
    return doc.FirstChildElement();
}

// A plain 11 point font, so that the cases below which set 20 points, italic, bold or underlining
// each give a value that differs from it.
wxFont Base()
{
    return wxFont(wxFontInfo(11).Family(wxFONTFAMILY_TELETYPE));
}

} // namespace

// Numeric weights fall into three ranges: below 350 gives 91, 350 to 549 gives 90, 550 and up
// gives 92. The way back yields one weight per code, so the exact number is lost: 200 is stored as
// 91 and returns as the light weight.
TEST(FontCodes, WeightsFamiliesAndStylesMapBothWays)
{
    const struct
    {
        int weight, code;
    } weights[] = {{100, 91}, {200, 91}, {300, 91}, {349, 91}, {350, 90}, {400, 90}, {500, 90},
                   {549, 90}, {550, 92}, {600, 92}, {700, 92}, {800, 92}, {900, 92}};
    for (const auto& w : weights)
        EXPECT_EQ(JVFontWeightToCode(w.weight), w.code) << w.weight;
    // Starts as an invalid weight, so a conversion that reports success without writing its result
    // is caught.
    wxFontWeight weight = wxFONTWEIGHT_INVALID;
    ASSERT_TRUE(JVFontWeightFromCode(90, &weight));
    EXPECT_EQ(weight, wxFONTWEIGHT_NORMAL);
    ASSERT_TRUE(JVFontWeightFromCode(91, &weight));
    EXPECT_EQ(weight, wxFONTWEIGHT_LIGHT);
    ASSERT_TRUE(JVFontWeightFromCode(92, &weight));
    EXPECT_EQ(weight, wxFONTWEIGHT_BOLD);
    // 700 is a numeric weight, not a code, and must not be taken for bold.
    EXPECT_FALSE(JVFontWeightFromCode(700, &weight));
    EXPECT_FALSE(JVFontWeightFromCode(93, &weight));

    for (int code = 70; code <= 76; ++code)
    {
        wxFontFamily family = wxFONTFAMILY_UNKNOWN;
        ASSERT_TRUE(JVFontFamilyFromCode(code, &family)) << code;
        EXPECT_EQ(JVFontFamilyToCode(family), code);
    }
    wxFontFamily family = wxFONTFAMILY_DEFAULT;
    EXPECT_FALSE(JVFontFamilyFromCode(69, &family));
    EXPECT_FALSE(JVFontFamilyFromCode(77, &family));
    // The unknown family shares code 70 with the first family of the loop, so a font without a
    // known family can still be stored.
    EXPECT_EQ(JVFontFamilyToCode(wxFONTFAMILY_UNKNOWN), 70);
    const struct
    {
        int code;
        wxFontStyle style;
    } styles[] = {{90, wxFONTSTYLE_NORMAL}, {93, wxFONTSTYLE_ITALIC}, {94, wxFONTSTYLE_SLANT}};
    for (const auto& s : styles)
    {
        wxFontStyle style = wxFONTSTYLE_MAX;
        ASSERT_TRUE(JVFontStyleFromCode(s.code, &style));
        EXPECT_EQ(style, s.style);
        EXPECT_EQ(JVFontStyleToCode(s.style), s.code);
    }
    wxFontStyle style = wxFONTSTYLE_NORMAL;
    // 91 lies between the style codes but is the light weight; only 90 is valid in both tables.
    EXPECT_FALSE(JVFontStyleFromCode(91, &style));
}

TEST(FontCodes, TheDefaultFaceIsStoredEmptyAndComesBackAsTheDefaultFace)
{
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // Two names are stored as the empty face: the fixed one used in the files and whatever this
    // system's GUI font is called. Other names are kept as they are.
    EXPECT_EQ(JVFontStoredFace("MS Shell Dlg 2"), "");
    EXPECT_EQ(JVFontStoredFace(gui.GetFaceName()), "");
    EXPECT_EQ(JVFontStoredFace("DejaVu Serif"), "DejaVu Serif");

    // The files' default face with bold: bold in this system's default face.
    tinyxml2::XMLDocument doc;
    const JVStoredDisplay stored = JVReadRequestDisplay(
        Parse(doc, "<request_display red=\"1\" green=\"2\" blue=\"3\" pt=\"12\" family=\"70\" "
                   "style=\"90\" weight=\"92\" underlined=\"0\" face=\"MS Shell Dlg 2\"/>"));
    DisplayEntry entry;
    JVApplyStoredDisplay(stored, Base(), *wxBLACK, entry);
    EXPECT_EQ(entry.m_font.GetNumericWeight(), 700);
    EXPECT_EQ(entry.m_font.GetPointSize(), 12);
    EXPECT_EQ(entry.m_font.GetFaceName(), gui.GetFaceName());
    EXPECT_EQ(entry.m_colour, wxColour(1, 2, 3));
    // Storing the font again gives the empty face, not the name found on this system, so the file
    // does not become tied to it.
    EXPECT_EQ(JVFontCodes::FromFont(entry.m_font).m_face, "");
}

TEST(DisplaySettings, ARequestDisplayRoundTripsInTheFilesOrder)
{
    const wxFont fonts[] = {
        wxFont(wxFontInfo(14).Family(wxFONTFAMILY_ROMAN).Style(wxFONTSTYLE_ITALIC).Bold()),
        wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).Light().Underlined()),
        wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)};
    for (const wxFont& font : fonts)
    {
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* e = doc.NewElement("request_display");
        doc.InsertEndChild(e);
        JVWriteRequestDisplay(e, wxColour(10, 20, 30), font);
        EXPECT_EQ(yrk::test::AttributeNames(e),
                  (std::vector<std::string>{"red", "green", "blue", "pt", "family", "style",
                                            "weight", "underlined", "face"}));
        const JVFontCodes codes = JVFontCodes::FromFont(font);
        EXPECT_EQ(e->IntAttribute("weight"), codes.m_weight);
        DisplayEntry entry;
        // The fallback black differs from the written 10, 20, 30, so a colour lost on the way
        // would show.
        JVApplyStoredDisplay(JVReadRequestDisplay(e), *wxNORMAL_FONT, *wxBLACK, entry);
        // Codes are compared, not the fonts themselves, since storing reduces the weight to a
        // range and the default face to an empty name.
        EXPECT_EQ(JVFontCodes::FromFont(entry.m_font).Describe(), codes.Describe());
        EXPECT_EQ(entry.m_colour, wxColour(10, 20, 30));
    }
    tinyxml2::XMLDocument doc;
    // The document owns this element although it is never inserted into the tree.
    tinyxml2::XMLElement* e = doc.NewElement("request_display");
    JVWriteRequestDisplay(e, *wxBLACK, fonts[0]);
    EXPECT_EQ(e->IntAttribute("pt"), 14);
    EXPECT_EQ(e->IntAttribute("style"), 93);
    EXPECT_EQ(e->IntAttribute("weight"), 92);
    // Writing to the same element again must replace the earlier values: the weight goes from 92
    // to 91.
    JVWriteRequestDisplay(e, *wxBLACK, fonts[1]);
    EXPECT_EQ(e->IntAttribute("weight"), 91);
    EXPECT_EQ(e->IntAttribute("underlined"), 1);
    JVWriteRequestDisplay(e, *wxBLACK, fonts[2]);
    EXPECT_STREQ(e->Attribute("face"), "");
}

// The colour is taken whole or not at all: red 256, or a missing green, keeps all three
// components. Font fields stand alone, so one bad field does not block another. Weight 700 is
// refused as it is not a code, while " 20" with its leading blank is read as 20.
TEST(DisplaySettings, MissingOrBadAttributesKeepTheCurrentFontAndColour)
{
    const wxFont base = Base();
    const JVFontCodes before = JVFontCodes::FromFont(base);
    const struct
    {
        const char* xml;
        bool colourKept;
        const char* changed; // the font field that changes, or none
    } cases[] = {
        {"<request_display/>", true, ""},
        {"<request_display red=\"x\" green=\"2\" blue=\"3\" pt=\"abc\"/>", true, ""},
        {"<request_display red=\"256\" green=\"2\" blue=\"3\"/>", true, ""},
        {"<request_display red=\"1\" blue=\"3\" weight=\"700\"/>", true, ""},
        {"<request_display family=\"12\" style=\"91\" pt=\"-4\"/>", true, ""},
        {"<request_display red=\"1\" green=\"2\" blue=\"3\" weight=\"92\"/>", false, "weight"},
        {"<request_display pt=\" 20\"/>", true, "pt"},
        {"<request_display style=\"93\"/>", true, "style"},
        {"<request_display underlined=\"1\"/>", true, "underlined"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument doc;
        DisplayEntry entry;
        JVApplyStoredDisplay(JVReadRequestDisplay(Parse(doc, c.xml)), base, *wxBLUE, entry);
        EXPECT_EQ(entry.m_colour == *wxBLUE, c.colourKept);
        const JVFontCodes after = JVFontCodes::FromFont(entry.m_font);
        // Made a string so that the comparisons below look at the text and not at pointers.
        const std::string changed = c.changed;
        // Each check works both ways: the field named by the case must change, and the others must
        // not.
        EXPECT_EQ(after.m_pointSize == before.m_pointSize, changed != "pt");
        EXPECT_EQ(after.m_weight == before.m_weight, changed != "weight");
        EXPECT_EQ(after.m_style == before.m_style, changed != "style");
        EXPECT_EQ(after.m_underlined == before.m_underlined, changed != "underlined");
        // No case holds a valid family or any face, so these two must stay equal throughout.
        EXPECT_EQ(after.m_family, before.m_family);
        EXPECT_EQ(after.m_face, before.m_face);
    }

    tinyxml2::XMLDocument doc;
    wxColour colour = *wxGREEN;
    bool paused = true;
    EXPECT_FALSE(JVReadColour(Parse(doc, "<background red=\"1\" green=\"2\"/>"), &colour));
    EXPECT_FALSE(JVReadColour(nullptr, &colour));
    // Still green after both failures: a refused read leaves the caller's colour untouched, and a
    // null element counts as a refusal.
    EXPECT_EQ(colour, *wxGREEN);
    EXPECT_TRUE(
        JVReadColour(Parse(doc, "<background red=\"1\" green=\"2\" blue=\"3\"/>"), &colour));
    EXPECT_EQ(colour, wxColour(1, 2, 3));
    // "yes" is not a number, so the read fails and paused keeps its starting value of true.
    EXPECT_FALSE(JVReadPaused(Parse(doc, "<state paused=\"yes\"/>"), &paused));
    EXPECT_TRUE(paused);
    EXPECT_TRUE(JVReadPaused(Parse(doc, "<state paused=\"0\"/>"), &paused));
    EXPECT_FALSE(paused);
    // Any number other than 0 is expected to pause, here 2; paused was false just before, so the
    // change proves that it was written.
    EXPECT_TRUE(JVReadPaused(Parse(doc, "<state paused=\"2\"/>"), &paused));
    EXPECT_TRUE(paused);
}
