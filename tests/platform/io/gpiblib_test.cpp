/*
 * Checks that a board number is read from the end of a port name, and that without a usable GPIB
 * library a device refuses to open, read or write. The library path is static and so outlives a
 * test, which is why it is set before the device is opened.
 */
#include "platform/io/gpib.h"
#include "platform/io/gpiblib.h"

#include <gtest/gtest.h>

namespace yrk
{
namespace
{

TEST(GpibBoardNumber, ReadsTheNumberOfABoardName)
{
    // -1 means no board number: digits alone count as one, but a missing digit, a letter or a sign
    // after the prefix does not.
    const std::pair<const char*, int> cases[] = {
        {"gpib0", 0},  {"gpib1", 1}, {"/dev/gpib2", 2}, {"3", 3},       {"gpib", -1},
        {"gpibx", -1}, {"COM1", -1}, {"", -1},          {"gpib-1", -1},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(GpibBoardNumber(name), number) << name;
}

TEST(GpibLibrary, WithoutALibraryGpibIsNotAvailable)
{
    GpibLibrary::SetPath("/nonexistent/libgpib-missing.so");
    EXPECT_FALSE(GpibLibrary::IsAvailable());
    EXPECT_NE(GpibLibrary::LoadError().find("not available"), std::string::npos);

    wxGPIB device;
    GpibSettings settings;
    settings.primaryAddress = 5;
    EXPECT_EQ(device.Open("gpib0", &settings), -1);
    EXPECT_FALSE(device.IsOpen());
    char buf[4];
    EXPECT_EQ(device.Read(buf, sizeof buf), -1);
    EXPECT_EQ(device.Write("x", 1), -1);
    EXPECT_EQ(device.Close(), 0) << "closing what is not open is no failure";

    // A library without the GPIB entry points does not count either.
    GpibLibrary::SetPath("libc.so.6");
    EXPECT_FALSE(GpibLibrary::IsAvailable());
    GpibLibrary::SetPath("");
}

} // namespace
} // namespace yrk
