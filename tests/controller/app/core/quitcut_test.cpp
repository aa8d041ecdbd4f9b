// A quit signal while a question to the instrument waits for its answer, on a thread of its own as
// the GUI thread or a worker waits: the wait ends within a slice, over a serial line and over GPIB
// alike, and from then on nothing more is asked of the instrument; the goodbye still goes out.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>

#include "controller/app/core/startup/jvquitsignals.h"
#include "controller/device/link/session/vxmprogramend.h"
#include "controller/device/link/vxmdevice.h"
#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

namespace yrk
{
namespace
{

struct QuitCase
{
    const char* name;
    int interfaceType;
};

void PrintTo(const QuitCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuitDuringAWait : public testing::TestWithParam<QuitCase>
{
protected:
    // The test's process goes on after each case's quit: the next case starts unended.
    void SetUp() override { VXMProgramEnd::Lower(); }
    void TearDown() override { VXMProgramEnd::Lower(); }
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_P(QuitDuringAWait, EndsTheWaitAtOnceAndNothingMoreIsAsked)
{
    const QuitCase c = GetParam();
    test::SimOptions options;
    options.args = {"--fault", "silent"};
    options.gpib = c.interfaceType != INTERFACE_SERIAL;
    test::SimProcess sim(options);
    DeviceData data(INTERFACE_SERIAL, wxString::FromUTF8(sim.Link()), 115200);
    if (options.gpib)
    {
        test::UseGpibDouble({sim.GpibSocket()});
        data = DeviceData(c.interfaceType, "gpib0", options.address);
    }
    VXMDevice device(data);
    ASSERT_EQ(device.Connect(), 0);
    ASSERT_TRUE(sim.WaitForLogged("*CLS"));
    ASSERT_TRUE(JVQuitSignals::Install());
    const size_t mark = sim.LoggedLines().size();

    // Unanswered, the query would wait its answer's time-out and then its error query's (20 s).
    auto asked = std::async(std::launch::async,
                            [&device]
                            {
                                wxString answer;
                                return device.Query("*IDN?", answer);
                            });
    ASSERT_TRUE(sim.WaitForLogged("*IDN?"));
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(asked.wait_for(test::Scaled(std::chrono::seconds(5))), std::future_status::ready);
    EXPECT_LT(SecondsSince(signalled), 1.0 * test::WaitScale());
    EXPECT_EQ(asked.get(), -1);
    EXPECT_EQ(JVQuitSignals::Take(), std::vector<int>{SIGTERM});

    // No question goes out any more, and none waits; the goodbye does.
    const auto later = std::chrono::steady_clock::now();
    wxString answer;
    EXPECT_EQ(device.Query("DATE?", answer), -1);
    EXPECT_EQ(device.SendAndWait("*RST", answer), -1);
    std::vector<uint8_t> block;
    EXPECT_EQ(device.ReadBinary(block, 4), -1);
    EXPECT_LT(SecondsSince(later), 1.0 * test::WaitScale());
    EXPECT_GE(device.GoToLocal(), 0);
    ASSERT_TRUE(sim.WaitForLogged("GTL"));
    const std::vector<std::string> lines = sim.LoggedLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(mark), lines.end()),
              (std::vector<std::string>{"*IDN?", "GTL"}));
}

const QuitCase kCases[] = {
    {"serial", INTERFACE_SERIAL},
    {"gpib", INTERFACE_GPIB},
    {"gpib_buffered", INTERFACE_GPIB_BUFFERED},
};
INSTANTIATE_TEST_SUITE_P(EveryLink, QuitDuringAWait, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<QuitCase>& info)
                         { return std::string(info.param.name); });

} // namespace
} // namespace yrk
