// The script form: the pure checker against the names of the shipped command database, and the
// instrument's commands around it (FORM, FORM?, *TST? 4/5/10, VAR?).
#include <gtest/gtest.h>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/instrument/scriptform.h"
#include "tools/vxmsim/model/models.h"

using namespace yrk::sim;

namespace
{

// Loads the command rows that apply to one model. EXPECT is used because gtest's ASSERT macros
// need a function returning void; after a failed load the test therefore goes on with whatever
// rows there are.
std::vector<DbCommand> Rows(const std::string& model)
{
    std::vector<DbCommand> rows;
    std::string error;
    EXPECT_TRUE(LoadCommandDatabase(JUVANO_APP_DIR "/dist/vxmcommands.db", model, rows, error))
        << error;
    return rows;
}

// Joins the model's database rows with its channel limit, which is what CheckScript needs to judge
// names and channels. The result of FindModel is used unchecked, so the model must be one it
// knows.
ScriptVocabulary Vocabulary(const std::string& model)
{
    return MakeScriptVocabulary(Rows(model), FindModel(model)->scriptChannels);
}

// The formulas the motor plug-in writes for a VXM240 (with its line feeds inside the calls).
const char* const kMotorScript = "$pn=5500.000000;\n$nn=1450.000000;\n$pz=4.000000;\n"
                                 "$fn=50.000000;\n$un=400.000000;\n$jn=11.200000;\n"
                                 "$cn=0.820000;\n$rk=1.300000;\n$mk=0.000000;\n$sc=13;\n"
                                 "M.Nm=torque($pn,$fn,$un,$jn,$cn,$pz,$rk,\n$sc,$mk);\n"
                                 "n=speed($pn,$nn,$fn,$un,$jn,$cn,$pz,$rk,\n$sc,$mk);\n"
                                 "Pmech=(M*n*0.10472);\n"
                                 "ETA=(Pmech/P:13)*100;\n"
                                 "nSensor=DigFrq;\n"
                                 "Fstator=f*60/2.000000;";

// Builds an instrument whose command table comes from the rows of the same model, so that the
// commands and the script names it knows fit together.
Instrument MakeInstrument(const std::string& model, bool deterministic = false)
{
    InstrumentConfig config;
    config.model = model;
    config.deterministic = deterministic;
    CommandSetOptions options;
    options.database = Rows(model);
    return Instrument(config, BuildCommandTable(options));
}

} // namespace

// A script that passes lists its variables in the order of their first assignment. Locals with "$"
// are left out, and a second assignment adds no entry: "x.Nm=1;x=2;" lists x.Nm once, with the
// unit it was first given. The same holds for x set in both branches of an if.
TEST(ScriptCheck, ValidScriptsAndTheirVariables)
{
    const struct
    {
        const char* model;
        const char* script;
        std::vector<std::string> variables;
    } cases[] = {
        {"VXM240", "", {}},
        {"VXM240", "\n", {}},
        {"VXM240", kMotorScript, {"M.Nm", "n", "Pmech", "ETA", "nSensor", "Fstator"}},
        {"VXM240", "x=1;", {"x"}},
        {"VXM240", "$a=2;\nx=$a*3;\ty=x^2-(x/4);", {"x", "y"}},
        {"VXM240", "x.Nm=1;x=2;EFF.%=3;", {"x.Nm", "EFF.%"}},
        {"VXM240", "# only a comment", {}},
        {"VXM240", "x=1; # to the end\n;;", {"x"}},
        {"VXM240", "n=n+1;", {"n"}},
        {"VXM240", "x=Utrms:4+Itrms:1*Uh:2[99]-Uh:1[7];", {"x"}},
        {"VXM240", "if P:1>100 and S:1<=5 or f<>50 x=1; else x=2; fi", {"x"}},
        {"VXM240", "if (P:1>=1) if S:1 y=1; fi fi;", {"y"}},
        {"VXM240", "x=max(1,abs(-2))+min(sqrt(4),ln(exp(1)));", {"x"}},
        {"VXM240", "x=-+-3.5;", {"x"}},
        {"VXM360", "x=P:15;", {"x"}},
        {"VXM12", "x=P;y=f:1;", {"x", "y"}},
    };
    for (const auto& c : cases)
    {
        // The vocabulary is made for the case's own model, because the same text can be right on
        // one and wrong on another: P:15 passes on the VXM360, while the VXM240 already refuses
        // P:14.
        const ScriptCheck check = CheckScript(c.script, Vocabulary(c.model));
        EXPECT_TRUE(check.Ok()) << c.script << ": " << check.message << " at "
                                << check.errorPosition;
        EXPECT_EQ(check.variables, c.variables) << c.script;
        EXPECT_EQ(check.message, "No error");
    }
}

