// The real program's device search on a machine with nothing to search (no serial port of the
// machine's, none named in "[device] ports", no GPIB library): the search's end text reaches the
// user in the log and a bubble as a search's count does, and the search links come back; a
// search that had a port still ends with its count alone.
#include "tests/controller/app/controlledapp.h"
#include "tests/support/vxmsimprocess.h"

#include <filesystem>

using namespace apptest;

namespace
{

// How often the text occurs in the notes.
size_t Count(const std::string& all, const std::string& text)
{
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(NoInterface, TheSearchSaysThatItHadNothingToSearchAndItsLinksComeBack)
{
    yrk::test::SimOptions options;
    options.model = "VXM240";
    yrk::test::SimProcess sim(options);
    const struct
    {
        const char* name;
        std::string settings;
        std::string line; // the door line that searches; empty: the start-up's own search
        std::string end;  // the log line of its end
        std::string view; // what the device view then offers
    } cases[] = {
        {"Search for devices with no port at all", "", "menu 1021",
         "log 2 No interfaces to search\n", "search for VXM devices"},
        // The instrument of the last session whose port the store lost: it is looked for on
        // every interface, of which there is none; its search links were left out for good.
        {"the start-up search of a saved instrument without port",
         "[device]\n[device/params]\nidn=YRK,VXM240,123456,2.120\ntype=0\nport=\nbaud=115200\n", "",
         "log 2 No interfaces to search\n", "search for devices"},
        // A search with a port ends with its count, not with its thread's last words as well.
        {"Search for devices with the simulator's port named",
         "[device]\nports=" + sim.Link() + "\n", "menu 1021",
         "log 2 Search complete.\\nOne device found\n", "search for devices"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No serial port of the machine's (this one has /dev/ttyS0) and no GPIB board.
        const std::string sysfs = MakeTempDir();
        ControlledApp run("nointerface",
                          {"JUVANO_SYSFS=" + sysfs, "JUVANO_GPIB_LIBRARY=/nonexistent/libgpib.so"},
                          c.settings, {"-l", "en"});
        ASSERT_TRUE(run.app->WaitForMessage("started")) << run.app->Messages();
        if (!c.line.empty())
            run.Command(c.line);
        // Its end comes at once (a probe of the simulator's port takes a few seconds).
        EXPECT_TRUE(run.app->WaitForMessage(c.end, 30)) << run.app->Messages();
        run.Command("deviceview");
        ASSERT_TRUE(run.app->WaitForMessage("deviceview ")) << run.app->Messages();
        const std::string all = run.app->Messages();
        const std::string view = all.substr(all.find("deviceview "));
        EXPECT_NE(view.substr(0, view.find('\n')).find(c.view), std::string::npos) << view;
        // Told once, and nothing else of the search's own end.
        EXPECT_EQ(Count(all, c.end), 1u) << all;
        EXPECT_EQ(Count(all, "log 2 search completed"), 0u) << all;
        EXPECT_EQ(Count(all, "Thread aborted"), 0u) << all;
    }
}
