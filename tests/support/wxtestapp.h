// A wx application for a test program whose tests make real windows without a main loop of
// their own: started before the first test, cleaned up after the last.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace yrk::test
{

class WxTestApp : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "juvanotest";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override { wxEntryCleanup(); }
};

// One per test program: [[maybe_unused]] static auto* const g_app = RegisterWxTestApp();
inline ::testing::Environment* RegisterWxTestApp()
{
    return ::testing::AddGlobalTestEnvironment(new WxTestApp);
}

} // namespace yrk::test
