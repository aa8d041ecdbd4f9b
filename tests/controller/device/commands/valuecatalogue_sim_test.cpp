// The value catalogue against the simulated instrument of each model: the
// supported-command list and the script variables come from the instrument,
// the values from the shipped command database.
#include "controller/device/commands/valuecatalogue.h"
#include "controller/device/link/vxmdevice.h"
#include "tests/controller/device/fixturedb.h"
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

using namespace yrk;

namespace
{

// "shead? 1": a header line "#<d><count>", then a body of count bytes whose
// lines are the supported commands.
bool ReadSupported(VXMDevice& dev, wxArrayString& lines)
{
    dev.FlushInput();
    if (dev.Write("shead? 1") <= 0)
        return false;
    wxString header;
    if (dev.ReadAnswer(header) < 0 || header.length() < 2 || header[0] != '#')
        return false;
    const long digits = header[1].GetValue() - '0';
    long count = 0;
    if (digits < 1 || header.length() != static_cast<size_t>(digits) + 2 ||
        !header.Mid(2).ToLong(&count))
        return false;
    std::string body;
    char buf[1024];
    while (body.size() < static_cast<size_t>(count))
    {
        const size_t want = std::min(sizeof buf, static_cast<size_t>(count) - body.size());
        const int n = dev.GetIO()->Readv(buf, want, 10000);
        if (n <= 0)
            return false;
        body.append(buf, static_cast<size_t>(n));
    }
    if (body.empty() || body.back() != '\n')
        return false;
    lines.clear();
    for (const wxString& line : wxSplit(FromLatin1(body), '\n', 0))
    {
        if (!line.empty())
            lines.Add(line);
    }
    return true;
}

std::set<wxString> Names(const CatalogueValueList& list)
{
    const std::vector<wxString> names = test::NameList(list);
    return std::set<wxString>(names.begin(), names.end());
}

auto Find = test::FindValue;

struct ModelCase
{
    const char* model;
    int channels;
};

class CatalogueAgainstSim : public ::testing::TestWithParam<ModelCase>
{
protected:
    // Connects to the simulator, reads its command list and builds the
    // catalogue for the normal mode.
    void Connect(const std::vector<std::string>& simArgs)
    {
        m_sim = std::make_unique<test::SimProcess>(test::SimOptions{GetParam().model, simArgs});
        m_dev =
            std::make_unique<VXMDevice>(DeviceData(0, wxString::FromUTF8(m_sim->Link()), 115200));
        ASSERT_EQ(m_dev->Connect(), 0);
        ASSERT_EQ(m_dev->GetModel(), GetParam().model);
        wxArrayString supported;
        ASSERT_TRUE(ReadSupported(*m_dev, supported));
        m_cat.SetApplicationDirectory(JUVANO_APP_DIR);
        m_cat.SetSupportedCommands(supported);
        m_cat.Build(m_dev->GetDeviceData(), MeasuringMode(0));
    }

