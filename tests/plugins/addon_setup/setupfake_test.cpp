// The configuration plug-in against a fake controller whose instrument is the simulator's core:
// the grant that comes while the plug-in still waits for its status answer (and the shared mode
// sent right after the hello before it) still builds the four pages; a second grant makes the
// four pages again instead of adding four more; leaving exclusive after holding it ends the
// plug-in with its goodbye; every refusal is told to the user and ends the plug-in.
#include "tests/plugins/addon_setup/setupfake.h"

using namespace setuptest;

namespace
{

bool Built(const std::string& state, int starts)
{
    return Field(state, "starts") == std::to_string(starts) && Field(state, "built") == "1";
}

} // namespace

TEST(SetupFake, TheGrantDuringTheStatusWaitBuildsAndASecondGrantKeepsFourPages)
{
    FakeHost host("VXM360", 41, 0, /*grantEarly=*/true);
    ASSERT_TRUE(host.Start());
    std::string state = host.WaitState([](const std::string& s) { return Built(s, 1); });
    ASSERT_TRUE(Built(state, 1)) << state << host.Plugin().NotesText();
    EXPECT_EQ(Field(state, "tabs"), "4");
    EXPECT_EQ(Quoted(state, "tabnames"), "Measure|Ranges|Misc.|IO Settings");
    EXPECT_EQ(Field(state, "exclusive"), "1");
    EXPECT_EQ(Field(state, "polling"), "1");
    EXPECT_EQ(Quoted(state, "title"), "Configuration (ID: 41)")
        << "the registration came early too";
    for (const char* line : {":SYST:LANG YRK", "*CLS;FRMT 0", "*tst? 12", "*tst? 13", "*tst? 14",
                             "*tst? 15", "*tst? 16"})
        EXPECT_EQ(host.CountLines(line), 1u) << line;
    ASSERT_TRUE(host.WaitForLine("*tst? 12;errall?")) << "polling";

    // A second grant: the same four pages, each asked for again.
    host.Grant();
    state = host.WaitState([](const std::string& s) { return Built(s, 2); });
    ASSERT_TRUE(Built(state, 2)) << state;
    EXPECT_EQ(Field(state, "tabs"), "4");
    EXPECT_EQ(Quoted(state, "tabnames"), "Measure|Ranges|Misc.|IO Settings");
    EXPECT_EQ(Field(state, "polling"), "1");
    for (const char* line : {"*tst? 13", "*tst? 14", "*tst? 15", "*tst? 16"})
        EXPECT_EQ(host.CountLines(line), 2u) << line;

    // Leaving exclusive after holding it: the plug-in says goodbye and ends.
    host.Send(8);
    EXPECT_EQ(host.WaitForExit(), 0) << host.Plugin().NotesText();
    EXPECT_EQ(host.CountCodes(19), 1u) << "the goodbye";
}

TEST(SetupFake, AGrantAfterTheStatusAnswerBuildsAndOtherModesBeforeItAreIgnored)
{
    FakeHost host("VXM12", 3, 0, /*grantEarly=*/false);
    ASSERT_TRUE(host.Start());
    // The status was answered; modes before the grant mean nothing to the plug-in.
    ASSERT_TRUE(host.WaitForCode(6));
    host.Send(23);
    host.Send(8);
    std::string state = host.Plugin().State();
    EXPECT_EQ(Field(state, "starts"), "0") << state;
    EXPECT_EQ(Field(state, "tabs"), "0");
    host.Grant();
    state = host.WaitState([](const std::string& s) { return Built(s, 1); });
    ASSERT_TRUE(Built(state, 1)) << state;
    EXPECT_EQ(Field(state, "tabs"), "4");
    // Closed by the user: File, Exit.
    EXPECT_EQ(host.Plugin().Command("menu 6000"), "done menu 6000");
    EXPECT_EQ(host.WaitForExit(), 0);
    EXPECT_EQ(host.CountCodes(19), 1u);
}

TEST(SetupFake, ARefusedStartSaysWhyAndEnds)
{
    const struct
    {
        uint32_t status;
        const char* why;
    } cases[] = {
        {2, "Juvano did not answer, or it is closing its plugins."},
        {3, "Juvano does not give exclusive access in its present mode."},
        {4, "Juvano is recording or showing a recording."},
        {5, "Another plugin has exclusive access to the VXM. Close it first."},
        {12, "No VXM is connected to Juvano."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        FakeHost host("VXM240", 9, c.status, false);
        ASSERT_TRUE(host.Start());
        EXPECT_NE(host.WaitForExit(), -1) << "the plug-in ends";
        const std::string notes = host.Plugin().NotesText();
        EXPECT_NE(notes.find("box Configuration: The remote configuration cannot start.\n" +
                             std::string(c.why)),
                  std::string::npos)
            << notes;
        EXPECT_EQ(host.CountCodes(19), 1u) << "the goodbye";
        EXPECT_EQ(host.CountCodes(18), 0u) << "nothing sent to the instrument";
    }
}

TEST(SetupFake, AnInstrumentWithoutMenusGetsTheNoticeAndIsNeverPolled)
{
    FakeHost host("VXM360", 7, 0, /*grantEarly=*/false, {{"menus", "0"}});
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(host.WaitForCode(6));
    host.Grant();
    std::string state =
        host.WaitState([](const std::string& s) { return Field(s, "starts") == "1"; });
    ASSERT_EQ(Field(state, "starts"), "1") << state << host.Plugin().NotesText();
    EXPECT_EQ(Field(state, "notice"), "1");
    EXPECT_EQ(Field(state, "tabs"), "0");
    EXPECT_EQ(Field(state, "polling"), "0") << "its timer never runs";
    EXPECT_EQ(host.CountLines("*tst? 12"), 1u) << "the support test only";
    EXPECT_EQ(host.CountLines("*tst? 13"), 0u);
}
