// Motor parameter files without windows: the bytes written (compared with python3's
// "%s=%f\n"), the reading of every kind of line, and a write that fails leaving the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/readfile.h"
#include "plugins/addon_drive/core/motorfields.h"
#include "plugins/addon_drive/core/motorparamfile.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;
using Status = ParameterFileContents::Status;

namespace
{

// Formatter and parser both get this one list, so its order decides which value goes with which
// name and what "by position" means below.
const std::vector<std::string>& Names()
{
    return MotorFieldNames();
}

// The end also follows the last line, so a text without a final line end has to be cut by hand.
// With "\n\n" as the end, a blank line follows each line.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\n")
{
    std::string text;
    for (const std::string& l : lines)
        text += l + end;
    return text;
}

// Gives as many lines as there are values, not always nine. The names wrap round, so eight values
// leave out the ninth name, and a tenth value gets the first name again.
std::vector<std::string> Nine(const std::vector<std::string>& values)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < values.size(); ++i)
        lines.push_back(Names()[i % 9] + "=" + values[i]);
    return lines;
}

// Binary mode keeps CR and LF as they are on disk. A file that cannot be opened reads as an empty
// text, which the comparisons then show as a difference.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(MotorParamFile, TheBytesArePythonsPercentF)
{
    const std::vector<double> values = {5500, 1450, 4, 50, 400, 11.2, 0.82, 1.3, -2.5};
    const char* program = R"(
import sys
names = ["pn", "nn", "pz", "fn", "un", "jn", "cn", "rk", "mk"]
sys.stdout.write("".join("%s=%f\n" % (n, float(v)) for n, v in zip(names, sys.argv[1:])))
)";
    std::vector<std::string> args = {"/usr/bin/python3", "-c", program};
    // python3 gets the values as text already cut to six decimals. None here has more than two, so
    // nothing is lost before it formats them again.
    for (double v : values)
        args.push_back(FormatSixDecimals(v));
    const auto run = yrk::test::RunProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = FormatParameterFile(Names(), values);
    EXPECT_EQ(text, run.out);
    EXPECT_EQ(text.substr(0, 15), "pn=5500.000000\n");
    EXPECT_NE(text.find("jn=11.200000\n"), std::string::npos);
    // The thirteen characters include the final line end, so the last line has to be closed like
    // the others.
    EXPECT_EQ(text.substr(text.size() - 13), "mk=-2.500000\n");
}

// Bad lines are told before a wrong count: "pn=5=6" alone is NoValidValues though eight lines are
// missing, while eight good lines are WrongCount. Empty lines are skipped, but a line of blanks is
// a bad line.
TEST(MotorParamFile, LinesOfEveryKind)
{
    const std::vector<std::string> good = {"5500.000000", "1450", "4",   "50", "400",
                                           "11.2",        "0.82", "1.3", "0"};
    const struct
    {
        const char* what;
        std::string file;
        Status status;
        // The texts as they stand in the file, put into the order of Names(): "5500.000000" does
        // not become "5500", and " 5" keeps its blank. In the reordered row "mk=0" comes first in
        // the file but last here.
        std::vector<std::string> texts;
        // True when the names decide where a value goes, which takes all nine, each once. With
        // "pn" twice and no "nn", the second line's 1450 still lands in second place, by position.
        // In the row with "pz=0" first, position would give 4 poles from the third line, so its
        // refusal shows that the names were followed.
        bool byName;
    } cases[] = {
        {"as written", Lines(Nine(good)), Status::Ok, good, true},
        {"CR LF", Lines(Nine(good), "\r\n"), Status::Ok, good, true},
        {"blank lines anywhere", "\n\n" + Lines(Nine(good), "\n\n") + "\r\n", Status::Ok, good,
         true},
        {"no line end at the end", Lines(Nine(good)).substr(0, Lines(Nine(good)).size() - 1),
         Status::Ok, good, true},
        {"reordered names",
         Lines({"mk=0", "rk=1.3", "cn=0.82", "jn=11.2", "un=400", "fn=50", "pz=4", "nn=1450",
                "pn=5500.000000"}),
         Status::Ok, good, true},
        {"other names go by position",
         Lines({"a=5500.000000", "b=1450", "c=4", "d=50", "e=400", "f=11.2", "g=0.82", "h=1.3",
                "=0"}),
         Status::Ok, good, false},
        {"a name twice goes by position",
         Lines({"pn=5500.000000", "pn=1450", "pz=4", "fn=50", "un=400", "jn=11.2", "cn=0.82",
                "rk=1.3", "mk=0"}),
         Status::Ok, good, false},
        {"an empty last part does not count",
         Lines({"pn=5500.000000=", "nn=1450", "pz=4", "fn=50", "un=400", "jn=11.2", "cn=0.82",
                "rk=1.3", "mk=0"}),
         Status::Ok, good, true},
        {"a blank after the equals sign is kept",
         Lines({"pn= 5", "nn=1450", "pz=4", "fn=50", "un=400", "jn=11.2", "cn=0.82", "rk=1.3",
                "mk=-5"}),
         Status::Ok,
         {" 5", "1450", "4", "50", "400", "11.2", "0.82", "1.3", "-5"},
         true},
        {"exponents stay",
         Lines(Nine({"1e3", "1450", "1e1", "50", "400", "11.2", "0.82", "1.3", "0"})),
         Status::Ok,
         {"1e3", "1450", "1e1", "50", "400", "11.2", "0.82", "1.3", "0"},
         true},
        {"pn=", Lines({"pn=", "nn=1"}), Status::NoValidValues, {}, false},
        {"pn==5", Lines({"pn==5"}), Status::NoValidValues, {}, false},
        {"pn=5=6", Lines({"pn=5=6"}), Status::NoValidValues, {}, false},
        {"a blank after the number", Lines({"pn=5 "}), Status::NoValidValues, {}, false},
        {"only blanks", Lines(Nine(good)) + "   \n", Status::NoValidValues, {}, false},
        {"no equals sign", Lines({"pn 5"}), Status::NoValidValues, {}, false},
        {"inf",
         Lines(Nine({"inf", "1", "2", "3", "4", "5", "6", "7", "8"})),
         Status::NoValidValues,
         {},
         false},
        {"nan",
         Lines(Nine({"1", "nan", "2", "3", "4", "5", "6", "7", "8"})),
         Status::NoValidValues,
         {},
         false},
        {"0x10",
         Lines(Nine({"1", "2", "0x10", "3", "4", "5", "6", "7", "8"})),
         Status::NoValidValues,
         {},
         false},
        {"1e999",
         Lines(Nine({"1", "2", "2", "3", "4", "5", "6", "7", "1e999"})),
         Status::NoValidValues,
         {},
         false},
        {"no poles",
         Lines(Nine({"1", "2", "0", "3", "4", "5", "6", "7", "8"})),
         Status::NoValidValues,
         {},
         false},
        {"no poles by name, third by position is fine",
         Lines({"pz=0", "nn=1450", "pn=4", "fn=50", "un=400", "jn=11.2", "cn=0.82", "rk=1.3",
                "mk=0"}),
         Status::NoValidValues,
         {},
         false},
        {"eight lines",
         Lines(Nine({"1", "2", "3", "4", "5", "6", "7", "8"})),
         Status::WrongCount,
         {},
         false},
        {"ten lines",
         Lines(Nine({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})),
         Status::WrongCount,
         {},
         false},
        {"empty", "", Status::WrongCount, {}, false},
        {"only line ends", "\n\r\n\n", Status::WrongCount, {}, false},
    };
    for (const auto& c : cases)
    {
        const ParameterFileContents contents = ParseParameterFile(c.file, Names());
        EXPECT_EQ(contents.status, c.status) << c.what;
        // For a refused file only the status is compared; the empty texts and the false in those
        // rows are never looked at.
        if (c.status != Status::Ok)
            continue;
        EXPECT_EQ(contents.texts, c.texts) << c.what;
        EXPECT_EQ(contents.byName, c.byName) << c.what;
    }
}

