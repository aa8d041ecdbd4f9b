// Groups, channels and options of the configuration device against the simulated instrument
// of each model, in text answers ("FRMT 0") as the configuration tool and the sampling job
// ask them.
#include "tests/controller/device/modelsim.h"

#include <gmock/gmock.h>

using namespace yrk;
using namespace yrk::test;
using testing::ElementsAre;

namespace
{

std::vector<std::string> Preset(const std::string& name, const std::string& value)
{
    return {"--set", name + "=" + value};
}

// Flattens the pairs in their order: two settings become four words, "--set", "channels=...",
// "--set", "wiring=...".
std::vector<std::string> Presets(std::vector<std::pair<std::string, std::string>> sets)
{
    std::vector<std::string> args;
    for (const auto& [name, value] : sets)
        for (const auto& a : Preset(name, value))
            args.push_back(a);
    return args;
}

} // namespace

TEST(ConfigDeviceChannels, VXM360ChannelsFromIdentitiesAndWiring)
{
    // Channel 2 is left out of the installed ones, and the two wiring numbers answer "WIRE? 0" and
    // "WIRE? 1". The 3 adds channels 9, 10, 11 and 15 to the list; the -1 adds none.
    ModelOnSim m("VXM360", false, Presets({{"channels", "1,3,4,5,6,7,8"}, {"wiring", "3,-1"}}));
    std::vector<int> channels;
    m.Dev().QueryChannels(channels);
    EXPECT_THAT(channels, ElementsAre(1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15));
    EXPECT_THAT(m.Sent(), ElementsAre("IDNI1?", "IDNI2?", "IDNI3?", "IDNI4?", "IDNI5?", "IDNI6?",
                                      "IDNI7?", "IDNI8?", "WIRE? 0", "WIRE? 1"));
    // The cache answers until the connection is closed.
    std::vector<int> again;
    m.Dev().QueryChannels(again);
    EXPECT_EQ(again, channels);
    EXPECT_EQ(m.Dev().GetChannelCount(), 11);
    // The ten queries checked above do not show up again: Sent() gives the lines since it was last
    // asked, so an empty result means that neither call reached the instrument.
    EXPECT_TRUE(m.Sent().empty());
    m.Dev().Close();
    ASSERT_EQ(m.Dev().Connect(), 0);
    // The language is selected again for the new connection, since the queries counted below are
    // the short ones. Mark comes last so that whatever connecting and selecting send is not
    // counted among the ten.
    m.Dev().SetLanguage(VXMDevice::kLanguageShort);
    m.Mark();
    EXPECT_EQ(m.Dev().GetChannelCount(), 11);
    // Eight identity queries and two wiring queries, the full set of the first time: closing
    // dropped the cached channels.
    EXPECT_EQ(m.Sent().size(), 10u);
    // The power channels are the installed ones only.
    m.Dev().GetChannelList(channels);
    EXPECT_THAT(channels, ElementsAre(1, 3, 4, 5, 6, 7, 8));
}

