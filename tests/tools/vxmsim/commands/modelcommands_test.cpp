// The commands in which the models differ, driven straight into the instrument core.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"

using namespace yrk::sim;

namespace
{

Instrument Make(const std::string& model, std::map<std::string, std::string> presets = {})
{
    InstrumentConfig config;
    config.model = model;
    config.presets = std::move(presets);
    return Instrument(config, BuildCommandTable({}));
}

std::string Block(int32_t v)
{
    std::string body(4, '\0');
    std::memcpy(&body[0], &v, 4);
    return "#14" + body;
}

std::string Block(float v)
{
    std::string body(4, '\0');
    std::memcpy(&body[0], &v, 4);
    return "#14" + body;
}

} // namespace

TEST(ModelCommands, WhatAModelDoesNotHaveIsAnUndefinedHeader)
{
    struct
    {
        const char* model;
        const char* line;
    } cases[] = {
        {"VXM12", "WIRE?"},  {"VXM12", "WIRE 2"}, {"VXM240", "GBAS?"},  {"VXM240", "TCTL 1"},
        {"VXM240", "TSTA?"}, {"VXM360", "GMUL?"}, {"VXM360", "SSAM 8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.line);
        Instrument inst = Make(c.model);
        EXPECT_EQ(inst.ExecuteLine(c.line), "");
        EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "-113,\"Undefined header\"\n");
    }
}

TEST(ModelCommands, SettingsOutOfRangeAreRefused)
{
    struct
    {
        const char* model;
        const char* line;
        const char* error;
    } cases[] = {
        {"VXM240", "GMUL 0", "-222"},    {"VXM240", "GMUL 1001", "-222"},
        {"VXM240", "FILT 14", "-222"},   {"VXM240", "FILT 5,2", "-222"},
        {"VXM360", "FILT 27 0", "-222"}, {"VXM240", "WIRE 3 1", "-222"},
        {"VXM360", "WIRE 16 0", "-222"}, {"VXM240", "CYCL 0.01", "-222"},
        {"VXM240", "CYCL 61", "-222"},   {"VXM360", "GBAS 0", "-222"},
        {"VXM240", "MODE 5", "-222"},    {"VXM240", "FRZ MAYBE", "-224"},
        {"VXM240", "GMUL x", "-104"},    {"VXM240", "FILT", "-109"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.line);
        Instrument inst = Make(c.model);
        inst.ExecuteLine(c.line);
        EXPECT_EQ(inst.ExecuteLine("ERRALL?").substr(0, 4), c.error);
    }
}

TEST(ModelCommands, GroupsInTextAndBinaryAnswers)
{
    Instrument inst = Make("VXM360", {{"wiring", "3,-1"}, {"channels", "1,3"}});
    // Both separators and the SCPI form set a group.
    inst.ExecuteLine("FILT 5,1;FILT 7 2;:SENS:FILT 9,3");
    EXPECT_EQ(inst.ExecuteLine("FILT? 0;FILT? 1;FILT? 2;FILT? 3"), "0;5;7;9\n");
    EXPECT_EQ(inst.ExecuteLine("WIRE? 0;:SENS:WIR? 1;WIRE?"), "3;-1;3\n");
    EXPECT_EQ(inst.ExecuteLine("IDNI2?"), "Channel not available\n");
    EXPECT_EQ(inst.ExecuteLine("IDNI3?"), "YRK,VXM360-PC3,123456,1.180\n");
    // The model's options, two installed power channels and its DSP-board bits.
    EXPECT_EQ(inst.ExecuteLine("OPTN?"), std::to_string(0x4200007F) + "\n");

    inst.ExecuteLine("FRMT 1");
    EXPECT_EQ(inst.ExecuteLine("FILT? 0;FILT? 1"), Block(0) + Block(5) + "\n");
    EXPECT_EQ(inst.ExecuteLine("GMEM?"), Block(int32_t(8388608)) + "\n");
    EXPECT_EQ(inst.ExecuteLine("CYCL?"), Block(0.2f) + "\n");
    // Text stays text, in a block.
    EXPECT_EQ(inst.ExecuteLine("IDNI2?"), "#221Channel not available\n");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "#2120,\"No error\"\n");
}

