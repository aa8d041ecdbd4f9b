// The value selection's rules without a window: the two searches, the room a plug-in has, the
// request made from the chosen parameters, where the parameters move next, and the texts.
#include <gtest/gtest.h>

#include "controller/app/gui/values/jvvalueselection.h"
#include "tests/controller/device/rqlist/rqlistsupport.h"

using namespace yrk;

namespace
{

// A value in every mode with the unit "V"; the request text is the name unless given.
CatalogueValue Value(const wxString& name, int channels, int first = -1, int last = -1,
                     const wxString& requestText = wxString())
{
    // Bounds of -1 for first and last make a value without a list, as for "ISTART", while 0 and 39
    // give it the elements 0 to 39.
    CatalogueValue value = test::MakeValue(name, channels, first, last);
    if (!requestText.empty())
    {
        value.SetRequestText(requestText);
    }
    value.SetUnit("V");
    return value;
}

// The value behind the request has no channels and no list, so channel and bounds come from the
// arguments alone. The caption and next-step tests can thus build requests such as channel 2
// without a matching catalogue entry.
JVRq Request(const wxString& name, int channel, int first, int last)
{
    JVRq request;
    request.Init(Value(name, 0), channel, first, last);
    return request;
}

// The search cases name these rows by their position, 0 for UTRMS up to 5 for PHI, so a row
// inserted or moved here changes the expected indices of each case behind it.
std::vector<JVValueSearchTexts> SearchTexts()
{
    struct Row
    {
        const char *name, *script, *description, *scpi;
    } rows[] = {{"UTRMS", "Utrms", "True RMS voltage", ":MEAS:VOLT:TRMS"},
                {"P", "P", "Active power", ":MEAS:POW:ACT"},
                {"ITRMS", "Itrms", "True RMS current", ":MEAS:CURR:TRMS"},
                {"PF", "PF", "Power factor", ":MEAS:POW:PFAC"},
                {"DFRQ", "DigFrq", "Digital input", ":MEAS:DIG:FREQ"},
                {"PHI", "Phi", "Phase angle", ":MEAS:PHAS"}};
    std::vector<JVValueSearchTexts> texts;
    for (const Row& r : rows)
    {
        // Each row differs in its four texts on purpose: "digfrq" occurs only in a script name and
        // ":pow:" only in SCPI names, so a hit shows which text was searched.
        VXMMeasuringValue value;
        value.SetShortName(r.name);
        value.SetScriptName(r.script);
        value.SetDescription(r.description);
        value.SetScpiName(r.scpi);
        texts.push_back(JVLowerSearchTexts(value));
    }
    return texts;
}

// The filter returns positions in the list it is given. The typed text may have capitals although
// the stored copies are lower case: "p" and "P" both give P, PF and PHI, the rows 1, 3 and 5.
TEST(ValueSearch, NameSearchMatchesTheBeginningAndAnywhereSearchAllFourTexts)
{
    const std::vector<JVValueSearchTexts> texts = SearchTexts();
    struct Case
    {
        int kind;
        const char* typed;
        // Positions in ascending order; the vectors are compared whole, so a changed order fails
        // as well as a missing row. An empty search text shows all six rows.
        std::vector<size_t> shown;
    } cases[] = {
        {JVSEARCH_NAME_PREFIX, "", {0, 1, 2, 3, 4, 5}},
        {JVSEARCH_NAME_PREFIX, "p", {1, 3, 5}},
        {JVSEARCH_NAME_PREFIX, "P", {1, 3, 5}},
        // Only the beginning of the name counts, not a later letter or another text.
        {JVSEARCH_NAME_PREFIX, "rms", {}},
        {JVSEARCH_NAME_PREFIX, "u", {0}},
        // "u" in the description ("True") and in the SCPI name (":MEAS:CURR").
        {JVSEARCH_ANYWHERE, "u", {0, 2, 4}},
        {JVSEARCH_ANYWHERE, "RMS", {0, 2}},
        {JVSEARCH_ANYWHERE, "digfrq", {4}},
        {JVSEARCH_ANYWHERE, ":pow:", {1, 3}},
        {JVSEARCH_ANYWHERE, "angle", {5}},
        {JVSEARCH_ANYWHERE, "xyz", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("kind %d '%s'", c.kind, c.typed).ToStdString());
        EXPECT_EQ(JVFilterValues(texts, c.kind, c.typed), c.shown);
    }
}

// The filter cases build their texts with the same function, so this test checks the copies on
// their own: all four are lowered, and blanks and colons stay as they are.
TEST(ValueSearch, SearchCopiesAreLowerCase)
{
    VXMMeasuringValue value;
    value.SetShortName("UTRMS");
    value.SetScriptName("Utrms");
    value.SetDescription("True RMS Voltage");
    value.SetScpiName(":MEAS:VOLT");
    const JVValueSearchTexts texts = JVLowerSearchTexts(value);
    EXPECT_EQ(texts.name, "utrms");
    EXPECT_EQ(texts.script, "utrms");
    EXPECT_EQ(texts.description, "true rms voltage");
    EXPECT_EQ(texts.scpi, ":meas:volt");
}

// A maximum of 0 sets no limit, so 50 held values still leave room. With a maximum of 1 a held
// value is to be replaced, not refused. From 3 on the count decides: 2 held is free, 3 is full,
// and so is 4, beyond the limit.
TEST(ValueRoom, AFullPluginIsRefusedUnlessItTakesOneValueOnly)
{
    struct Case
    {
        int maximum;
        size_t held;
        JVRoom room;
    } cases[] = {{0, 0, JVRoom::Free},    {0, 50, JVRoom::Free},   {1, 0, JVRoom::Free},
                 {1, 1, JVRoom::Replace}, {1, 2, JVRoom::Replace}, {3, 2, JVRoom::Free},
                 {3, 3, JVRoom::Full},    {3, 4, JVRoom::Full}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("max %d held %zu", c.maximum, c.held).ToStdString());
        EXPECT_EQ(JVCheckRoom(c.maximum, c.held), c.room);
    }
}