    std::unique_ptr<test::SimProcess> m_sim;
    std::unique_ptr<VXMDevice> m_dev;
    ValueCatalogue m_cat;
};

TEST_P(CatalogueAgainstSim, OffersWhatTheInstrumentReports)
{
    const ModelCase& m = GetParam();
    ASSERT_NO_FATAL_FAILURE(Connect({"--hide", "UHARM,FPST"}));
    ValueCatalogue& cat = m_cat;
    VXMDevice& dev = *m_dev;

    // The hidden values are the only database values the instrument lacks.
    EXPECT_EQ(std::vector<wxString>(cat.GetMissingValues().begin(), cat.GetMissingValues().end()),
              (std::vector<wxString>{"FPST", "UHARM"}));
    EXPECT_TRUE(cat.GetLastError().empty()) << cat.GetLastError();

    const CatalogueValueList& offered = cat.GetOfferedValues();
    ASSERT_GE(offered.size(), 10u);
    EXPECT_EQ(offered[0].GetShortName(), "DATE_MS");
    EXPECT_EQ(offered[1].GetShortName(), "TIME_MS");
    const std::set<wxString> names = Names(offered);
    for (const char* v : {"UTRMS", "ITRMS", "P", "Q", "S", "PF", "PHI", "FREQ", "DIST"})
        EXPECT_TRUE(names.count(v)) << v;
    // Harmonic and flicker values belong to their modes; settings are never offered.
    for (const char* v : {"IHARM", "FPLT", "FILT", "MODE", "TACR"})
        EXPECT_FALSE(names.count(v)) << v;
    EXPECT_EQ(Find(offered, "PHI")->GetUnit(), wxString(wxUniChar(0xB0)));
    EXPECT_EQ(Find(offered, "UTRMS")->GetSuffix(), m.channels);
    EXPECT_EQ(Find(offered, "DIST")->GetSuffix(), m.channels == 1 ? 0 : 2);

    // The instrument answers the query of every offered value (the pseudo
    // values included), built as a request of its first channel would build it.
    for (size_t i = 0; i < offered.size(); ++i)
    {
        JVRq rq;
        rq.SetRequestString(offered[i].GetRequestText());
        rq.SetChannel(offered[i].GetSuffix() > 0 ? 1 : -1);
        rq.SetList(offered[i].GetListMin(), offered[i].GetListMax());
        wxString answer;
        EXPECT_EQ(dev.Query(rq.GetQueryString(), answer), 0) << rq.GetQueryString();
    }

    // The instrument lists every setting of the model's configuration.
    VXMCommandDatabase db(JUVANO_APP_DIR "/dist/vxmcommands.db");
    wxArrayString lines;
    ASSERT_TRUE(ReadSupported(dev, lines));
    ASSERT_EQ(db.SetContext(dev.GetDeviceData(), lines, "en", MeasuringModeList(31)), 0);
    VXMConfigValueArray settings = db.GetConfigValues(m.model);
    const size_t count = settings.GetCount();
    wxArrayString missingSettings;
    db.FilterSupported(settings, missingSettings);
    EXPECT_GT(count, 20u);
    EXPECT_TRUE(missingSettings.empty()) << missingSettings[0];

    // All modes' values, without the hidden ones.
    const std::set<wxString> all = Names(cat.GetAllValues());
    EXPECT_TRUE(all.count("IHARM") && all.count("FPLT"));
    EXPECT_FALSE(all.count("UHARM") || all.count("FPST"));

    // The harmonic mode offers the other harmonic lists.
    cat.Build(dev.GetDeviceData(), MeasuringMode(3));
    const CatalogueValue* ih = Find(cat.GetOfferedValues(), "IHARM");
    ASSERT_TRUE(ih);
    EXPECT_EQ(ih->GetListMin(), 0);
    EXPECT_EQ(ih->GetListMax(), 99);
    EXPECT_FALSE(Find(cat.GetOfferedValues(), "UHARM"));
    EXPECT_EQ(Find(cat.GetOfferedValues(), "UHPHI")->GetUnit(), wxString(wxUniChar(0xB0)));
}

TEST_P(CatalogueAgainstSim, AddsTheScriptVariables)
{
    ASSERT_NO_FATAL_FAILURE(Connect({}));
    ValueCatalogue& cat = m_cat;
    VXMDevice& dev = *m_dev;

    wxString answer;
    ASSERT_EQ(dev.Query("*TST? 10", answer), 0);
    CatalogueValueList removed, changed;
    EXPECT_TRUE(cat.UpdateScriptVariables(answer, removed, changed));
    const CatalogueValueList& vars = cat.GetScriptVariables();
    ASSERT_EQ(vars.size(), 2u) << answer;
    EXPECT_EQ(vars[0].GetShortName(), "EFF");
    EXPECT_EQ(vars[0].GetUnit(), "%");
    EXPECT_EQ(vars[1].GetShortName(), "PLOSS");
    EXPECT_EQ(vars[1].GetUnit(), "W");
    // The request texts are queries the instrument understands.
    for (const CatalogueValue& v : vars)
    {
        EXPECT_EQ(v.GetRequestText(),
                  wxString::Format("VAR? (%i:%i)", v.GetListMin(), v.GetListMin()));
        wxString value;
        EXPECT_EQ(dev.Query(v.GetRequestText(), value), 0) << v.GetRequestText();
        EXPECT_FALSE(value.empty());
    }
    // Pseudo values, then the variables, then the mode values.
    const CatalogueValueList& offered = cat.GetOfferedValues();
    ASSERT_GT(offered.size(), 2 + vars.size());
    EXPECT_EQ(offered[2].GetShortName(), vars[0].GetShortName());

    // The same answer again changes nothing.
    EXPECT_TRUE(cat.UpdateScriptVariables(answer, removed, changed));
}

INSTANTIATE_TEST_SUITE_P(Models, CatalogueAgainstSim,
                         ::testing::Values(ModelCase{"VXM12", 1}, ModelCase{"VXM240", 4},
                                           ModelCase{"VXM360", 8}),
                         [](const auto& info) { return std::string(info.param.model); });

} // namespace
