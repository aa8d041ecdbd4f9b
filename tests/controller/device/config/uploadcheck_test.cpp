// What a value text must be before it goes out as a setting's command: judged as the setting's
// kind in the application's command database (one word, not empty, a whole number of 32 bits or
// a number a 32-bit float holds, as many items as the command has instances). The instrument's
// own answers pass.
#include "controller/device/commands/vxmcommanddatabase.h"
#include "controller/device/config/vxmuploadcheck.h"

#include <gtest/gtest.h>

using namespace yrk;

namespace
{

const char* const kFits = "";
const char* const kOneWord = "The value is more than one word. It was not sent.";
const char* const kEmpty = "The value is empty. It was not sent.";
const char* const kNoWhole =
    "The setting takes a whole number and the value is none. It was not sent.";
const char* const kNoNumber = "The setting takes a number and the value is none. It was not sent.";
const char* const kOutside = "The value is outside what the setting takes. It was not sent.";
const char* const kNoFit = "The value does not fit the command. It was not sent.";

TEST(UploadCheck, AValueIsJudgedAsItsSettingsKindInTheCommandDatabase)
{
    VXMCommandDatabase database(JUVANO_APP_DIR "/dist/vxmcommands.db");
    const VXMConfigValueArray settings = database.GetConfigValues("VXM240");
    const auto setting = [&](const char* name) -> const VXMConfigValue*
    {
        for (const auto& s : settings)
            if (s->GetShortName() == name)
                return s.get();
        return nullptr;
    };
    const struct
    {
        const char* name; // MODE, AVER long; CYCL float; URNG float of four inputs; TACR a
                          // bit field of two groups
        const char* value;
        const char* problem;
    } cases[] = {
        {"MODE", "0", kFits},
        {"MODE", "+3", kFits},
        {"MODE", "0 *RST", kOneWord},
        {"MODE", " 0", kOneWord},
        {"MODE", "0\u00a0*RST", kOneWord},
        {"MODE", "", kEmpty},
        {"MODE", "x", kNoWhole},
        {"MODE", "1.0", kNoWhole},
        {"AVER", "-2147483648", kFits},
        {"AVER", "2147483648", kOutside},
        {"AVER", "99999999999999999999999", kOutside},
        {"CYCL", "0.2", kFits},
        {"CYCL", "1e-05", kFits},
        {"CYCL", ".5", kFits},
        {"CYCL", "-3.4e+38", kFits},
        {"CYCL", "3.5e+300", kOutside},
        {"CYCL", "1e999", kOutside},
        {"CYCL", "inf", kNoNumber},
        {"CYCL", "nan", kNoNumber},
        {"CYCL", "0x10", kNoNumber},
        {"CYCL", "1e", kNoNumber},
        {"CYCL", "0,5", kNoNumber},
        {"URNG", "300;60;300;300", kFits},
        {"URNG", "300;60;;300", kEmpty},
        {"URNG", "300;60;300;3e39", kOutside},
        {"URNG", "300;60", kNoFit},
        {"TACR", "0;5", kFits},
        {"TACR", "0;4294967295", kFits},
        {"TACR", "0;4294967296", kOutside},
        {"TACR", "0;5 1", kOneWord},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " \"" + c.value + "\"");
        const VXMConfigValue* described = setting(c.name);
        ASSERT_NE(described, nullptr);
        VXMConfigValue value(*described);
        value.SetValue(wxString::FromUTF8(c.value));
        EXPECT_EQ(SettingValueProblem(value), c.problem);
    }
}

} // namespace