// Only the first error is reported. A missing token is placed where it was expected, which may be
// the end of the text: "x=1" gives 3. An if that is never closed is placed at the if itself, not
// at the end.
TEST(ScriptCheck, FirstErrorPositionAndMessage)
{
    const struct
    {
        const char* model;
        const char* script;
        // Byte offset from 0 over the whole script, line feeds included. In "x=1;\ny=2;\nz=$q;"
        // the first two lines take bytes 0 to 9, z and "=" are 10 and 11, so the "$" is at 12.
        int position;
        const char* message;
    } cases[] = {
        {"VXM240", "x=1", 3, "Missing ;"},
        {"VXM240", "x 1;", 2, "Missing ="},
        {"VXM240", "x=;", 2, "Expression expected"},
        {"VXM240", "x=(1+2;", 6, "Missing )"},
        {"VXM240", "x=1;\ny=2;\nz=$q;", 12, "Local variable not set"},
        {"VXM240", "x=Utrms:4+Itrms:1*Uh:2[99]-Uh:1[$i];", 32, "Local variable not set"},
        {"VXM240", "$=1;", 0, "Local variable without a name"},
        {"VXM240", "y=x;", 2, "Unknown name"},
        {"VXM240", "x=foo(1);", 2, "Unknown function"},
        {"VXM240", "x=torque(1,2);", 2, "Wrong number of arguments"},
        {"VXM240", "x=torque;", 8, "Missing ("},
        {"VXM240", "P=1;", 0, "An instrument value cannot be assigned"},
        {"VXM240", "speed=1;", 0, "A function cannot be assigned"},
        {"VXM240", "x=Utrms:5;", 8, "Channel out of range"},
        {"VXM240", "x=P:14;", 4, "Channel out of range"},
        {"VXM12", "x=P:2;", 4, "Channel out of range"},
        {"VXM240", "x=P:0;", 4, "Channel out of range"},
        {"VXM240", "x=P:$a;", 4, "Channel number expected"},
        {"VXM240", "x=DigFrq:1;", 8, "This value has no channels"},
        {"VXM240", "x=P:1[2];", 5, "This value has no list"},
        {"VXM240", "x=Uh:1[100];", 7, "Index out of range"},
        {"VXM240", "x=Uh:1[3;", 8, "Missing ]"},
        {"VXM240", "x=3.14.15;", 2, "Malformed number"},
        {"VXM240", "x=1;!", 4, "Unexpected character"},
        {"VXM240", "x=1;\xB0", 4, "Unexpected character"},
        {"VXM240", "x.=1;", 1, "Missing unit"},
        {"VXM240", "x.abcdefgh=1;", 2, "Unit too long"},
        {"VXM240", "fi", 0, "fi without if"},
        {"VXM240", "x=1; else", 5, "else without if"},
        {"VXM240", "\nif P:1>1 x=1;", 1, "if without fi"},
        {"VXM240", "if 1 x=1; else x=2; else x=3; fi", 20, "Second else in one if"},
        {"VXM240", "3=x;", 0, "Statement expected"},
        {"VXM240", "and=1;", 0, "Statement expected"},
        {"VXM240", "x=if;", 2, "Expression expected"},
        // Twelve variables on the larger models, eight on the VXM12.
        {"VXM12", "a=1;b=1;c=1;d=1;e=1;g=1;h=1;k=1;m=1;", 32, "Too many variables"},
        {"VXM240", "a=1;b=1;c=1;d=1;e=1;g=1;h=1;k=1;m=1;o=1;p=1;q=1;r=1;", 48,
         "Too many variables"},
    };
    for (const auto& c : cases)
    {
        // For the variable limit the position is that of the first assignment too many. Each
        // assignment there is four bytes long, so the ninth on a VXM12 starts at 8 * 4 = 32 and
        // the thirteenth on a VXM240 at 12 * 4 = 48.
        const ScriptCheck check = CheckScript(c.script, Vocabulary(c.model));
        EXPECT_EQ(check.errorPosition, c.position) << c.model << " " << c.script;
        EXPECT_EQ(check.message, c.message) << c.model << " " << c.script;
        EXPECT_TRUE(check.variables.empty()) << "a wrong script defines nothing";
    }
}

