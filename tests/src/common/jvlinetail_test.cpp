// The test doors' command reader: a line counts only once its end is written, each line once,
// whatever the file's chunks.
#include "src/common/jvlinetail.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <filesystem>

using yrk::JVLineTail;

TEST(JVLineTail, HandsOnWholeLinesOnceAndWaitsForAnUnfinishedOne)
{
    const std::string folder = yrk::test::MakeTempDir("linetail");
    const std::string path = folder + "/control";
    JVLineTail tail{wxString::FromUTF8(path)};
    EXPECT_TRUE(tail.TakeLines().empty()) << "no file yet";

    // Closing the file after each piece flushes it, so the next TakeLines sees exactly what was
    // appended.
    auto append = [&](const std::string& text)
    {
        FILE* f = std::fopen(path.c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    // Blanks around a line are trimmed, those inside it stay, and the empty line is dropped. "sto"
    // has no line end yet: it is held back until "precord" and its end arrive, and then comes out
    // as the single line "stoprecord".
    append("  start \n\nrecord /tmp/a b.jvr\nsto");
    EXPECT_EQ(tail.TakeLines(), (std::vector<wxString>{"start", "record /tmp/a b.jvr"}));
    EXPECT_TRUE(tail.TakeLines().empty()) << "nothing new, the half line waits";
    append("precord\n\xC3\xA4nderung\n");
    EXPECT_EQ(tail.TakeLines(),
              (std::vector<wxString>{"stoprecord", wxString::FromUTF8("\xC3\xA4nderung")}));
    std::filesystem::remove_all(folder);
}
