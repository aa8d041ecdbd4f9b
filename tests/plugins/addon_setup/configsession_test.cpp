// What the configuration plug-in does about the controller's mode switches, without a display:
// each sequence of switches (this plug-in exclusive or not, a step taken where the frame is
// free) with the steps it gives; and the refusal texts.
#include <gtest/gtest.h>

#include <string>

#include "plugins/addon_setup/core/jvconfigsession.h"

using namespace yrk;

namespace
{

// "x": a switch into exclusive mode for this plug-in, "o": any other mode, "|": the frame takes
// its step. The steps as letters: - none, B build, R rebuild, E end.
std::string Steps(const std::string& script)
{
    JVConfigSession session;
    std::string steps;
    for (char c : script)
    {
        if (c == 'x' || c == 'o')
            session.OnModeChanged(c == 'x');
        else if (c == '|')
            switch (session.Next())
            {
            case JVConfigStep::None:
                steps += '-';
                break;
            case JVConfigStep::Build:
                steps += 'B';
                break;
            case JVConfigStep::Rebuild:
                steps += 'R';
                break;
            case JVConfigStep::End:
                steps += 'E';
                break;
            }
    }
    return steps;
}

} // namespace

TEST(ConfigSession, StepsForEachSequenceOfSwitches)
{
    const struct
    {
        const char* script;
        const char* steps;
        const char* why;
    } cases[] = {
        {"|", "-", "nothing announced yet"},
        {"x|", "B", "the grant builds"},
        {"o|x|", "-B", "the mode sent right after the hello does not end the plug-in"},
        {"oo|o|x|", "--B", "nor do further switches before the grant (the stop before it)"},
        {"x|o|", "BE", "leaving exclusive after holding it ends the plug-in"},
        {"x|x|", "BR", "a second grant makes the four pages again"},
        {"x|x|x|", "BRR", "and so does every further one"},
        {"xx|", "B", "two grants before the frame was free: built once"},
        {"x|xx|", "BR", "two further grants at once: rebuilt once"},
        {"xo|", "E", "granted and taken away before the frame acted: ends"},
        {"x|ox|", "BE", "taken away, then granted again: ended all the same"},
        {"x|o||x|", "BEEE", "the end stays"},
        {"ox|", "B", "the grant after the hello's mode, before the frame existed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Steps(c.script), c.steps) << c.script << ": " << c.why;
}

TEST(ConfigSession, TheRefusalsSayWhy)
{
    const struct
    {
        uint32_t status;
        const char* text;
    } cases[] = {
        {2, "Juvano did not answer, or it is closing its plugins."},
        {3, "Juvano does not give exclusive access in its present mode."},
        {4, "Juvano is recording or showing a recording."},
        {5, "Another plugin has exclusive access to the VXM. Close it first."},
        {12, "No VXM is connected to Juvano."},
        {6, "Juvano refused exclusive access (code 6)."},
        {4294967295u, "Juvano refused exclusive access (code 4294967295)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JVExclusiveRefusalText(c.status), c.text) << c.status;
}
