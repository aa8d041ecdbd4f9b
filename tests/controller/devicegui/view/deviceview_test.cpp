// The device view's page as text: which page each state gives, the links each combination of
// flags offers, and that the instrument's identity, its port and the recording's path show as
// written instead of adding markup or links.
#include "controller/devicegui/view/deviceviewpage.h"

#include <gtest/gtest.h>

using namespace yrk;

namespace
{

// The unnamed namespace keeps this helper local to the file, so other test files can define their
// own S without a clash at link time.
std::string S(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Looks for a plain substring, so a piece has to match the page's markup exactly, including
// attributes written without quotes.
bool Has(const wxString& page, const std::string& piece)
{
    return S(page).find(piece) != std::string::npos;
}

// Sets only the archive and the device; every flag and the recording keep the defaults of
// VXMDeviceView. The tests count on these defaults: "serial, not connected" never sets connected
// and still expects the grey background.
VXMDeviceView View(const DeviceData& device)
{
    VXMDeviceView view;
    view.archive = "/opt/juvano/dist/vxmlistbox.rsc";
    view.device = device;
    return view;
}

const DeviceData kSerial("YRK,VXM240,4711,2.120", "/dev/ttyUSB0", 115200, INTERFACE_SERIAL);

TEST(DeviceView, EachStateGivesItsPage)
{
    // All pieces of a row must be on the page. Their order is not checked, and the name only
    // labels a failure.
    struct Row
    {
        const char* name;
        VXMDeviceView view;
        std::vector<std::string> pieces;
    };
    // This view has a valid device, a recording path and the restricted flag all at once, so its
    // row also proves which page takes precedence.
    VXMDeviceView recording = View(kSerial);
    recording.recordingPath = "/data/run.jvr";
    recording.recordingState = VXM_RECORDING_STEP;
    recording.restricted = true; // the recording wins
    VXMDeviceView restricted = View(DeviceData());
    restricted.restricted = true;
    VXMDeviceView gpib = View(DeviceData("YRK,VXM360,36,4.076", "gpib0", 7, INTERFACE_GPIB));
    gpib.connected = true;
    // The background follows the state: orange while recording, green when connected, grey
    // otherwise. On this page the "off" picture also follows the connection: the valid VXM240
    // shows vxm240-4off.png because it is not connected, while the other model keeps
    // scpidevice-4.png in the same state.
    const Row rows[] = {
        {"recording",
         recording,
         {"background_yrk_orange.png", "binaryfile.png",
          "step recording to file:", "<strong>/data/run.jvr</strong>"}},
        {"restricted",
         restricted,
         {"Restricted mode", "You can only have one Juvano accessing devices"}},
        {"no instrument",
         View(DeviceData()),
         {"background_yrk_grey.png", "<a href=vxm://search>search for VXM devices</a>"}},
        {"serial, not connected",
         View(kSerial),
         {"background_yrk_grey.png", "vxm240-4off.png",
          "VXM240, SN: 4711<br>Firmware: 2.120<br>/dev/ttyUSB0, 115200 baud"}},
        {"gpib, connected",
         gpib,
         {"background_yrk_green.png", "vxm360-4.png",
          "VXM360, SN: 36<br>Firmware: 4.076<br>gpib0, primary address 7</strong>"}},
        {"other model",
         View(DeviceData("ACME,DMM7,5,1.0", "/dev/ttyS0", 9600, INTERFACE_SERIAL)),
         {"scpidevice-4.png"}},
    };
    for (const Row& r : rows)
    {
        const wxString page = VXMDeviceViewPage(r.view);
        for (const std::string& piece : r.pieces)
            EXPECT_TRUE(Has(page, piece)) << r.name << ": " << piece << "\n" << S(page);
    }
    EXPECT_FALSE(Has(VXMDeviceViewPage(restricted), "vxm://")) << "no link while restricted";
}

TEST(DeviceView, LinksFollowTheFlags)
{
    // The flags stand in the order in which the tag below prints them, so "1110" in a failure
    // means connected, links and search on, results not shown.
    struct Row
    {
        bool connected, links, search, shown;
        std::vector<std::string> present, absent;
    };
    // Neighbouring rows differ in few flags, so each shows what a flag controls. The second only
    // turns shown on, which swaps the show link for the hide link. The third drops the connection,
    // and reconnect replaces info and setup. The last turns search off, which removes the search
    // link but leaves reconnect. Of the two runs of blanks, 19 is the length of "show search
    // results".
    const Row rows[] = {
        {true,
         true,
         true,
         false,
         {"<a href=vxm://info>", "<a href=vxm://setup>setup</a>", "<a href=vxm://search>",
          "<a href=vxm://showsearch>show search results</a>"},
         {"vxm://reconnect", "vxm://hidesearch"}},
        {true,
         true,
         true,
         true,
         {"<a href=vxm://hidesearch>hide search results</a>"},
         {"vxm://showsearch"}},
        {false,
         true,
         true,
         false,
         {"<a href=vxm://reconnect>connect</a>"},
         {"vxm://info", "vxm://setup"}},
        // Outside the configuration mode nothing is a link; the search's place stays as blanks
        // as wide as its texts.
        {true,
         false,
         false,
         false,
         {"<strong>" + std::string(18, ' ') + "</strong>",
          "<strong>" + std::string(19, ' ') + "</strong>"},
         {"vxm://"}},
        {false, true, false, false, {"vxm://reconnect"}, {"vxm://search"}},
    };
    for (const Row& r : rows)
    {
        // A new view for each row keeps flags from carrying over from the row before.
        VXMDeviceView view = View(kSerial);
        view.connected = r.connected;
        view.linksEnabled = r.links;
        view.searchEnabled = r.search;
        view.searchShown = r.shown;
        const wxString page = VXMDeviceViewPage(view);
        const std::string tag = std::to_string(r.connected) + std::to_string(r.links) +
                                std::to_string(r.search) + std::to_string(r.shown);
        for (const std::string& p : r.present)
            EXPECT_TRUE(Has(page, p)) << tag << " lacks " << p << "\n" << S(page);
        for (const std::string& p : r.absent)
            EXPECT_FALSE(Has(page, p)) << tag << " has " << p << "\n" << S(page);
    }
}

TEST(DeviceView, IdentityPortAndRecordingPathCannotAddMarkup)
{
    // An instrument that answers its identity with markup, on a port whose name holds some.
    const DeviceData hostile("YRK,VXM240<a href=vxm://setup>x</a>&<i>,1,2.1", "/dev/tty<img src=x>",
                             115200, INTERFACE_SERIAL);
    // The checks below need a page that really shows this identity. On a page that left it out,
    // the searches for raw markup would find nothing and prove nothing, so the test stops here if
    // the device is not valid.
    ASSERT_TRUE(hostile.IsValid());
    VXMDeviceView view = View(hostile);
    const std::string page = S(VXMDeviceViewPage(view));
    for (const char* raw : {"<a href=vxm://setup>x", "<i>", "<img src=x>"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw << "\n" << page;
    // The model runs up to the next comma, so it includes the whole link and the "&<i>" after it.
    // This check and the next cover its two halves.
    EXPECT_NE(page.find("VXM240&lt;a href=vxm://setup&gt;x&lt;/a&gt;"), std::string::npos) << page;
    EXPECT_NE(page.find("&amp;&lt;i&gt;, SN: 1<br>Firmware: 2.1<br>"), std::string::npos) << page;
    EXPECT_NE(page.find("/dev/tty&lt;img src=x&gt;"), std::string::npos);

    // The path takes a different way onto the page than the identity does, so it is tested
    // separately. The viewing state also changes the heading from "step recording to file:" to
    // "viewing recorded file:".
    VXMDeviceView recording = View(kSerial);
    recording.recordingPath = "/tmp/a&b/<script>x\".jvr";
    recording.recordingState = VXM_RECORDING_VIEWING;
    const std::string shown = S(VXMDeviceViewPage(recording));
    EXPECT_EQ(shown.find("<script>"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/tmp/a&amp;b/&lt;script&gt;x&quot;.jvr"), std::string::npos) << shown;
    EXPECT_NE(shown.find("viewing recorded file:"), std::string::npos);

    // A picture archive in a folder with a quote and a space still names its pictures.
    VXMDeviceView odd = View(kSerial);
    odd.archive = "/opt/a \"b\"/vxmlistbox.rsc";
    const std::string pictures = S(VXMDeviceViewPage(odd));
    EXPECT_EQ(pictures.find("a \"b\""), std::string::npos) << pictures;
    // The closing quote is part of the text searched for, so the picture's name must reach the end
    // of the attribute whole. A raw quote from the folder would have ended the attribute before
    // it.
    EXPECT_NE(pictures.find("vxmlistbox.rsc#zip:vxm240-4off.png\""), std::string::npos) << pictures;
}

} // namespace