// The bounds are given as 20 and 10 and come back as minimum 10 and maximum 20, within the value's
// list of 0 to 99. Channel 3 is one of its four and is taken over unchanged.
TEST(ValueRequest, TakesTheChosenParametersAndTurnsABackwardListRound)
{
    const JVRq request = JVMakeRequest(Value("UHARM", 4, 0, 99), 3, 20, 10);
    EXPECT_EQ(request.GetName(), "UHARM");
    EXPECT_EQ(request.GetRequestString(), "UHARM");
    EXPECT_EQ(request.GetUnit(), "V");
    EXPECT_TRUE(request.IsValid());
    EXPECT_EQ(request.GetChannel(), 3);
    EXPECT_EQ(request.GetMinList(), 10);
    EXPECT_EQ(request.GetMaxList(), 20);

    // Without channels and list, -1 passes through as "none". Turning the bounds round must not
    // make an element number of it.
    const JVRq plain = JVMakeRequest(Value("ISTART", 0), -1, -1, -1);
    EXPECT_EQ(plain.GetChannel(), -1);
    EXPECT_EQ(plain.GetMinList(), -1);
    EXPECT_EQ(plain.GetMaxList(), -1);
}

TEST(ValueRequest, AScriptVariableKeepsTheElementItsRequestTextNames)
{
    // The list rows still show the previous value's list.
    const JVRq request = JVMakeRequest(Value("LOSS", 0, 2, 2, "VAR? (2:2)"), -1, 0, 39);
    // The value's own bounds 2 and 2 win over the rows' 0 and 39. Otherwise the request would
    // claim forty elements while its text asks for one.
    EXPECT_EQ(request.GetRequestString(), "VAR? (2:2)");
    EXPECT_EQ(request.GetMinList(), 2);
    EXPECT_EQ(request.GetMaxList(), 2);
}

// Channels count from 1 in the caption, so 0 and -1 both leave the bare name. List elements count
// from 0, so "(0:0)" is a real element and must be shown; only -1 leaves the brackets out.
TEST(ValueRequest, CaptionNamesChannelAndList)
{
    EXPECT_EQ(JVRequestCaption(Request("ISTART", -1, -1, -1)), "ISTART");
    EXPECT_EQ(JVRequestCaption(Request("UTRMS", 2, -1, -1)), "UTRMS2");
    EXPECT_EQ(JVRequestCaption(Request("UTRMS", 0, -1, -1)), "UTRMS");
    EXPECT_EQ(JVRequestCaption(Request("UHARM", 1, 0, 9)), "UHARM1 (0:9)");
    EXPECT_EQ(JVRequestCaption(Request("LOSS", -1, 0, 0)), "LOSS (0:0)");
}