TEST(ScriptCheck, VocabularyFromTheDatabase)
{
    const ScriptVocabulary vxm240 = Vocabulary("VXM240");
    EXPECT_EQ(vxm240.maxVariables, 12);
    EXPECT_EQ(Vocabulary("VXM12").maxVariables, 8);
    // Find returns null for an unknown name, so the test must stop here before the pointer is
    // followed below.
    ASSERT_NE(vxm240.Find("torque"), nullptr);
    EXPECT_EQ(vxm240.Find("torque")->kind, ScriptName::Function);
    // The count must match the calls in kMotorScript, where torque gets nine arguments;
    // CheckScript refuses any other number, as with torque(1,2).
    EXPECT_EQ(vxm240.Find("torque")->arguments, 9);
    ASSERT_NE(vxm240.Find("P"), nullptr);
    EXPECT_EQ(vxm240.Find("P")->channels, 13) << "a calculated channel";
    EXPECT_EQ(vxm240.Find("Utrms")->channels, 4) << "a physical channel";
    // The last valid index, not the number of entries: Uh:2[99] passes and Uh:1[100] is out of
    // range.
    EXPECT_EQ(vxm240.Find("Uh")->listLast, 99);
    EXPECT_EQ(vxm240.Find("v"), nullptr) << "the variables' own row names no value";
    EXPECT_EQ(vxm240.Find("p"), nullptr) << "names are case-sensitive";

    // Without a database any name with a channel is taken as an instrument value.
    ScriptVocabulary none = MakeScriptVocabulary({}, 13);
    EXPECT_TRUE(CheckScript("x=P:13+Q:1;", none).Ok());
    // The channel limit comes from the second argument of MakeScriptVocabulary, so it still holds
    // with no rows at all. A bare name stays unknown, since just the channel marks it as a value.
    EXPECT_EQ(CheckScript("x=P:14;", none).errorPosition, 4);
    EXPECT_EQ(CheckScript("x=P;", none).message, "Unknown name");
}

