// The time plot's settings through the controller's packets: a plot holds painter, flags,
// rulers, colours and a scale; the controller collects its configuration (code 14, code 1
// back), a fresh addon_chart started with "-c N" gets it back (code 14 with N, code 1), and
// both "config" elements are equal attribute by attribute as python's XML reader sees them,
// in English and under the German locale and catalogue. A configuration with every hostile
// value, handed to the controller by a plug-in of the test's own, loads at once in a fresh plot
// and changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/controller/app/fakeplugin.h"
#include "tests/plugins/addon_chart/livesupport.h"

using namespace charttest;

namespace
{

const char* const Settings =
    "<config><visuals background=\"250 251 252 100\" ruler=\"200 210 220 100\" "
    "mag=\"0 0 255 112\" graph_alternate=\"10 120 30 111\" graph=\"200 0 0 100 2\" "
    "zeroline=\"0 90 0 101 1\" helplines=\"128 128 0 103 1\" thinhelplines=\"90 90 90 102 1\" "
    "text=\"20 30 40\" mindeltax=\"90\" mindeltay=\"30\"/><parameters autorange=\"0\" "
    "autoscale=\"0\" follow=\"0\" xruler=\"0\" yruler=\"1\" yscale=\"%s\" xzoom=\"-3\" "
    "zeroline=\"60\" graph_painter=\"1\"/></config>";

const char* const Hostile =
    "<config><geometry x=\"10\" y=\"10\" w=\"600\" h=\"400\"/><visuals "
    "background=\"300 2 3 100\" ruler=\"4 5 6 999\" mag=\"7 8\" graph_alternate=\"-1 0 0 100\" "
    "graph=\"1 1 1 105 1\" zeroline=\"1 1 1 100 -5\" helplines=\"a b c d e\" "
    "thinhelplines=\"0 0 0 0 0\" text=\"1 2 256\" mindeltax=\"0\" mindeltay=\"101\"/>"
    "<parameters autorange=\"7\" autoscale=\"x\" follow=\"-1\" xruler=\"2\" yruler=\"\" "
    "yscale=\"0\" xzoom=\"0\" zeroline=\"12.5\" graph_painter=\"3\"/></config>";

// python3's verdict on two configuration files: "same", or what differs.
std::string Compare(const std::string& home, const std::string& a, const std::string& b)
{
    const std::string script = home + "/compare.py";
    std::ofstream(script) << "import sys, re, xml.etree.ElementTree as ET\n"
                             "def load(path):\n"
                             "    text = open(path, 'rb').read()\n"
                             "    # the declaration names iso8859-1; the elements are what counts\n"
                             "    text = re.sub(rb'^<\\?xml[^>]*\\?>', b'', text.strip())\n"
                             "    root = ET.fromstring(text)\n"
                             "    return root.tag, [(e.tag, dict(e.attrib)) for e in root]\n"
                             "a, b = load(sys.argv[1]), load(sys.argv[2])\n"
                             "if a == b and a[1]:\n"
                             "    print('same')\n"
                             "else:\n"
                             "    print('differ', a, b)\n";
    std::string out;
    if (FILE* p = popen(("python3 '" + script + "' '" + a + "' '" + b + "'").c_str(), "r"))
    {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

void RoundTrip(const std::string& scale, long language, const std::vector<std::string>& env)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("chartcfg");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    PlotPluginProcess& first = road.Start("addon_chart", "", language, env);
    ASSERT_FALSE(road.Registered(first).empty());
    const std::string settings = road.R().Home() + "/settings.xml";
    char text[2048];
    std::snprintf(text, sizeof text, Settings, scale.c_str());
    std::ofstream(settings) << text;
    ASSERT_EQ(first.Command("config " + settings), "done config " + settings);
    std::string state = first.State();
    ASSERT_EQ(PlotPluginProcess::Field(state, "painter"), "1") << state;

    // The controller collects it, and a fresh plot started with its number gets it.
    ASSERT_TRUE(road.R().Command("configs"));
    ASSERT_TRUE(road.R().App().WaitForMessage("plugin configurations 1")) << road.R().Report();
    PlotPluginProcess& fresh = road.Start("addon_chart", "0", language, env);
    ASSERT_FALSE(road.Registered(fresh).empty());
    ASSERT_TRUE(apptest::WaitUntil(
        [&] { return PlotPluginProcess::Field(fresh.State(), "painter") == "1"; }, 60))
        << fresh.State();
    state = fresh.State();
    EXPECT_EQ(IntField(state, "xzoom"), -3) << state;
    EXPECT_EQ(PlotPluginProcess::Field(state, "xruler"), "0") << state;
    // The German catalogue is in use where the language says so.
    EXPECT_EQ(Quoted(state, "strip1"),
              language == 87 ? "Kein Messwert gew\xC3\xA4hlt" : "No value selected")
        << state;

    ASSERT_TRUE(road.R().Command("configs"));
    ASSERT_TRUE(road.R().App().WaitForMessage("plugin configurations 2")) << road.R().Report();
    ASSERT_TRUE(road.R().Command("writeconfigs " + road.R().Home()));
    ASSERT_TRUE(road.R().App().WaitForMessage("configurations written 2")) << road.R().Report();
    const std::string a = road.R().Home() + "/config_0.xml", b = road.R().Home() + "/config_1.xml";
    EXPECT_EQ(Compare(road.R().Home(), a, b), "same\n");
    std::ifstream in(a);
    const std::string xml((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(xml.find("yscale=\"" + scale + "\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("graph_alternate=\"10 120 30 111\""), std::string::npos) << xml;
}

} // namespace

TEST(ChartConfig, ASmallScaleComesBackExactlyThroughTheController)
{
    RoundTrip("9.9999999999999995e-08", 56, {});
}

TEST(ChartConfig, UnderTheGermanLocaleAndCatalogueTheScaleKeepsItsPointAndDigits)
{
    // The build's own German locale when the system has none.
    const std::string locales = std::string(JUVANO_BINARY_DIR) + "/locale";
    RoundTrip("0.040000000000000001", 87,
              {"LOCPATH=" + locales, "LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
}

TEST(ChartConfig, AHostileConfigurationLoadsAtOnceAndChangesNothing)
{
    OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    LiveRoad road("charthostile");
    ASSERT_TRUE(road.Ok()) << road.R().Report();
    // A plug-in of the test's own answers the controller's collection with the hostile XML.
    apptest::FakePlugin peer(road.R().Port(), nullptr);
    apptest::RawPacket packet;
    ASSERT_TRUE(peer.ReceiveCode(13, packet, 60000));
    ASSERT_TRUE(peer.SendText(13, "Hostile"));
    ASSERT_TRUE(road.R().Command("configs"));
    ASSERT_TRUE(peer.ReceiveCode(14, packet, 60000));
    std::vector<uint8_t> answer;
    const std::string path = "/nowhere/addon_chart";
    answer.insert(answer.end(), path.begin(), path.end());
    answer.push_back(0);
    answer.insert(answer.end(), Hostile, Hostile + std::strlen(Hostile));
    answer.push_back(0);
    ASSERT_TRUE(peer.Send(1, answer));
    ASSERT_TRUE(road.R().App().WaitForMessage("plugin configurations 1")) << road.R().Report();

    PlotPluginProcess& plain = road.Start("addon_chart");
    PlotPluginProcess& loaded = road.Start("addon_chart", "0");
    ASSERT_FALSE(road.Registered(plain).empty());
    ASSERT_FALSE(road.Registered(loaded).empty());
    // The geometry of the configuration was taken: it has come.
    ASSERT_TRUE(apptest::WaitUntil(
        [&]
        {
            loaded.Command("saveconfig " + road.R().Home() + "/loaded.xml");
            std::ifstream in(road.R().Home() + "/loaded.xml");
            const std::string xml((std::istreambuf_iterator<char>(in)), {});
            return xml.find("x=\"10\" y=\"10\"") != std::string::npos;
        },
        60));
    plain.Command("saveconfig " + road.R().Home() + "/plain.xml");
    // Everything but the geometry as a plot without stored settings has it.
    for (const char* name : {"plain.xml", "loaded.xml"})
    {
        const std::string file = road.R().Home() + "/" + name;
        std::ifstream in(file);
        std::string xml((std::istreambuf_iterator<char>(in)), {});
        const size_t from = xml.find("<geometry"), to = xml.find("/>", from);
        ASSERT_NE(from, std::string::npos) << xml;
        xml.erase(from, to + 2 - from);
        std::ofstream(file + ".nogeometry") << xml;
    }
    EXPECT_EQ(Compare(road.R().Home(), road.R().Home() + "/plain.xml.nogeometry",
                      road.R().Home() + "/loaded.xml.nogeometry"),
              "same\n");
    const std::string state = loaded.State();
    EXPECT_EQ(PlotPluginProcess::Field(state, "painter"), "0") << state;
}
