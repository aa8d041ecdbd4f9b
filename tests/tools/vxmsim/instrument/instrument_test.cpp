// The instrument core without a transport: command lines in, answer bytes out.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/model/signalmodel.h"

using namespace yrk::sim;

namespace
{

// The command table is built from empty options, without the command database, so these tests
// cover only the commands that need none. Each call makes a fresh instrument, so no queued error
// or setting carries over from one test to the next.
Instrument MakeInstrument(const std::string& model = "VXM240")
{
    InstrumentConfig config;
    config.model = model;
    return Instrument(config, BuildCommandTable({}));
}

} // namespace

TEST(Instrument, AnswersOfOneLineAreJoinedBySemicolons)
{
    Instrument inst = MakeInstrument();
    // One line gives one answer string, and the line feed comes once, after the last answer.
    EXPECT_EQ(inst.ExecuteLine("*IDN?;*OPC?"), "YRK,VXM240,123456,1.180;1\n");
    EXPECT_EQ(inst.ExecuteLine("*CLS"), "") << "a line of settings is not answered";
    // A setting leaves no empty place among the answers, so no semicolon precedes the 1.
    EXPECT_EQ(inst.ExecuteLine("*CLS;*OPC?"), "1\n");
}

TEST(Instrument, ErrorQueueKeepsOrderAndIsEmptiedByReading)
{
    Instrument inst = MakeInstrument();
    EXPECT_EQ(inst.ExecuteLine("BOGUS?"), "") << "an unknown query is not answered";
    // A refused command does not stop the line: each of the five queues its own error and the next
    // still runs. 2026 is no leap year, so 30 February counts as out of range, like format 7.
    inst.ExecuteLine("FRMT 7;DATE 2026,2,30;LANG KLINGON;FRMT;FRMT x");
    // The first entry comes from BOGUS? on the line before; the other five follow in the order
    // they were sent.
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"),
              "-113,\"Undefined header\",-222,\"Data out of range\",-222,\"Data out of "
              "range\",-224,\"Illegal parameter value\",-109,\"Missing parameter\",-104,\"Data "
              "type error\"\n");
    EXPECT_EQ(inst.ExecuteLine(":syst:err:all?"), "0,\"No error\"\n");

    inst.ExecuteLine("*IDN;*CLS?"); // a query-only command set, a setting asked
    // Unlike ERRALL?, this form takes one entry per read, so the two errors need two reads before
    // the queue reports empty.
    EXPECT_EQ(inst.ExecuteLine("SYST:ERR?"), "-113,\"Undefined header\"\n");
    EXPECT_EQ(inst.ExecuteLine("SYSTEM:ERROR:NEXT?"), "-113,\"Undefined header\"\n");
    EXPECT_EQ(inst.ExecuteLine("SYST:ERR?"), "0,\"No error\"\n");

    inst.ExecuteLine("X;Y");
    inst.ExecuteLine("*CLS");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");
}

TEST(Instrument, FullErrorQueueEndsInQueueOverflow)
{
    Instrument inst = MakeInstrument();
    for (int i = 0; i < 15; ++i)
        inst.ExecuteLine("NOPE");
    std::string all = inst.ExecuteLine("ERRALL?");
    size_t entries = 0;
    // Each refused NOPE left one -113, so counting the code counts the entries. The last place
    // goes to the overflow entry, hence one less than the capacity.
    for (size_t p = all.find("-113"); p != std::string::npos; p = all.find("-113", p + 1))
        ++entries;
    EXPECT_EQ(entries, ErrorQueue::kCapacity - 1);
    EXPECT_NE(all.find("-350,\"Queue overflow\"\n"), std::string::npos) << all;
}

TEST(Instrument, ScpiHeadersInShortAndLongForms)
{
    Instrument inst = MakeInstrument();
    for (const std::string line :
         {":SYST:LANG YRK", "SYSTEM:LANGUAGE YRK", ":syst:language yrk", "*CLS;SYST:LANG YRK"})
    {
        // Going back to SCPI before each spelling makes that spelling do the switch itself;
        // otherwise the language left by the previous pass would satisfy the check.
        inst.ExecuteLine("LANG SCPI");
        inst.ExecuteLine(line);
        EXPECT_EQ(inst.Language(), CommandLanguage::Short) << line;
        EXPECT_EQ(inst.ExecuteLine("LANG?;:SYST:LANG?"), "YRK;YRK\n");
    }
    inst.ExecuteLine("SYS:LANG SCPI"); // neither form of the node
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "-113,\"Undefined header\"\n");
    EXPECT_EQ(inst.Language(), CommandLanguage::Short);
}

