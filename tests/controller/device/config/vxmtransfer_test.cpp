// Configuration download and upload against the simulated instrument: the progress events,
// what goes on the line for each value, and the values that must not be sent as they stand.
#include "controller/device/tools/yrkeventqueue.h"
#include "tests/controller/device/modelsim.h"

#include <gmock/gmock.h>

#include <atomic>

using namespace yrk;
using test::ModelOnSim;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{

struct Events
{
    std::vector<int> progress;
    std::vector<wxString> progressTexts;
    std::vector<wxString> errors;
};

Events Take(YRKEventQueue& queue)
{
    Events out;
    while (auto event = queue.Next(0))
    {
        if (event->GetEventType() == YRKEVT_STATUS)
        {
            out.progress.push_back(event->GetValue());
            out.progressTexts.push_back(event->GetText());
        }
        else if (event->GetEventType() == YRKEVT_MESSAGE)
        {
            EXPECT_EQ(event->GetValue(), -1);
            out.errors.push_back(event->GetText());
        }
    }
    return out;
}

VXMConfigValue Setting(const char* name, int suffix, int groups, const char* value,
                       bool readOnly = false)
{
    return VXMConfigValue(name, "0;1;2;3;4", suffix, groups, readOnly, 1, value);
}

// The lines that set something: every line but the protocol's own.
std::vector<std::string> SetLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> sets;
    for (const auto& line : lines)
        if (line != ":SYST:LANG YRK" && line != "*CLS" && line != "ERRALL?" && line != "GTL")
            sets.push_back(line);
    return sets;
}

} // namespace

TEST(ConfigTransfer, ProgressComesBeforeEachValueAndGtlAfterANormalEnd)
{
    ModelOnSim m("VXM240", false);
    VXMConfigDevice& dev = m.Dev();
    YRKEventQueue queue;

    // No value: no event, the instrument is still returned to local operation.
    dev.SetConfigValues({});
    EXPECT_EQ(dev.Upload(&queue, nullptr), 0);
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_EQ(m.Sent().back(), "GTL");

    // One value: 50 with the "finished" text, then the value goes out.
    VXMConfigValueArray one;
    one.Add(Setting("CYCL", 0, 0, "0.5"));
    dev.SetConfigValues(one);
    EXPECT_EQ(dev.Upload(&queue, nullptr), 0);
    Events events = Take(queue);
    EXPECT_THAT(events.progress, ElementsAre(50));
    EXPECT_THAT(events.progressTexts, ElementsAre("Upload finished"));
    EXPECT_TRUE(events.errors.empty());
    const std::vector<std::string> sent = m.Sent();
    EXPECT_THAT(SetLines(sent), ElementsAre("CYCL 0.5;*opc?"));
    EXPECT_EQ(sent.back(), "GTL");

    // A read-only value advances the progress but sends nothing.
    VXMConfigValueArray three;
    three.Add(Setting("AVER", 0, 0, "4"));
    three.Add(Setting("*IDN", 0, 0, "YRK,VXM240,1,1.0", true));
    three.Add(Setting("TACR", 0, 1, "3;5"));
    dev.SetConfigValues(three);
    EXPECT_EQ(dev.Upload(&queue, nullptr), 0);
    events = Take(queue);
    EXPECT_THAT(events.progress, ElementsAre(25, 50, 75));
    EXPECT_EQ(events.progressTexts[0],
              "The configuration settings of your VXM device are being uploaded...\n25% finished");
    EXPECT_EQ(events.progressTexts[2], "Upload finished");
    EXPECT_THAT(SetLines(m.Sent()), ElementsAre("AVER 4;*opc?", "TACR 3 0;TACR 5 1;*opc?"));

    // The download reads them back, the read-only identity included; seven values round
    // their progress half up.
    VXMConfigValueArray seven;
    for (const char* name : {"AVER", "CYCL", "MODE", "GMUL", "TPRE", "TREC"})
        seven.Add(Setting(name, 0, 0, ""));
    seven.Add(Setting("*IDN", 0, 0, "", true));
    dev.SetConfigValues(seven);
    EXPECT_EQ(dev.Download(&queue, nullptr), 0);
    events = Take(queue);
    EXPECT_THAT(events.progress, ElementsAre(13, 25, 38, 50, 63, 75, 88));
    EXPECT_EQ(events.progressTexts[0], "The configuration settings of your VXM device are being "
                                       "downloaded...\n13% finished");
    EXPECT_EQ(events.progressTexts[6], "Download finished, saving to file...");
    EXPECT_EQ(dev.GetConfigValues()[0].GetValue(), "4");
    EXPECT_EQ(dev.GetConfigValues()[1].GetValue(), "0.5");
    EXPECT_EQ(dev.GetConfigValues()[6].GetValue(), "YRK,VXM240,123456,2.120");
    const std::vector<std::string> queries = m.Sent();
    EXPECT_EQ(queries.back(), "GTL");
    EXPECT_NE(std::find(queries.begin(), queries.end(), "*IDN?"), queries.end());
}