TEST(ConfigDeviceChannels, ChannelsAddedByEachWiringAnswer)
{
    // On the VXM240 QueryChannels stays at 1 to 4 and only GetWiringChannels names the added ones.
    // On the VXM360 the added ones are in both lists, while 15, 16 and 17 appear in QueryChannels
    // alone. The group count is the length of the groups list except for "-1,-1", where the list
    // still holds channel 1 and the count is 0.
    struct
    {
        const char* model;
        const char* wiring;
        std::vector<int> query;  // QueryChannels
        std::vector<int> added;  // GetWiringChannels
        std::vector<int> groups; // GetGroupChannels
        int groupCount;
    } cases[] = {
        {"VXM12", "", {1}, {}, {1}, 1},
        {"VXM240", "0", {1, 2, 3, 4}, {}, {1}, 1},
        {"VXM240", "2", {1, 2, 3, 4}, {5, 6}, {1, 4}, 2},
        {"VXM240", "4", {1, 2, 3, 4}, {5, 6, 7}, {1, 4}, 2},
        {"VXM240", "6", {1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12}, {1, 4}, 2},
        {"VXM240", "9", {1, 2, 3, 4}, {}, {1}, 1},
        {"VXM360", "0,0", {1, 2, 3, 4, 5, 6, 7, 8, 15, 17}, {}, {1, 4}, 2},
        {"VXM360", "-1,-1", {1, 2, 3, 4, 5, 6, 7, 8}, {}, {1}, 0},
        {"VXM360",
         "2,15",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 12, 14, 17},
         {9, 10, 12, 14},
         {1, 8, 5, 4},
         4},
        {"VXM360", "9,11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 17}, {9}, {1, 4}, 2},
        {"VXM360", "12,7", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15}, {9, 10, 11}, {1, 5, 4}, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.model << " wiring " << c.wiring);
        // A row without a wiring text passes no "--set" at all, so the simulator keeps its own
        // default.
        ModelOnSim m(c.model, false,
                     *c.wiring ? Preset("wiring", c.wiring) : std::vector<std::string>{});
        // One vector serves all the getters, so each must replace what the call before left in it.
        // For the VXM240 with wiring 0, GetWiringChannels has to empty a list of four.
        std::vector<int> list;
        m.Dev().QueryChannels(list);
        // The comparison includes the order, and the lists are not sorted: for "2,15" channels 12
        // and 14 come after 15 and 16.
        EXPECT_EQ(list, c.query);
        m.Dev().GetWiringChannels(list);
        EXPECT_EQ(list, c.added);
        m.Dev().GetGroupChannels(list);
        EXPECT_EQ(list, c.groups);
        EXPECT_EQ(m.Dev().GetGroupCount(), c.groupCount);
        // The power channels are the physical ones, whatever the wiring adds.
        const std::string model = c.model;
        const std::vector<int> power = model == "VXM12" ? std::vector<int>{1}
                                       : model == "VXM240"
                                           ? std::vector<int>{1, 2, 3, 4}
                                           : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8};
        m.Dev().GetChannelList(list);
        EXPECT_EQ(list, power);
    }
}

TEST(ConfigDeviceGroups, WiringQueriesOfEachModelAndLanguage)
{
    {
        ModelOnSim m("VXM12", false);
        EXPECT_EQ(m.Dev().GetGroupCount(), 1);
        // The single group of this model is known without asking the instrument.
        EXPECT_TRUE(m.Sent().empty());
    }
    {
        ModelOnSim m("VXM240", false, Preset("wiring", "6"));
        EXPECT_EQ(m.Dev().GetGroupCount(), 2);
        std::vector<int> added;
        m.Dev().GetWiringChannels(added);
        // The group count asks with the group's index and the wiring channels ask without it, so
        // the two lines appear in the order of the two calls above.
        EXPECT_THAT(m.Sent(), ElementsAre("WIRE? 0", "WIRE?"));
    }
    {
        // The SCPI forms when the short language is not selected.
        ModelOnSim m("VXM360", false);
        m.Dev().SetLanguage(0);
        // Drops what was sent up to here, so that only the queries made after the change of
        // language are compared.
        m.Mark();
        EXPECT_EQ(m.Dev().GetGroupCount(), 2);
        EXPECT_THAT(m.Sent(), ElementsAre(":SENS:WIR? 0", ":SENS:WIR? 1"));
    }
}

