// What `scripts/setup --app` builds (the target juvano_app) is what the demo runs: every program
// build/app/ lays out and the GPIB test double in build/lib/ beside it, and nothing of the tests.
// A program placed in build/app/ without the target would be missing on a demo's fresh clone; a
// test's program in the target would be built before the demo shows anything.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{

const fs::path kBinary = JUVANO_BINARY_DIR;
const fs::path kApp = JUVANO_APP_DIR;

// The programs and shared libraries juvano_app builds, as the configuration wrote them.
std::set<fs::path> TargetPrograms()
{
    std::set<fs::path> programs;
    std::ifstream in(kBinary / "juvano_app_programs.txt");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            programs.insert(fs::path(line).lexically_normal());
    return programs;
}

bool IsElf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && magic[0] == '\x7f' && std::string(magic + 1, 3) == "ELF";
}

// The programs of build/app/ (executable ELF files at any depth) and the shared libraries of
// build/lib/.
std::set<fs::path> LaidOutPrograms()
{
    std::set<fs::path> programs;
    for (const auto& entry : fs::recursive_directory_iterator(kApp))
    {
        if (!entry.is_regular_file())
            continue;
        const auto perms = entry.status().permissions();
        if ((perms & fs::perms::owner_exec) != fs::perms::none && IsElf(entry.path()))
            programs.insert(entry.path().lexically_normal());
    }
    const fs::path lib = kBinary / "lib";
    if (fs::is_directory(lib))
        for (const auto& entry : fs::directory_iterator(lib))
            if (entry.is_regular_file() && entry.path().extension() == ".so")
                programs.insert(entry.path().lexically_normal());
    return programs;
}

bool Below(const fs::path& file, const fs::path& dir)
{
    const auto rel = file.lexically_relative(dir.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

TEST(AppTarget, BuildsEveryProgramOfTheApplicationFolderAndNoTestProgram)
{
    const auto target = TargetPrograms();
    ASSERT_FALSE(target.empty()) << "no list of juvano_app's programs in " << kBinary;
    const auto laidOut = LaidOutPrograms();
    // The demo's own steps: simulator, probe, project writer, controller, GPIB test double.
    for (const char* name : {"vxmsim", "vxmprobe", "jvdemoproject", "Juvano"})
        EXPECT_TRUE(laidOut.count((kApp / name).lexically_normal())) << name;
    EXPECT_TRUE(laidOut.count((kBinary / "lib/libgpibdouble.so").lexically_normal()));

    for (const auto& program : laidOut)
        EXPECT_TRUE(target.count(program)) << program
                                           << " is laid out but juvano_app does not "
                                              "build it";
    for (const auto& program : target)
    {
        EXPECT_TRUE(Below(program, kApp) || Below(program, kBinary / "lib"))
            << program << " is built by juvano_app but is no part of build/app or build/lib";
        EXPECT_TRUE(fs::exists(program)) << program;
    }
}

} // namespace