TEST(Instrument, DateAndTimeSetAndAskedInBothLanguages)
{
    Instrument inst = MakeInstrument();
    // One second before midnight, so the date is asked first, and the time may already have
    // wrapped to 00,00,00.
    inst.ExecuteLine(":SYST:DATE 2031,7,4;:SYST:TIME 23,59,58");
    EXPECT_EQ(inst.ExecuteLine(":SYST:DATE?"), "2031,07,04\n");
    const std::string time = inst.ExecuteLine("TIME?");
    // The clock runs on; allow the test a second or two.
    EXPECT_TRUE(time == "23,59,58\n" || time == "23,59,59\n" || time == "00,00,00\n") << time;

    inst.ExecuteLine("DATE 2028,2,29;TIME 8,5,0");
    EXPECT_EQ(inst.ExecuteLine("DATE?"), "2028,02,29\n");
    // Seven characters leave the last digit of the seconds open, which gives the running clock up
    // to nine seconds.
    EXPECT_EQ(inst.ExecuteLine("TIME?").substr(0, 7), "08,05,0");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");

    // Three different refusals: 2027 has no 29 February, hours end at 23, and the last date lacks
    // its day.
    inst.ExecuteLine("DATE 2027,2,29;TIME 24,0,0;DATE 2026,1");
    EXPECT_EQ(inst.ExecuteLine("DATE?"), "2028,02,29\n") << "bad settings change nothing";
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"),
              "-222,\"Data out of range\",-222,\"Data out of range\",-109,\"Missing "
              "parameter\"\n");
}

TEST(Instrument, BinaryFormatAndReset)
{
    Instrument inst = MakeInstrument("VXM12");
    // The format in force at the end of the line shapes all its answers.
    EXPECT_EQ(inst.ExecuteLine("*OPC?;FRMT 1"), std::string("#11\x01\n", 5));
    // Blocks follow each other without a semicolon. "#222" announces a two-digit count, 22 bytes
    // of text; "#14" announces four bytes, the integer 1 with its low byte first. The explicit
    // length 8 is needed because the literal holds zero bytes.
    EXPECT_EQ(inst.ExecuteLine("*IDN?;FRMT?"),
              "#222YRK,VXM12,123456,1.180" + std::string("#14\x01\0\0\0\n", 8));
    inst.ExecuteLine("*RST");
    EXPECT_EQ(inst.Format(), OutputFormat::Text);
    EXPECT_EQ(inst.ExecuteLine("FRMT?"), "0\n");
}

TEST(Clock, CivilTimeRoundTripAndCalendar)
{
    const CivilTime t{2024, 2, 29, 13, 14, 15, 678};
    const CivilTime back = InstrumentClock::ToCivil(InstrumentClock::FromCivil(t));
    EXPECT_EQ(FormatDate(back), "2024,02,29");
    EXPECT_EQ(FormatTime(back), "13,14,15");
    EXPECT_EQ(back.millisecond, 678);
    EXPECT_EQ(InstrumentClock::FromCivil({1970, 1, 1, 0, 0, 0, 0}), 0);
    // 2000 is a leap year because 400 divides it; 2100 is not, as a century that 400 does not
    // divide.
    EXPECT_TRUE(InstrumentClock::IsValidDate(2000, 2, 29));
    EXPECT_FALSE(InstrumentClock::IsValidDate(2100, 2, 29));
    EXPECT_FALSE(InstrumentClock::IsValidDate(2026, 4, 31));
}