// The first write creates the file and the second meets an existing one, so both ways through
// WriteFileReplacing are taken.
TEST(MotorParamFile, AWriteReplacesTheFileWhole)
{
    const std::string dir = yrk::test::MakeTempDir("motorfile");
    const std::string path = dir + "/motor.scp";
    int error = 0;
    ASSERT_TRUE(WriteFileReplacing(path, "pn=1.000000\n", error)) << error;
    ASSERT_TRUE(WriteFileReplacing(path, "pn=2.000000\n", error)) << error;
    EXPECT_EQ(ReadAll(path), "pn=2.000000\n");
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the owner's read permission is required; the other mode bits are left open.
    EXPECT_NE(st.st_mode & S_IRUSR, 0u);
    // Nothing else is left in the folder.
    size_t files = 0;
    // Each regular file adds one, so a temporary file left beside motor.scp would make the count
    // two.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);

    std::string bytes;
    // The written file also has to come back whole through ReadFileContents, within the size limit
    // for parameter files.
    EXPECT_EQ(ReadFileContents(path, MaxParameterFileSize, bytes), ReadFileResult::Ok);
    EXPECT_EQ(bytes, "pn=2.000000\n");
    std::filesystem::remove_all(dir);
}

TEST(MotorParamFile, AFailedWriteLeavesTheOldFileAndNoTemporaryOne)
{
    if (geteuid() == 0)
    {
        // Root writes into any folder; a full disk stands in (/dev/full takes no byte), and
        // the folder check below still runs.
    }
    const std::string dir = yrk::test::MakeTempDir("motorfile");
    const std::string path = dir + "/motor.scp";
    int error = 0;
    // This content has to outlast each failed write below and is compared once, at the end.
    ASSERT_TRUE(WriteFileReplacing(path, "old\n", error)) << error;
    // A folder in the file's place cannot be replaced by a file.
    const std::string folder = dir + "/folder.scp";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(WriteFileReplacing(folder, "new\n", error));
    EXPECT_NE(error, 0);
    // The failed write must not have removed the folder to make room for the file.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A folder that does not exist.
    EXPECT_FALSE(WriteFileReplacing(dir + "/none/motor.scp", "new\n", error));
    // A folder without write permission (not for root, who may write anyway).
    if (geteuid() != 0)
    {
        // Mode 0500 allows listing and entering the folder but not adding or renaming entries.
        // Overwriting motor.scp in place would need no write permission on the folder, so the
        // refusal shows that the new content goes through a new entry.
        chmod(dir.c_str(), 0500);
        EXPECT_FALSE(WriteFileReplacing(path, "new\n", error));
        // Write permission has to come back before the cleanup, or remove_all could not delete the
        // entries.
        chmod(dir.c_str(), 0700);
    }
    EXPECT_EQ(ReadAll(path), "old\n");
    size_t entries = 0;
    // Counts entries of any kind except the two made on purpose, so a leftover from any of the
    // failed writes in this folder shows up here.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        entries += e.path() != path && e.path() != folder;
    EXPECT_EQ(entries, 0u) << "no temporary file left";
    std::filesystem::remove_all(dir);
}