TEST(ModelCommands, SamplingRateFollowsTimeBaseOrCycleAndMultiplier)
{
    Instrument m360 = Make("VXM360");
    m360.ExecuteLine("GBAS 0.000467");
    EXPECT_EQ(m360.ExecuteLine("GFRQ?"), "428571.44\n"); // 3000000 / 7
    m360.ExecuteLine("FILT 12,2");                       // group 2 is in use: 100000/s at most
    m360.ExecuteLine("GBAS 0.002");
    EXPECT_EQ(m360.ExecuteLine("GFRQ?"), "100000\n");

    Instrument m240 = Make("VXM240");
    m240.ExecuteLine("MODE 4;GMUL 49");
    EXPECT_EQ(m240.ExecuteLine("GFRQ?"), "1006.98175\n"); // 49342.105469 / 49
    // Outside the sampling mode 194 cycles of 50 ms fill 10000 samples at 1/49 of the rate.
    m240.ExecuteLine("MODE 0;CYCL 0.05;GMUL 194;SSAM 16");
    EXPECT_EQ(m240.ExecuteLine("GFRQ?"), "1006.98175\n");
    EXPECT_EQ(m240.ExecuteLine("GMUL?;SSAM?;MODE?"), "194;16;0\n");
    m240.ExecuteLine("FRZ ON");
    EXPECT_EQ(m240.ExecuteLine("FRZ?"), "1\n");
    m240.ExecuteLine("FRZ OFF");
    EXPECT_EQ(m240.ExecuteLine("FRZ?"), "0\n");
}

TEST(ModelCommands, APresetMeasuringModeHoldsAtStartAndAfterAReset)
{
    Instrument harmonics = Make("VXM240", {{"mode", "3"}});
    harmonics.ExecuteLine("FRMT 0");
    EXPECT_EQ(harmonics.ExecuteLine("MODE?"), "3\n");
    harmonics.ExecuteLine("MODE 0");
    EXPECT_EQ(harmonics.ExecuteLine("MODE?"), "0\n");
    harmonics.ExecuteLine("*RST");
    EXPECT_EQ(harmonics.ExecuteLine("MODE?"), "3\n");
    // A mode the instrument does not have is no preset.
    Instrument other = Make("VXM240", {{"mode", "9"}});
    EXPECT_EQ(other.ExecuteLine("MODE?"), "0\n");
}

// A query the instrument refuses: queued -200 and not answered, the given number of times (or
// every time), whatever else the line asks; *RST keeps the count.
TEST(ModelCommands, AFailingQueryIsRefusedAsOftenAsThePresetSays)
{
    Instrument inst = Make("VXM360", {{"failquery", "FILT:2,gmem"}});
    EXPECT_EQ(inst.ExecuteLine("FILT? 0;FILT? 1;WIRE? 0"), "0\n");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "-200,\"Execution error\",-200,\"Execution error\"\n");
    inst.ExecuteLine("*RST");
    EXPECT_EQ(inst.ExecuteLine("FILT? 0;FILT? 1"), "0;0\n");
    EXPECT_EQ(inst.ExecuteLine("GMEM?"), "");
    EXPECT_EQ(inst.ExecuteLine("GMEM?;WIRE? 0"), "0\n");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?").substr(0, 4), "-200");
    // Its set form is no query.
    inst.ExecuteLine("FRMT 0;FILT 3");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");
}

// Armed at run time (SIGUSR1): each named command refuses its next query once more, whatever
// came before; one refused every time stays so.
TEST(ModelCommands, AFailingQueryArmedLaterRefusesOnlyTheNextOne)
{
    Instrument inst = Make("VXM360", {{"failquery", "FILT:0,gmem"}});
    EXPECT_EQ(inst.ExecuteLine("FILT? 0;FILT? 1"), "0;0\n");
    inst.FailNextQueries();
    EXPECT_EQ(inst.ExecuteLine("FILT? 0;FILT? 1"), "0\n");
    EXPECT_EQ(inst.ExecuteLine("FILT? 0"), "0\n");
    EXPECT_EQ(inst.ExecuteLine("GMEM?"), "");
}
