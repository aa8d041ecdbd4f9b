// The interface lists of the device search on a machine of the test's own: a kernel terminal
// folder laid out in a temporary folder (JUVANO_SYSFS), configured ports that exist, are
// missing or name one port twice, and the probe parameters each name gets.
#include "controller/device/search/devicesearch.h"
#include "controller/device/search/interfacelists.h"
#include "platform/io/gpiblib.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace yrk;
namespace fs = std::filesystem;

namespace
{

class FakeSysfs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = test::MakeTempDir("sysfs");
        fs::create_directories(m_root + "/class/tty");
        fs::create_directories(m_root + "/devices/platform/serial8250");
        ::setenv("JUVANO_SYSFS", m_root.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("JUVANO_SYSFS");
        fs::remove_all(m_root);
    }
    // A terminal of the kernel's tty class; with a device behind it when `device`, and the
    // attribute files given (empty text: no such file).
    void Terminal(const std::string& name, bool device, const std::string& type = "",
                  const std::string& console = "")
    {
        const std::string dir = m_root + "/class/tty/" + name;
        fs::create_directories(dir);
        if (device)
            fs::create_directory_symlink(m_root + "/devices/platform/serial8250", dir + "/device");
        if (!type.empty())
            std::ofstream(dir + "/type") << type << "\n";
        if (!console.empty())
            std::ofstream(dir + "/console") << console << "\n";
    }
    std::string m_root;
};

std::string S(const wxString& text)
{
    return std::string(text.utf8_str());
}

TEST_F(FakeSysfs, SerialPortsAreTheKernelsTerminalsWithADeviceAndTheConfiguredOnes)
{
    Terminal("ttyS0", true, "4", "Y");  // the system console (as on CI)
    Terminal("ttyS1", true, "4", "N");  // a real UART
    Terminal("ttyS2", true, "0", "N");  // a slot without a chip
    Terminal("ttyS10", true, "4", "N"); // after ttyS2 in the list, not before it
    Terminal("ttyUSB0", true);          // USB adaptors have neither attribute
    Terminal("tty0", false);            // virtual terminals have no device
    Terminal("console", false);
    Terminal("ptmx", false);
    Terminal("tty", true); // what /dev/tty really is lets the configured links meet it

    EXPECT_EQ(S(ListSerialPorts("")), "/dev/tty,/dev/ttyS1,/dev/ttyS10,/dev/ttyUSB0");

    const std::string byId = m_root + "/by-id";
    fs::create_directories(byId);
    // A by-id link to a port that exists (a file stands in for the adaptor), a second link to
    // the same port, a link to a port the kernel already listed, and a port that is missing.
    std::ofstream(m_root + "/adaptor") << "";
    fs::create_symlink(m_root + "/adaptor", byId + "/usb-YRK_VXM240_424242-if00");
    fs::create_symlink(m_root + "/adaptor", byId + "/usb-same-adaptor");
    fs::create_symlink("/dev/tty", byId + "/link-to-the-terminal");
    const std::string configured = " " + byId + "/usb-YRK_VXM240_424242-if00 ,," + byId +
                                   "/usb-same-adaptor," + byId + "/link-to-the-terminal," + m_root +
                                   "/ttyMissing," + byId + "/usb-YRK_VXM240_424242-if00";
    const wxString list = ListSerialPorts(configured);
    EXPECT_EQ(S(list), "/dev/tty,/dev/ttyS1,/dev/ttyS10,/dev/ttyUSB0," + byId +
                           "/usb-YRK_VXM240_424242-if00")
        << "each port once, under the name it was first listed by; missing ports are not "
           "listed, and no name is guessed";

    // The by-id name has neither "tty" nor "com" in it, yet as a listed port it gets the baud
    // rates; a name that is no listed port and has neither word gets nothing.
    EXPECT_EQ(S(GetProbeParameters(byId + "/usb-YRK_VXM240_424242-if00", list)),
              "38400,115200,57600,230400");
    EXPECT_EQ(S(GetProbeParameters(byId + "/usb-same-adaptor", list)), "");
    EXPECT_EQ(S(GetProbeParameters("/dev/TTYS1", "")), "38400,115200,57600,230400");
    EXPECT_EQ(S(GetProbeParameters("COM3", "")), "38400,115200,57600,230400");
    EXPECT_EQ(S(GetProbeParameters("/dev/rfcomm0", "")), "38400,115200,57600,230400");
}

TEST_F(FakeSysfs, InterfacesListTheBoardsFirst)
{
    Terminal("ttyUSB3", true);
    GpibLibrary::SetPath("/nonexistent/libgpib-missing.so");
    EXPECT_EQ(S(ListGpibBoards()), "");
    EXPECT_EQ(S(ListInterfaces("")), "/dev/ttyUSB3");
    EXPECT_EQ(S(ListGpibAddresses("gpib0")), "") << "no library, no listeners";
    EXPECT_EQ(S(GetProbeParameters("gpib0", "")), "");

    test::SimOptions o;
    o.gpib = true;
    o.address = 17;
    test::SimProcess sim(o);
    test::UseGpibDouble({sim.GpibSocket()});
    GpibLibrary::SetPath("");
    EXPECT_EQ(S(ListGpibBoards()), "gpib0") << "the double has one board";
    EXPECT_EQ(S(ListInterfaces("")), "gpib0,/dev/ttyUSB3");
    EXPECT_EQ(S(ListGpibAddresses("gpib0")), "17");
    EXPECT_EQ(S(ListGpibAddresses("/dev/gpib0")), "17");
    EXPECT_EQ(S(GetProbeParameters("gpib0", "")), "17");
    EXPECT_EQ(S(ListGpibAddresses("gpib1")), "") << "a board that fails its interface clear";
}

TEST(SearchCriteria, EachCriterionIsAPartOfItsFieldWithoutRegardToCase)
{
    const DeviceData vxm("YRK,VXM240,424242,2.120", "/dev/ttyS1", 115200, INTERFACE_SERIAL);
    struct Row
    {
        const char *manufacturer, *model, *serial, *firmware;
        bool matches;
    };
    const Row rows[] = {
        {"", "", "", "", true},
        {"yrk", "", "", "", true},
        {"", "vxm", "", "", true},
        {"", "M24", "", "", true},
        {"", "", "2424", "", true},
        {"", "", "", "2.12", true},
        {"Yrk", "vxm240", "424242", "2.120", true},
        {"", "vxm12", "", "", false},
        {"yrk ", "", "", "", false},
        {"", "", "4243", "", false},
        {"", "", "", "2.121", false},
        {"x", "vxm240", "", "", false},
    };
    for (const Row& r : rows)
    {
        SearchParameters p;
        p.manufacturer = r.manufacturer;
        p.model = r.model;
        p.serialNumber = r.serial;
        p.firmware = r.firmware;
        EXPECT_EQ(MatchesCriteria(p, vxm), r.matches)
            << r.manufacturer << "|" << r.model << "|" << r.serial << "|" << r.firmware;
    }
}

} // namespace