// The step is chosen in order: elements left behind the added ones, then a channel left, then the
// next value. For UH with 4 channels and elements 0 to 39, adding 30 to 39 on channel 2 leads to
// channel 3, and adding element 39 on channel 4 leads to the next value.
TEST(ValueNext, MovesBehindTheListThenToTheNextChannelThenToTheNextValue)
{
    using Step = JVNextParameters::Step;
    struct Case
    {
        const char* what;
        CatalogueValue value;
        JVRq added;
        Step step;
        // What is to be preselected next, -1 where the step sets nothing. After the single element
        // 0 comes the single element 1, but after a run, 0 to 9 or 5 to 9, comes all the rest, 10
        // to 39, and not a run of the same length.
        int listMin, listMax, channel;
    } cases[] = {
        {"single element", Value("UCE", 0, 0, 39), Request("UCE", -1, 0, 0), Step::List, 1, 1, -1},
        {"a run", Value("UCE", 0, 0, 39), Request("UCE", -1, 0, 9), Step::List, 10, 39, -1},
        {"a run inside", Value("UCE", 0, 0, 39), Request("UCE", -1, 5, 9), Step::List, 10, 39, -1},
        {"list end, channels left", Value("UH", 4, 0, 39), Request("UH", 2, 30, 39), Step::Channel,
         -1, -1, 3},
        {"first channel", Value("UTRMS", 4), Request("UTRMS", 1, -1, -1), Step::Channel, -1, -1, 2},
        {"last channel", Value("UTRMS", 4), Request("UTRMS", 4, -1, -1), Step::NextValue, -1, -1,
         -1},
        {"last element, last channel", Value("UH", 4, 0, 39), Request("UH", 4, 39, 39),
         Step::NextValue, -1, -1, -1},
        // A value without channels has nothing to step through.
        {"no channels, no list", Value("ISTART", 0), Request("ISTART", -1, -1, -1), Step::NextValue,
         -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const JVNextParameters next = JVNextParametersAfter(c.added, c.value);
        EXPECT_EQ(next.step, c.step);
        EXPECT_EQ(next.listMin, c.listMin);
        EXPECT_EQ(next.listMax, c.listMax);
        EXPECT_EQ(next.channel, c.channel);
    }
}

// Result 0 reads as added or replaced, depending on whether an old request is passed. Results 7
// and 14 have texts of their own; 8 and 10 leave the status line alone.
TEST(ValueTexts, StatusNamesTheRequestByResult)
{
    const JVRq added = Request("UTRMS", 2, -1, -1);
    const JVRq old = Request("UHARM", 1, 0, 9);
    struct Case
    {
        int result;
        const JVRq* replaced;
        // The expected return value, true when the function has written a new status.
        bool changes;
        const char* status;
    } cases[] = {
        {0, nullptr, true, "'UTRMS2' added"},
        {0, &old, true, "'UHARM1 (0:9)' replaced by 'UTRMS2'"},
        {7, nullptr, true, "'UTRMS2' ignored, the plugin already receives this value"},
        {14, nullptr, true, "'UTRMS2' cannot be added, because the request queue is full."},
        {10, nullptr, false, "unchanged"},
        {8, nullptr, false, "unchanged"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        // Set anew for each case, so that a text left by the case before cannot pass for an
        // untouched status.
        wxString status = "unchanged";
        EXPECT_EQ(JVAddStatusText(c.result, added, c.replaced, status), c.changes);
        EXPECT_EQ(status, c.status);
    }
}

// The share is the first argument against a limit of 512, with two decimals: 256 gives 50.00%, and
// 1 gives 0.195, rounded to 0.20%. The counts of values and bits are printed as given and do not
// enter the share.
TEST(ValueTexts, QueueTextGivesThePartOfTheQueryLimitInTheCLocale)
{
    EXPECT_EQ(JVQueueText(0, 0, 0), "Size of queue: 0.00% (0 values / 0 bits)");
    EXPECT_EQ(JVQueueText(256, 3, 96), "Size of queue: 50.00% (3 values / 96 bits)");
    EXPECT_EQ(JVQueueText(1, 1, 32), "Size of queue: 0.20% (1 values / 32 bits)");
    EXPECT_EQ(JVQueueText(512, 4096, 131072), "Size of queue: 100.00% (4096 values / 131072 bits)");
}

} // namespace