TEST(ConfigTransfer, AStopBeforeAValueEndsAtOnceAndAnUnconnectedDeviceDoesNothing)
{
    ModelOnSim m("VXM12", false);
    VXMConfigDevice& dev = m.Dev();
    YRKEventQueue queue;
    VXMConfigValueArray values;
    values.Add(Setting("AVER", 0, 0, "2"));
    dev.SetConfigValues(values);
    const std::atomic<bool> stop{true};
    EXPECT_EQ(dev.Upload(&queue, &stop), -2);
    EXPECT_EQ(dev.Download(&queue, &stop), -2);
    EXPECT_EQ(queue.Count(), 0u);
    const std::vector<std::string> sent = m.Sent();
    EXPECT_THAT(SetLines(sent), testing::IsEmpty());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "GTL"), 0);

    VXMConfigDevice unconnected;
    unconnected.SetConfigValues(values);
    EXPECT_EQ(unconnected.Upload(&queue, nullptr), -1);
    EXPECT_EQ(unconnected.Download(&queue, nullptr), -1);
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(ConfigTransfer, ARefusedSetIsReportedAndAValueThatDoesNotFitIsNotSent)
{
    ModelOnSim m("VXM240", false);
    VXMConfigDevice& dev = m.Dev();
    YRKEventQueue queue;
    VXMConfigValueArray values;
    values.Add(Setting("MODE", 0, 0, "9"));         // refused by the instrument, confirmed all same
    values.Add(Setting("MODE", 0, 0, "1;*RST"));    // a command of the file's choosing
    values.Add(Setting("URNG", 4, 0, "300;60"));    // too few items: no set text at all
    values.Add(Setting("CYCL", 0, 0, "0.5\n*RST")); // a line break ends the command line
    values.Add(Setting("AVER", 0, 0, "2\";*RST;\"")); // a quote bends the line
    values.Add(Setting("TPRE", 0, 0, "25"));
    dev.SetConfigValues(values);
    m.Dev().Send("MODE 2");
    m.Mark();

    EXPECT_EQ(dev.Upload(&queue, nullptr), 0);
    const Events events = Take(queue);
    ASSERT_EQ(events.errors.size(), 5u);
    EXPECT_EQ(events.errors[0], "An error occurred while transferring data\nThe command MODE has "
                                "caused the following error:\n-222,\"Data out of range\"");
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_THAT(events.errors[i].ToStdString(), HasSubstr("It was not sent."));
        EXPECT_THAT(
            events.errors[i].ToStdString(),
            HasSubstr("The command " + values[i].GetShortName().ToStdString() + " has caused"));
    }
    // Only the two values that fit went out; the rest of the upload went on.
    EXPECT_THAT(SetLines(m.Sent()), ElementsAre("MODE 9;*opc?", "TPRE 25;*opc?"));
    wxString answer;
    ASSERT_EQ(dev.Query("MODE?;TPRE?;AVER?;CYCL?", answer), 0);
    EXPECT_EQ(answer, "2;25;1;0.2") << "refused and unsent values changed nothing";
}

TEST(ConfigTransfer, AFailedQueryIsMarkedAndItsErrorTextReported)
{
    ModelOnSim m("VXM240", false, {"--hide", "TREC"});
    VXMConfigDevice& dev = m.Dev();
    YRKEventQueue queue;
    VXMConfigValueArray values;
    values.Add(Setting("TREC", 0, 0, "")); // this firmware does not know it: no answer
    values.Add(Setting("TPRE", 0, 0, ""));
    dev.SetConfigValues(values);
    EXPECT_EQ(dev.Download(&queue, nullptr), 0);
    const Events events = Take(queue);
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_THAT(events.errors[0].ToStdString(), HasSubstr("The command TREC has caused"));
    EXPECT_THAT(events.errors[0].ToStdString(), HasSubstr("-113,\"Undefined header\""));
    EXPECT_TRUE(dev.GetConfigValues()[0].IsFailed());
    EXPECT_FALSE(dev.GetConfigValues()[1].IsFailed());
    EXPECT_EQ(dev.GetConfigValues()[1].GetValue(), "10");

    // Uploaded again (a project's configuration), the failed value is passed over.
    EXPECT_EQ(dev.Upload(&queue, nullptr), 0);
    EXPECT_THAT(SetLines(m.Sent()), ElementsAre("TREC?", "TPRE?", "TPRE 10;*opc?"));
    EXPECT_TRUE(Take(queue).errors.empty());
}
