// The texts sent to the instrument, compared byte for byte with the same texts made by
// python3 from the pieces of the script form, and the reading of the two answers.
#include <gtest/gtest.h>

#include "plugins/addon_drive/core/motorfields.h"
#include "plugins/addon_drive/core/motorscript.h"
#include "tests/support/runprogram.h"

using namespace yrk;

namespace
{

// The nine pieces of the formula script, made by python3 with "%f" from the values (in the
// order pn nn pz fn un jn cn rk mk) and the model number.
std::string PythonScript(const std::vector<double>& values, int sc)
{
    const char* program = R"(
import sys
names = ["pn", "nn", "pz", "fn", "un", "jn", "cn", "rk", "mk"]
values = [float(v) for v in sys.argv[1:10]]
sc = int(sys.argv[10])
pieces = ['FORM "',
          "".join("$%s=%f;\n" % (n, v) for n, v in zip(names, values)),
          "$sc=%i;\n" % sc,
          "M.Nm=torque($pn,$fn,$un,$jn,$cn,$pz,$rk,\n$sc,$mk);\n",
          "n=speed($pn,$nn,$fn,$un,$jn,$cn,$pz,$rk,\n$sc,$mk);\n",
          "Pmech=(M*n*0.10472);\n",
          "ETA=(Pmech/P:%i)*100;\n" % sc,
          "nSensor=DigFrq;\n",
          'Fstator=f*60/%f;"\n' % (values[2] / 2.0)]
sys.stdout.write("".join(pieces))
)";
    std::vector<std::string> args = {"/usr/bin/python3", "-c", program};
    for (double v : values)
        args.push_back(FormatSixDecimals(v));
    args.push_back(std::to_string(sc));
    const yrk::test::ProgramRun run = yrk::test::RunProgram(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

} // namespace

TEST(MotorScript, TheFormulaScriptIsTheNinePieces)
{
    const struct
    {
        std::vector<double> values;
        int sc;
    } cases[] = {
        // The worked example of a VXM240, the second set of a VXM360.
        {{5500, 1450, 4, 50, 400, 11.2, 0.82, 1.3, 0}, 13},
        {{7.5, 2890, 2, 60, 230, 0.5, 0.9, 12, -2.5}, 15},
        {{1e6, 3000, 3, 50, 690, 1234.5678, 0.86, 0.0123, 12.25}, 13},
        {{1, 1, 1e1, 1, 1, 1, 1, 1, -1e-7}, 15},
    };
    for (const auto& c : cases)
    {
        const std::string script = BuildFormulaScript(MotorFieldNames(), c.values, c.sc);
        EXPECT_EQ(script, PythonScript(c.values, c.sc));
    }
    const std::string example =
        BuildFormulaScript(MotorFieldNames(), {5500, 1450, 4, 50, 400, 11.2, 0.82, 1.3, 0}, 13);
    EXPECT_EQ(example.substr(0, 24), "FORM \"$pn=5500.000000;\n$");
    EXPECT_NE(example.find("$jn=11.200000;\n$cn=0.820000;\n"), std::string::npos);
    EXPECT_NE(example.find("$mk=0.000000;\n$sc=13;\n"), std::string::npos);
    EXPECT_NE(example.find("ETA=(Pmech/P:13)*100;\n"), std::string::npos);
    EXPECT_EQ(example.substr(example.size() - 24), "Fstator=f*60/2.000000;\"\n");
}

TEST(MotorScript, TheVariableBlockHasOneLinePerField)
{
    EXPECT_EQ(BuildVariableBlock({"pn", "pz"}, {5.5, 3}), "$pn=5.500000;\n$pz=3.000000;\n");
    EXPECT_EQ(BuildVariableBlock({}, {}), "");
}

TEST(MotorScript, TheDeleteTextIsFiveLines)
{
    std::string registers;
    for (int i = 0; i < 12; ++i)
        registers += "v" + std::to_string(i) + "=0.0000;\n";
    EXPECT_EQ(BuildDeleteText(), "form \"" + registers + "\"\nINIM\nform \"\"\n*CLS\nerrall?\n");
}

TEST(MotorScript, TheModelNumberComesFromTheIdentitysModelField)
{
    const struct
    {
        const char* identity;
        int sc; // 0: no identity
    } cases[] = {
        {"YRK,VXM240,123456,1.180", 13},
        {"YRK,VXM360,123456,2.010", 15},
        {"YRK,VXM12,123456,1.070", 15}, // three digits are not needed
        {"YRK, VXM240 ,123456,1.180\r", 13},
        // A model word that only looks like the other one is another model.
        {"ABC123,VXM24,1,1", 15},
        {"VXM240,XYZ999,1,1", 15},
        {"", 0},
        {"-113,\"Undefined header\"", 0},
        {"YRK,VXM240,123456", 0},
        {"YRK,VXM240,1,2,3", 0},
        {"YRK,,123456,1.180", 0},
        {"YRK,\"VXM240\",1,1", 0},
    };
    for (const auto& c : cases)
    {
        const std::optional<int> sc = ScriptConstantOf(c.identity);
        EXPECT_EQ(sc.value_or(0), c.sc) << c.identity;
    }
}

TEST(MotorScript, TheLeadingIntegerOfTheErrorAnswerDecides)
{
    const struct
    {
        const char* answer;
        bool errorFree;
    } cases[] = {
        {"0,\"No error\"", true},
        {" 0,\"No error\"", true},
        {"+0", true},
        {"00", true},
        {"0,\"Not a - sign that counts\"", true},
        {"-200,\"Execution error\"", false},
        {"-113,\"Undefined header\",0,\"No error\"", false},
        {"1,\"Something\"", false},
        {"", false},
        {"No error", false},
        {"-", false},
        {"\xFF\xFE", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsErrorFree(c.answer), c.errorFree) << c.answer;
}
