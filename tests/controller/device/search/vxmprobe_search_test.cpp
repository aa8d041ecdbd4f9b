// `vxmprobe --search [LIST]`: one line per instrument found (DeviceData::ToString), then the
// count; without a list, the machine's interfaces and the ports the store names.
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace yrk;

namespace
{

// JUVANO_APP_DIR has to expand to a string literal, since it is joined to the name by literal
// concatenation.
const std::string kProbe = JUVANO_APP_DIR "/vxmprobe";

// Splits at each newline and keeps empty lines in between, but a final newline adds no empty
// entry: "a\nb\n" gives "a" and "b", and empty text gives nothing. The line counts checked below
// rely on this.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        // Without a further newline, end is npos and the length stays huge, so substr takes the
        // rest of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

TEST(VxmProbeSearch, PrintsEveryInstrumentFoundAndTheCount)
{
    test::SimOptions serial;
    serial.model = "VXM12";
    serial.args = {"--serial", "1212", "--firmware", "3.132"};
    test::SimProcess vxm12(serial);
    test::SimOptions bus;
    bus.model = "VXM360";
    bus.args = {"--serial", "3636", "--firmware", "4.076"};
    bus.gpib = true;
    bus.address = 9;
    test::SimProcess vxm360(bus);
    const std::string home = test::MakeTempDir("probe_search");
    // env sets the variables for the child only, leaving the test's own environment as it was.
    const auto run =
        test::RunProgram({"/usr/bin/env", "HOME=" + home,
                          "JUVANO_GPIB_LIBRARY=" JUVANO_APP_DIR "/../lib/libgpibdouble.so",
                          "JUVANO_GPIB_SOCKETS=" + vxm360.GpibSocket(), kProbe, "--search",
                          "gpib0," + vxm12.Link()});
    EXPECT_EQ(run.exitCode, 0) << run.All();
    auto lines = Lines(run.out);
    // Has to stop the test here, because the sort and the indexing below need these lines to
    // exist.
    ASSERT_EQ(lines.size(), 3u) << run.All();
    // The probes run at once: either may report first.
    std::sort(lines.begin(), lines.begin() + 2);
    // VXM12 sorts before VXM360 because '1' is less than '3'. The last number is the baud rate on
    // a serial port and the primary address on the bus.
    EXPECT_EQ(lines[0], "YRK, VXM12, 1212, 3.132 0 " + vxm12.Link() + " 115200") << run.All();
    EXPECT_EQ(lines[1], "YRK, VXM360, 3636, 4.076 2 gpib0 9");
    EXPECT_EQ(lines[2], "2 devices found");
    std::filesystem::remove_all(home);
}

TEST(VxmProbeSearch, WithoutAListTheStoresPortsAreSearched)
{
    test::SimOptions o;
    o.model = "VXM240";
    test::SimProcess sim(o);
    const std::string home = test::MakeTempDir("probe_store");
    const std::string sysfs = home + "/sys";
    // An empty terminal folder, together with the missing GPIB library, leaves the store's port as
    // the only interface.
    std::filesystem::create_directories(sysfs + "/class/tty");
    // A by-id name: neither "tty" nor "com" in it.
    const std::string byId = home + "/usb-YRK_VXM240-if00";
    std::filesystem::create_symlink(sim.Link(), byId);
    // The temporary stream closes at the end of the statement, so the store is complete before the
    // program reads it.
    std::ofstream(home + "/.Juvano") << "[device]\nports=" << byId << "\n";
    const std::vector<std::string> env = {"/usr/bin/env", "HOME=" + home, "JUVANO_SYSFS=" + sysfs,
                                          "JUVANO_GPIB_LIBRARY=/nonexistent/libgpib.so"};
    auto args = env;
    args.insert(args.end(), {kProbe, "--search"});
    const auto run = test::RunProgram(args);
    EXPECT_EQ(run.exitCode, 0) << run.All();
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.All();
    // Serial number and firmware are left to the simulator, so only the tail is compared; it names
    // the link, not its target.
    EXPECT_NE(lines[0].find(" 0 " + byId + " 115200"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "1 devices found");

    // Opening truncates the file, so the earlier port is gone and the same arguments now find no
    // interface.
    std::ofstream(home + "/.Juvano") << "[device]\nports=\n";
    const auto none = test::RunProgram(args);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("No interfaces to search"), std::string::npos) << none.All();
    std::filesystem::remove_all(home);
}

} // namespace
