// Version texts of files against the program, instrument comparison, and the saved instrument.
#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdlib>

#include "controller/app/core/commands/jvdevicehelpers.h"
#include "controller/app/core/startup/jvsettings.h"
#include "controller/app/core/startup/jvversion.h"
#include "controller/device/link/devicedata.h"
#include "tests/controller/app/appprocess.h"

using namespace yrk;

// The minor part needs two digits: 1.6 and 0.9 give -1 for both parts and count as not newer,
// while letters after the digits, as in 2.05a, are ignored. The rows 1.18 and 1.19 stand on either
// side of the program's own version and have to move with it.
TEST(Version, PartsAndComparisons)
{
    struct Case
    {
        const char* text;
        int major, minor;
        bool notNewer;
    };
    const Case cases[] = {{"1.18", 1, 18, true},  {"2.05a", 2, 5, false}, {"1.6", -1, -1, true},
                          {"1.19", 1, 19, false}, {"0.9", -1, -1, true},  {"0.99", 0, 99, true},
                          {"x1.18", -1, -1, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(VersionMajor(c.text), c.major) << c.text;
        EXPECT_EQ(VersionMinor(c.text), c.minor) << c.text;
        EXPECT_EQ(IsNotNewerThanProgram(c.text), c.notNewer) << c.text;
    }
    EXPECT_TRUE(IsVersionOlder("1.05", "1.06"));
    EXPECT_FALSE(IsVersionOlder("1.06", "1.06"));
    EXPECT_TRUE(IsVersionOlder("0.99", "1.06"));
    EXPECT_FALSE(IsVersionOlder("2.00", "1.06"));
}

// The result adds up: 1 for another firmware, 2 for another serial number, so both give 3. Another
// model or an unreadable text gives -1.
TEST(Version, CompareDevice)
{
    const DeviceData saved("YRK,VXM240,1234,1.020");
    ASSERT_TRUE(saved.IsValid());
    const std::pair<const char*, int> cases[] = {
        {"YRK,VXM240,1234,1.020", 0}, {"YRK,VXM240,1234,1.030", 1}, {"YRK,VXM240,9999,1.020", 2},
        {"YRK,VXM240,9999,1.030", 3}, {"YRK,VXM12,1234,1.020", -1}, {"garbage", -1},
    };
    for (const auto& [idn, result] : cases)
    {
        EXPECT_EQ(CompareDevice(DeviceData(idn), saved), result) << idn;
    }
}

TEST(DeviceParams, SavedInstrumentReadsBack)
{
    wxInitializer wx;
    // Removed when the test program ends, also after a failed check.
    const std::string home = apptest::MakeTempDir();
    ASSERT_FALSE(home.empty());
    // HOME has to point to the empty folder before the settings are opened; otherwise the test
    // would read and overwrite the user's own.
    setenv("HOME", home.c_str(), 1);
    JVSettings::Open();
    // Nothing is saved yet, which proves that the instrument read back later comes from this test.
    EXPECT_FALSE(LoadDeviceParams().IsValid());
    const DeviceData device("YRK,VXM360,42,2.100", "/dev/ttyUSB0", 115200, 0);
    ASSERT_TRUE(SaveDeviceParams(device));
    // Closing and opening again makes the values come from the file and not from memory.
    JVSettings::Close();
    // Another start reads what the file holds.
    JVSettings::Open();
    const DeviceData back = LoadDeviceParams();
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetIdnString(), device.GetIdnString());
    EXPECT_EQ(back.GetPort(), "/dev/ttyUSB0");
    EXPECT_EQ(back.GetPortParameter(), 115200);
    EXPECT_EQ(back.GetInterfaceType(), 0);
    JVSettings::Close();
}
