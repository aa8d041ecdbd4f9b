// The configuration the device holds, and the setting names ("shead? 1") read from scripted
// answers of an instrument on a pseudo-terminal.
#include "controller/device/settings/vxmconfigdevice.h"
#include "tests/platform/io/ptyinstrument.h"

#include <gmock/gmock.h>

using namespace yrk;
using test::PtyInstrument;
using testing::ElementsAre;

TEST(ConfigDeviceValues, SetConfigValuesKeepsCopiesOfItsOwn)
{
    VXMConfigDevice dev;
    EXPECT_TRUE(dev.GetConfigValues().IsEmpty());
    EXPECT_EQ(dev.GetConfiguration().GetIdentity(), "");
    EXPECT_FALSE(dev.GetConfiguration().GetTakenAt().IsValid());
    EXPECT_TRUE(dev.GetOptionLines().IsEmpty());

    VXMConfigValueArray values;
    values.Add(VXMConfigValue("WIRE", "0;1", 0, 1, false, 2, "3;0"));
    values.Add(VXMConfigValue("CYCL", "0", 0, 0, false, 1, "0.2"));
    dev.SetConfigValues(values);
    // The caller's element changes after the set, so the "3;0" read back below can come only from
    // a copy in the device.
    values[0].SetValue("changed");
    ASSERT_EQ(dev.GetConfigValues().GetCount(), 2u);
    EXPECT_EQ(dev.GetConfigValues()[0].GetValue(), "3;0");

    // Setting again replaces, also with the device's own array.
    VXMConfigValueArray one;
    one.Add(VXMConfigValue("FILT", "0", 0, 3, false, 1, "0;0;0;0"));
    dev.SetConfigValues(one);
    ASSERT_EQ(dev.GetConfigValues().GetCount(), 1u);
    // If the getter hands out a reference, a setter that emptied its array before copying would
    // lose FILT here.
    dev.SetConfigValues(dev.GetConfigValues());
    ASSERT_EQ(dev.GetConfigValues().GetCount(), 1u);
    EXPECT_EQ(dev.GetConfigValues()[0].GetShortName(), "FILT");
}

namespace
{

// An instrument that answers "shead? 1" with the given bytes.
struct NamesInstrument
{
    explicit NamesInstrument(std::string answer)
        : pty([answer](const std::string& line) { return line == "shead? 1" ? answer : ""; })
    {
        dev.SetDeviceData(
            DeviceData("YRK,VXM240,1,1.0", pty.SlavePath(), 115200, INTERFACE_SERIAL));
    }
    // A failed connect gives -100, a code that no case expects, so it cannot pass for a result of
    // QuerySettingNames.
    int Query(wxArrayString& names)
    {
        if (dev.Connect() != 0)
            return -100;
        return dev.QuerySettingNames(names);
    }
    // Declared before dev: the constructor needs its slave path, and dev is destroyed first, while
    // the terminal still exists.
    PtyInstrument pty;
    VXMConfigDevice dev;
};

} // namespace

TEST(ConfigDeviceNames, BlockOfSettingLines)
{
    struct
    {
        const char* name;
        std::string answer;
        int result;
        std::vector<std::string> names;
    } cases[] = {
        {"13-byte body", "#213\nA\n\nCYCL\nFILT\n", 0, {"A", "CYCL", "FILT"}},
        {"empty lines dropped", "#16\na\n\n\nb\n", 0, {"a", "b"}},
        {"header without #", "213\nWIRE\n", -1, {"old"}},
        {"three length digits for two", "#2130\nWIRE\n", -2, {"old"}},
        {"no digit count", "#x13\n", -2, {"old"}},
        {"length not a number", "#2a3\n", -2, {"old"}},
        {"body without end of line", "#15\nWIRE!", -4, {"old"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NamesInstrument inst(c.answer);
        wxArrayString names;
        // A good answer replaces this entry, a failed one leaves the array as it was.
        names.Add("old");
        EXPECT_EQ(inst.Query(names), c.result);
        std::vector<std::string> got;
        for (const auto& n : names)
            got.push_back(n.ToStdString());
        EXPECT_EQ(got, c.names);
    }
}

TEST(ConfigDeviceNames, BodyThatArrivesInPortionsAndOneThatStops)
{
    // A body larger than one read portion.
    std::string body;
    // 10 lines of 5 bytes, 90 of 6 and 300 of 7 make 2690 bytes, a length of four digits as the
    // "#4" below announces. A line count that changes the number of digits must change the 4 too.
    for (int i = 0; i < 400; ++i)
        body += "SET" + std::to_string(i) + "\n";
    NamesInstrument big("#4" + std::to_string(body.size()) + "\n" + body);
    wxArrayString names;
    ASSERT_EQ(big.Query(names), 0);
    ASSERT_EQ(names.size(), 400u);
    EXPECT_EQ(names[399], "SET399");

    // Fewer bytes than announced: the read gives up instead of waiting for ever.
    NamesInstrument short_("#230\nWIRE\n");
    // The header announces 30 bytes and only 5 follow.
    EXPECT_EQ(short_.Query(names), -3);

    VXMConfigDevice offline;
    // The same code as for a header without "#", so -1 alone does not tell the two apart.
    EXPECT_EQ(offline.QuerySettingNames(names), -1);
}