TEST(ConfigDeviceGroups, AFailedWiringQueryGivesMinusOneAndKeepsWhatWasCollected)
{
    // An object of the VXM360 on an instrument with one wiring group only: "WIRE? 1" is
    // refused and not answered.
    ModelOnSim m("VXM240", false, Preset("wiring", "2"), "VXM360");
    // The first query is answered, yet the count is not a partial 1: one failed query makes the
    // whole result -1.
    EXPECT_EQ(m.Dev().GetGroupCount(), -1);
    std::vector<int> added;
    m.Dev().GetWiringChannels(added);
    // Wiring 2 from the answered "WIRE? 0", counted on from the eight channels of the VXM360
    // object. The VXM240's own object gives 5 and 6 for the same wiring.
    EXPECT_THAT(added, ElementsAre(9, 10));
}

TEST(ConfigDeviceOptions, ListingOfEachModel)
{
    ModelOnSim m12("VXM12", false);
    const wxArrayString l12 = m12.Dev().QueryOptions();
    EXPECT_THAT(m12.Sent(), ElementsAre("OPTN?"));
    // The list alternates label and value, so an odd length would mean a label without its value.
    ASSERT_EQ(l12.size() % 2, 0u);
    EXPECT_EQ(l12.size(), 20u); // ten options of the VXM12
    EXPECT_EQ(l12[0], "Harmonic analysis: ");
    EXPECT_EQ(l12[1], "yes");
    // The device keeps the lines of the last query, and GetOptionLines hands them out.
    EXPECT_EQ(m12.Dev().GetOptionLines(), l12);

    ModelOnSim m360("VXM360", false, Preset("channels", "1,2,3,4,5,6"));
    const wxArrayString l360 = m360.Dev().QueryOptions();
    // Stops the test before the indexes below: size() is unsigned, and size() - 4 of a shorter
    // list would wrap to a huge number.
    ASSERT_GE(l360.size(), 4u);
    // 23 named options, then the two counts.
    EXPECT_EQ(l360.size(), 2u * 23u + 4u);
    // Counted from the end, so these four checks hold however many named options come before them.
    EXPECT_EQ(l360[l360.size() - 4], "Number of power channels: ");
    EXPECT_EQ(l360[l360.size() - 3], "6");
    EXPECT_EQ(l360[l360.size() - 2], "Number of DSP-Boards: ");
    EXPECT_EQ(l360[l360.size() - 1], "2");
}

TEST(ConfigDeviceOptions, NoInstalledOptionListsEveryOptionWithNo)
{
    for (const char* model : {"VXM12", "VXM240"})
    {
        SCOPED_TRACE(model);
        ModelOnSim m(model, false, Preset("options", "0"));
        const wxArrayString lines = m.Dev().QueryOptions();
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(lines.empty());
        // Values stand at the odd indexes; the label before each one names the option when a check
        // fails.
        for (size_t i = 1; i < lines.size(); i += 2)
            EXPECT_EQ(lines[i], "no") << lines[i - 1];
    }
    // A failed query lists no option as installed either.
    ModelOnSim m("VXM240", false, {"--hide", "OPTN"});
    const wxArrayString lines = m.Dev().QueryOptions();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[1], "no");
}

TEST(ConfigDeviceNames, CommandListOfTheSimulatedInstrument)
{
    for (const char* model : {"VXM12", "VXM360"})
    {
        SCOPED_TRACE(model);
        // Hiding CYCL takes it out of the simulator's command list, which shows below that the
        // names come from the instrument's answer and not from a fixed table.
        ModelOnSim m(model, true, {"--hide", "CYCL"});
        wxArrayString names;
        ASSERT_EQ(m.Dev().QuerySettingNames(names), 0);
        EXPECT_NE(names.Index("FILT"), wxNOT_FOUND);
        EXPECT_NE(names.Index("GMEM"), wxNOT_FOUND);
        EXPECT_EQ(names.Index("CYCL"), wxNOT_FOUND);
        // Compares two truths: IDNI has to be listed by the VXM360 and has to be missing on the
        // VXM12.
        EXPECT_EQ(names.Index("IDNI") != wxNOT_FOUND, std::string(model) == "VXM360");
        EXPECT_THAT(m.Sent(), ElementsAre("shead? 1"));
    }
}
