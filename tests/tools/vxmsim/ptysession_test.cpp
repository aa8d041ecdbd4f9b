// The simulator as the controller meets it: a real pseudo-terminal, raw mode,
// command lines in, answers out.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/vxmsimprocess.h"
#include "tests/tools/vxmsim/ttyclient.h"

using yrk::test::SimOptions;
using yrk::test::SimProcess;
using yrk::test::TtyClient;

namespace
{

// Starts the simulator as a process of its own for each test and talks to it through a TtyClient
// on its link, checking the identity answers and the binary answer format. Word reads four bytes
// as a number, lowest byte first: 01 00 00 00 gives 1. The caller must see to it that four bytes
// follow the given place.
uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return v;
}

} // namespace

TEST(PtySession, IdentityOfEachModelWithSerialAndFirmware)
{
    for (const std::string model : {"VXM12", "VXM240", "VXM360"})
    {
        SimOptions opts;
        opts.model = model;
        opts.args = {"--serial", "98765", "--firmware", "3.091"};
        SimProcess sim(opts);
        EXPECT_NE(sim.Link().find("tty"), std::string::npos);
        TtyClient tty(sim.Link());
        EXPECT_EQ(tty.Query("*IDN?\n"), "YRK," + model + ",98765,3.091\n");
    }
}

TEST(PtySession, DefaultIdentityHasNumericSerialAndFirmware)
{
    SimProcess sim;
    TtyClient tty(sim.Link());
    // The device search sends three identity queries and keeps the text before ";".
    const std::string answer = tty.Query("*idn?;*idn?;*idn?\n");
    // The two back references demand the same identity three times, not just three that are well
    // formed.
    EXPECT_TRUE(
        std::regex_match(answer, std::regex(R"((YRK,VXM240,[0-9]+,[0-9]\.[0-9]{3});\1;\1\n)")))
        << answer;
}

TEST(PtySession, BinaryFormatSendsDefiniteLengthBlocks)
{
    SimProcess sim;
    TtyClient tty(sim.Link());
    tty.Write("FRMT 1\n*OPC?;*IDN?;FRMT?\n");
    const std::string idn = "YRK,VXM240,123456,1.180";
    // A block is #, the number of length digits, the length and the data. The identity has 23
    // characters, so its block starts with #223; #14 announces the four bytes of the FRMT? value.
    const std::string expected =
        std::string("#11\x01", 4) + "#2" + std::to_string(idn.size()) + idn + "#14";
    // Five more bytes: the four of the number and the newline that ends the line.
    const std::string got = tty.ReadBytes(expected.size() + 5);
    ASSERT_EQ(got.substr(0, expected.size()), expected);
    EXPECT_EQ(Word(got, expected.size()), 1u);
    EXPECT_EQ(got.back(), '\n');
    EXPECT_EQ(tty.Query("FRMT 0;*OPC?\n"), "1\n");
}