// Walks one instrument through a sequence in which each step builds on the form left by the step
// before, so the order of the lines matters.
TEST(ScriptFormCommands, FormIsCheckedKeptAndReadBack)
{
    Instrument inst = MakeInstrument("VXM240");
    inst.ExecuteLine("FRMT 0");
    // The factory script until one is written.
    EXPECT_EQ(inst.ExecuteLine("*TST? 10"), "\"EFF.%\",\"PLOSS.W\"\n");
    // "*TST? 5" answers the error position, -1 for none, and "*TST? 4" the message. Answers to
    // commands on one line come back joined by ";" with a single line feed at the end.
    EXPECT_EQ(inst.ExecuteLine("*TST? 5;*TST? 4"), "-1;\"No error\"\n");
    EXPECT_EQ(inst.ExecuteLine("VAR? (0:1)"), "95.5,48.25\n");

    EXPECT_EQ(inst.ExecuteLine("FORM \"x=1;\n$a=2;\ny.V=$a;\""), "");
    EXPECT_EQ(inst.ExecuteLine("*TST? 5;*TST? 4"), "-1;\"No error\"\n");
    EXPECT_EQ(inst.ExecuteLine("*TST? 10"), "\"x\",\"y.V\"\n");
    EXPECT_EQ(inst.ExecuteLine("FORM?"), "\"x=1;\n$a=2;\ny.V=$a;\"\n");
    EXPECT_EQ(inst.ExecuteLine("VAR? (1:1)"), "0\n");
    // VAR? takes an inclusive range counted from 0. The form defines x and y.V, indices 0 and 1,
    // so index 2 gives no answer and leaves its error in the queue.
    EXPECT_EQ(inst.ExecuteLine("VAR? (2:2)"), "");
    // Reading with ERRALL? also empties the queue, which is why the later reads see only what came
    // after this one.
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "-222,\"Data out of range\"\n");

    // A wrong script is kept for the user to mend and defines nothing; the checker's verdict
    // waits for "*TST? 4/5", the error queue stays empty.
    EXPECT_EQ(inst.ExecuteLine("FORM \"x=1;\ny=2;\nz=Q:99;\""), "");
    // The position counts from the first byte after the opening quote: two lines of five bytes
    // each, then "z=Q:" at 10 to 13, so the channel number 99 starts at 14.
    EXPECT_EQ(inst.ExecuteLine("*TST? 5;*TST? 4"), "14;\"Channel out of range\"\n");
    // With no variables the answer is one empty quoted text, not an empty line.
    EXPECT_EQ(inst.ExecuteLine("*TST? 10"), "\"\"\n");
    EXPECT_EQ(inst.ExecuteLine("FORM?"), "\"x=1;\ny=2;\nz=Q:99;\"\n");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");

    // Not one quoted text: refused, the form stays.
    inst.ExecuteLine("FORM \"a=1;\"INIM");
    inst.ExecuteLine("FORM x=1;");
    inst.ExecuteLine("FORM");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"),
              "-102,\"Syntax error\",-102,\"Syntax error\",-109,\"Missing parameter\"\n");
    EXPECT_EQ(inst.ExecuteLine("FORM?"), "\"x=1;\ny=2;\nz=Q:99;\"\n");

    // The empty form clears it. A reset leaves the form in the memory, and so does the freeze
    // of the measuring values before a problem report ("INIM").
    inst.ExecuteLine("form \"\"");
    EXPECT_EQ(inst.ExecuteLine("FORM?;*TST? 10;*TST? 5"), "\"\";\"\";-1\n");
    inst.ExecuteLine("FORM \"x=1;\"");
    inst.ExecuteLine("*RST");
    EXPECT_EQ(inst.ExecuteLine("FORM?;*TST? 10"), "\"x=1;\";\"x\"\n");
    inst.ExecuteLine("INIM");
    // The form, its variables and the checker's verdict are all read again, to show that neither
    // command changed one without the others.
    EXPECT_EQ(inst.ExecuteLine("FORM?;*TST? 10;*TST? 5;*TST? 4"),
              "\"x=1;\";\"x\";-1;\"No error\"\n");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");
}

TEST(ScriptFormCommands, TheTextBetweenTheQuotesIsKeptByteForByte)
{
    // A form must not be trimmed, split at its semicolon or have its line ends converted on the
    // way in or out, since the answer is compared with the very bytes sent.
    Instrument inst = MakeInstrument("VXM360");
    inst.ExecuteLine("FRMT 0");
    // Blanks at both ends, CR LF and tabs inside, a semicolon, bytes above 127: all kept, and
    // "FORM?" gives them back quoted on one line.
    const std::string form = "  x=1; \r\n\t# \xB0 \xE4\n  ";
    inst.ExecuteLine("FORM \"" + form + "\"");
    EXPECT_EQ(inst.ExecuteLine("FORM?"), "\"" + form + "\"\n");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");
    // The motor plug-in's script as it comes through the line reader, with its line ends.
    inst.ExecuteLine(std::string("FORM \"") + kMotorScript + "\"");
    EXPECT_EQ(inst.ExecuteLine("FORM?"), std::string("\"") + kMotorScript + "\"\n");
}