TEST(SignalModel, ValuesAgreeWithEachOther)
{
    for (int c = 1; c <= 4; ++c)
    {
        // The last argument is the harmonic order. The active power must equal the product of the
        // two fundamentals and the cosine of their phase angle, which is converted from degrees to
        // radians here.
        const double u1 = SignalModel::Value(Quantity::VoltageHarmonic, c, 1);
        const double i1 = SignalModel::Value(Quantity::CurrentHarmonic, c, 1);
        const double phi = SignalModel::Value(Quantity::PhaseDeg, c) * M_PI / 180;
        EXPECT_NEAR(SignalModel::Value(Quantity::ActivePower, c), u1 * i1 * std::cos(phi), 1e-9);
        EXPECT_NEAR(SignalModel::Value(Quantity::PowerFactor, c),
                    SignalModel::Value(Quantity::ActivePower, c) /
                        SignalModel::Value(Quantity::ApparentPower, c),
                    1e-12);
        // RMS of the sampled current over one period equals the reported RMS.
        double sum = 0;
        const int n = 2000;
        // The 2000 steps of 10 microseconds span one 20 ms period at 50 Hz. Stopping before n
        // keeps the end of the period, which repeats its start, from being counted twice.
        for (int k = 0; k < n; ++k)
            sum += std::pow(SignalModel::Current(c, k / (50.0 * n)), 2);
        EXPECT_NEAR(std::sqrt(sum / n), SignalModel::Value(Quantity::CurrentRms, c), 1e-6);
    }
}

TEST(SignalModel, DeterministicFormula)
{
    // "U": byte sum 85; channel 2, list index 3, record 9 -> 850000 + 2000 + 3 + 1/8.
    EXPECT_EQ(SignalModel::Deterministic("u", 2, 3, 9), 852003.125);
    // A channel or list index of -1 adds nothing, so only the name's share of 85 times 10000 is
    // left.
    EXPECT_EQ(SignalModel::Deterministic("U", -1, -1, 0), 850000.0);
    SignalModel model(true);
    // Record 16 is 0 modulo 8 and adds no fraction, leaving 850000 + 1000.
    EXPECT_EQ(model.Report(Quantity::VoltageRms, "U", 1, -1, 16), 851000.0);
    // "P" is byte 80, so this is 800000 + 3000 + 7/8 = 803000.875. A float32 of this size resolves
    // sixteenths, so eighths survive the four-byte binary answers unrounded.
    const double v = SignalModel::Deterministic("P", 3, 0, 7);
    EXPECT_EQ(double(float(v)), v) << "exact in a float32";
}

TEST(SignalModel, DigitalInputsAreTheRecordNumbersBitsSixAWord)
{
    struct Case
    {
        int channel;
        int64_t record;
        double expected;
    } cases[] = {
        {0, 5, 5},     // the VXM12's one word: inputs 1 to 6
        {0, 70, 6},    // ... modulo 64
        {1, 70, 6},    // DIST1: inputs 1 to 6
        {2, 70, 1},    // DIST2: inputs 7 to 12
        {2, 4095, 63}, // every input of both words on
        {1, 4096, 0},  // past twelve inputs: all off again
        {2, 4096 + 64 * 5 + 3, 5},
        {1, -1, 0},
    };
    // The second word is the record number divided by 64, again modulo 64: record 4419 gives 69,
    // then 5. A record of -1 reads as all inputs off.
    for (const Case& c : cases)
        EXPECT_EQ(SignalModel::DigitalInputs(c.channel, c.record), c.expected)
            << "word " << c.channel << ", record " << c.record;
    // Also without --deterministic: the inputs do not follow the measuring values' noise.
    SignalModel noisy(false);
    // Record 457 is 7 * 64 + 9, so word 2 reads 7 and word 1 reads 9. Report must give these bits
    // in both modes, not the name-based formula.
    EXPECT_EQ(noisy.Report(Quantity::Other, "DIST", 2, -1, 64 * 7 + 9), 7.0);
    SignalModel exact(true);
    EXPECT_EQ(exact.Report(Quantity::Other, "DIST", 1, -1, 64 * 7 + 9), 9.0);
}

TEST(Instrument, MeasuringBoardIdentityPerChannel)
{
    Instrument big = MakeInstrument("VXM360");
    // A channel the model lacks is answered with text in its own place, so the answers still match
    // the queries one for one.
    EXPECT_EQ(big.ExecuteLine("IDNI1?;IDNI8?;IDNI9?"),
              "YRK,VXM360-PC1,123456,1.180;YRK,VXM360-PC8,123456,1.180;Channel not available\n");
    Instrument small = MakeInstrument("VXM12");
    EXPECT_EQ(small.ExecuteLine("IDNI2?"), "Channel not available\n");
}
