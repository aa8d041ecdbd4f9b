// The pages of the instrument list and of device information as text: which picture each
// identity gets, the rows each interface type shows, and that identity values and paths cannot
// add markup or break a picture's location.
#include "controller/devicegui/pages/devicepages.h"

#include "src/common/jvhtmltext.h"

#include <gtest/gtest.h>

#include <wx/uri.h>

using namespace yrk;

namespace
{

// Copies the UTF-8 bytes into a std::string, so gtest compares and prints plain text and non-ASCII
// paths match the literals byte for byte.
std::string S(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Goes through the constructor that takes an identity. The rows below rely on it to mark a
// well-formed identity as valid, which ParseIdn alone does not do.
DeviceData Serial(const char* idn, long baud = 115200)
{
    return DeviceData(idn, "/dev/ttyUSB0", baud, INTERFACE_SERIAL);
}

TEST(DevicePages, ListItemPictureByModelAndValidity)
{
    struct Row
    {
        DeviceData device;
        const char* picture;
    };
    DeviceData neverValidated(INTERFACE_SERIAL, "/dev/ttyS1", 38400);
    neverValidated.ParseIdn("YRK,VXM12,11,3.132"); // fields read, never validated
    // Two things decide the picture. The model is matched without regard to case, and validity
    // then chooses between "-4.png" and "-4off.png". A model outside the family gets the
    // scpidevice picture, even when its serial number is no number, as in "ACME,DMM7,x,y".
    const Row rows[] = {
        {Serial("YRK,VXM12,11,3.132"), "vxm12-4.png"},
        {Serial("YRK,VXM240,24,2.120"), "vxm240-4.png"},
        {Serial("YRK,VXM360,36,4.076"), "vxm360-4.png"},
        {Serial("yrk,vxm240,24,2.120"), "vxm240-4.png"},
        {neverValidated, "vxm12-4off.png"},
        {Serial("YRK,VXM240,abc,2.120"), "vxm240-4off.png"}, // a serial that is no number
        {Serial("ACME,DMM7,5,1.0"), "scpidevice-4.png"},
        {Serial("ACME,DMM7,x,y"), "scpidevice-4.png"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(S(ListItemPicture(r.device)), r.picture) << S(r.device.GetIdnString());
}

TEST(DevicePages, ListItemShowsHowTheInstrumentIsReached)
{
    const wxString archive = "/opt/juvano/dist/vxmlistbox.rsc";
    // The whole item is compared once, so any change to its markup shows up here. The later checks
    // look only at the part that differs by interface. The constructor's third argument is printed
    // as a baud rate for serial and as a primary address for both GPIB types, so 12 becomes
    // "primary address 12".
    EXPECT_EQ(S(ListItemHtml(archive, Serial("YRK,VXM240,424242,2.120", 57600))),
              "<table><tr><td><img src=\"file:///opt/juvano/dist/vxmlistbox.rsc#zip:vxm240-4.png\">"
              "</td><td><font size=+2 color=\"#000000\"><strong>VXM240, SN: 424242<br>Firmware: "
              "2.120, /dev/ttyUSB0, 57600 baud</strong></font></td></tr></table>");
    const DeviceData gpib("YRK,VXM360,36,4.076", "gpib0", 12, INTERFACE_GPIB_BUFFERED);
    EXPECT_NE(S(ListItemHtml(archive, gpib)).find("4.076, gpib0, primary address 12</strong>"),
              std::string::npos);
    const DeviceData plain("YRK,VXM360,36,4.076", "gpib1", 3, INTERFACE_GPIB);
    EXPECT_NE(S(ListItemHtml(archive, plain)).find("gpib1, primary address 3"), std::string::npos);
    // For a type that is neither serial nor GPIB the result must be an empty string, not an item
    // with a gap where the port would be. The type travels as an int, so a plain 7 can be passed
    // too.
    for (int type : {int(INTERFACE_NONE), int(INTERFACE_ATTACHED), 7})
        EXPECT_EQ(S(ListItemHtml(archive, DeviceData("YRK,VXM12,1,3.1", "", 0, type))), "")
            << type;
}

TEST(DevicePages, IdentityTextsAndPathsCannotAddMarkup)
{
    // The identity is split at its commas, so the model is VXM240" onload="x, the serial number
    // <i>1</i> and the firmware 2.1&amp;. Each field carries its own kind of markup, and so does
    // the port, so a failure points to the text that was not escaped.
    const DeviceData device("<b>&Co,VXM240\" onload=\"x,<i>1</i>,2.1&amp;", "/dev/tty<u>&1", 9600,
                            INTERFACE_SERIAL);
    const std::string item = S(ListItemHtml("/tmp/a b&'\"<x>%41#/vxmlistbox.rsc", device));
    EXPECT_EQ(item.find("<b>"), std::string::npos) << item;
    EXPECT_EQ(item.find("<i>"), std::string::npos);
    EXPECT_EQ(item.find("<u>"), std::string::npos);
    EXPECT_EQ(item.find("\" onload"), std::string::npos);
    EXPECT_NE(item.find("VXM240&quot; onload=&quot;x, SN: &lt;i&gt;1&lt;/i&gt;"), std::string::npos)
        << item;
    // The firmware already contains "&amp;". Its ampersand must be escaped again, giving
    // "&amp;amp;", or the reader would see "2.1&" instead of what the instrument sent.
    EXPECT_NE(item.find("Firmware: 2.1&amp;amp;, /dev/tty&lt;u&gt;&amp;1, 9600 baud"),
              std::string::npos)
        << item;
    // The archive's folder: every character a location or an attribute would misread is
    // encoded, and decoding gives the folder back.
    const std::string src = "<img src=\"";
    // Takes the text between the quote after src= and the next quote. A raw quote in the folder
    // name would cut the location short, and the comparison with the folder below would fail.
    const size_t at = item.find(src) + src.size();
    const std::string location = item.substr(at, item.find('"', at) - at);
    // "%" and "#" are not in this set because a correct location contains both, in its escapes and
    // in "#zip:".
    EXPECT_EQ(location.find_first_of(" &'\"<>"), std::string::npos) << location;
    const std::string prefix = "file://";
    ASSERT_EQ(location.rfind(prefix, 0), 0u);
    const std::string path = location.substr(prefix.size(), location.find("#zip:") - prefix.size());
    // The "%41" in the folder name tests the percent sign itself: left as it is, decoding would
    // turn it into "A" and the paths would differ.
    EXPECT_EQ(S(wxURI::Unescape(path)), "/tmp/a b&'\"<x>%41#/vxmlistbox.rsc");
    EXPECT_EQ(location.substr(location.find("#zip:")), "#zip:scpidevice-4.png");
}

TEST(DevicePages, InformationRowsByInterfaceType)
{
    const wxString archive = "/opt/juvano/dist/vxmlistbox.rsc";
    const std::string serial = S(DeviceInfoHtml(archive, Serial("YRK,VXM240,424242,2.120")));
    // rfind with position 0 matches only at the very start, so the heading must come first on the
    // page.
    EXPECT_EQ(serial.rfind("<h5>Device information</h5>", 0), 0u) << serial;
    EXPECT_NE(serial.find("src=\"file:///opt/juvano/dist/vxmlistbox.rsc#zip:vxm240.png\""),
              std::string::npos);
    EXPECT_NE(serial.find("<tr><font size=+1><td><strong>Device:</strong></td><td><strong>VXM240"
                          "</strong></td></font></tr>"),
              std::string::npos);
    EXPECT_NE(serial.find("<tr><td><strong>Baudrate:</strong></td><td><strong>115200</strong>"),
              std::string::npos);
    EXPECT_EQ(serial.find("Primary Address"), std::string::npos);

    const std::string gpib = S(DeviceInfoHtml(
        archive, DeviceData("YRK,VXM360,36,4.076", "gpib0", 12, INTERFACE_GPIB_BUFFERED)));
    EXPECT_NE(gpib.find("<strong>Primary Address:</strong></td><td><strong>12</strong>"),
              std::string::npos);
    EXPECT_EQ(gpib.find("Baudrate"), std::string::npos);

    for (int type : {int(INTERFACE_ATTACHED), int(INTERFACE_NONE)})
    {
        const std::string other =
            S(DeviceInfoHtml(archive, DeviceData("YRK,VXM12,1,3.132", "", -1, type)));
        size_t rows = 0;
        // Searching again from p + 1 moves past the match just counted. The device row counts as
        // well, since its font tag comes after "<tr>".
        for (size_t p = other.find("<tr>"); p != std::string::npos; p = other.find("<tr>", p + 1))
            ++rows;
        EXPECT_EQ(rows, 1u + 4u) << "the picture's row and four rows: device, serial number, "
                                    "firmware, interface";
        EXPECT_EQ(other.find("Baudrate"), std::string::npos);
        EXPECT_EQ(other.find("Primary Address"), std::string::npos);
    }
}

TEST(HtmlText, StartLinksAndLocationsComeBackWhole)
{
    // "%41" must survive as those three characters, which works only if its percent sign is
    // encoded as "%25". FromUTF8 reads the umlauts as UTF-8 whatever the locale is.
    for (const char* text : {"/opt/p q/addon_x", "/a&b'c\"d%41e#f?g+h;i", "/ä/ö ü/ß", ""})
    {
        const wxString path = wxString::FromUTF8(text);
        const wxString encoded = JVPercentEncode(path);
        EXPECT_EQ(encoded.find_first_of(" &'\"#?;+<>"), wxString::npos) << S(encoded);
        EXPECT_EQ(S(wxURI::Unescape(encoded)), text);
    }
    EXPECT_EQ(S(JVPercentEncode("/a b/%")), "/a%20b/%25");
    // A line break becomes <br>, so escaped text of several lines keeps its lines on the page.
    EXPECT_EQ(S(JVHtmlEscape("<b>&\"'\n")), "&lt;b&gt;&amp;&quot;&#39;<br>");
}

} // namespace