// Writing a form and checking it are two separate judgements. The first puts errors in the queue
// read by ERRALL?, the second answers through "*TST? 4/5". A name followed by "(" counts as a
// function call even with a blank between, so "P (1)" is refused, while the keyword if and text in
// a comment are not looked at as calls.
TEST(ScriptFormCommands, WritingAFormJudgesOnlyFunctionsAndRegisters)
{
    const struct
    {
        const char* model;
        std::string form;
        // The expected answer to ERRALL? without its line feed. The out-of-range cases include a
        // register number far beyond a 32-bit int, which must be refused and not wrap round to a
        // valid one.
        const char* errors;
    } cases[] = {
        // What the checker finds wrong but the instrument takes when the form is written.
        {"VXM240", "y=x;z=Q:99;w=3.14.15;", "0,\"No error\""},
        {"VXM12", kMotorScript, "0,\"No error\""}, // P:13 is no channel of a VXM12
        {"VXM360", "a=1;b=1;c=1;d=1;e=1;g=1;h=1;k=1;m=1;o=1;p=1;q=1;r=1;", "0,\"No error\""},
        // Functions: the database's and the language's are known, others refused.
        {"VXM240", "x=torque(1,2,3,4,5,6,7,8,9)+abs(-1)+max(1,2);", "0,\"No error\""},
        {"VXM240", "x=foo(1);", "-200,\"Execution error\""},
        {"VXM240", "x=P (1);", "-200,\"Execution error\""},
        {"VXM240", "# bar(1) in a comment\nx=1;", "0,\"No error\""},
        {"VXM240", "if (x>1) y=1; fi", "0,\"No error\""},
        // Registers: v0 to v7 on a VXM12, v0 to v11 on the others; units and locals are no
        // registers.
        {"VXM12", "v7=1;", "0,\"No error\""},
        {"VXM12", "v8=1;", "-222,\"Data out of range\""},
        {"VXM240", "v11=v0+1;", "0,\"No error\""},
        {"VXM360", "x=v12;", "-222,\"Data out of range\""},
        {"VXM240", "x.v12=$v99;", "0,\"No error\""},
        {"VXM240", "x=v99999999999999999999;", "-222,\"Data out of range\""},
    };
    for (const auto& c : cases)
    {
        // A new instrument for each case keeps the error queue and the form of one case out of the
        // next.
        Instrument inst = MakeInstrument(c.model);
        inst.ExecuteLine("FORM \"" + c.form + "\"");
        EXPECT_EQ(inst.ExecuteLine("ERRALL?"), std::string(c.errors) + "\n")
            << c.model << " " << c.form;
        EXPECT_EQ(inst.ExecuteLine("FORM?"), "\"" + c.form + "\"\n") << "kept all the same";
    }
}

// Hiding a command by its upper-case name also takes the lower-case function torque away from
// scripts. The motor script calls both torque and speed; the second form shows that speed alone is
// still accepted, so the error comes from torque.
TEST(ScriptFormCommands, AHiddenFunctionIsRefused)
{
    CommandSetOptions options;
    options.database = Rows("VXM240");
    options.hidden = {"TORQUE"};
    InstrumentConfig config;
    Instrument inst(config, BuildCommandTable(options));
    inst.ExecuteLine(std::string("FORM \"") + kMotorScript + "\"");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "-200,\"Execution error\"\n");
    inst.ExecuteLine("FORM \"n=speed(1,2,3,4,5,6,7,8,9,10);\"");
    EXPECT_EQ(inst.ExecuteLine("ERRALL?"), "0,\"No error\"\n");
}

TEST(ScriptFormCommands, ChannelsFollowTheModel)
{
    for (const char* model : {"VXM12", "VXM240", "VXM360"})
    {
        Instrument inst = MakeInstrument(model, true);
        // The limit is read from the model table, so the test follows a change there. The form
        // with the last channel must pass and the one with the next must fail.
        const int last = FindModel(model)->scriptChannels;
        inst.ExecuteLine("FORM \"a=P:" + std::to_string(last) + ";\"");
        EXPECT_EQ(inst.ExecuteLine("*TST? 5"), "-1\n") << model;
        inst.ExecuteLine("FORM \"a=P:" + std::to_string(last + 1) + ";\"");
        // In "a=P:" the channel number starts at offset 4, however many digits it has, so the same
        // position is right for every model.
        EXPECT_EQ(inst.ExecuteLine("*TST? 5"), "4\n") << model;
    }
}
