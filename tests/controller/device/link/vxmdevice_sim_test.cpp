// VXMDevice against the simulated instrument, for every model, over a real
// pseudo-terminal and over GPIB through the test double (plain and buffered).
#include "controller/device/link/vxmdevice.h"

#include "tests/support/vxmsimprocess.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <thread>

namespace yrk
{
namespace
{

using test::SimOptions;
using test::SimProcess;

struct Link
{
    const char* model;
    int interfaceType;
};

void PrintTo(const Link& link, std::ostream* os)
{
    *os << link.model << " over interface type " << link.interfaceType;
}

std::string Name(const ::testing::TestParamInfo<Link>& info)
{
    const char* kinds[] = {"Serial", "Gpib", "GpibBuffered"};
    return std::string(info.param.model) + kinds[info.param.interfaceType];
}

// One simulator per test and the identity that reaches it.
class SimLink
{
public:
    SimLink(const Link& link, std::vector<std::string> args = {})
    {
        SimOptions opts;
        opts.model = link.model;
        opts.args = std::move(args);
        opts.gpib = link.interfaceType != INTERFACE_SERIAL;
        m_sim = std::make_unique<SimProcess>(opts);
        if (opts.gpib)
        {
            test::UseGpibDouble({m_sim->GpibSocket()});
            m_data = DeviceData(link.interfaceType, "gpib0", opts.address);
        }
        else
        {
            m_data = DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(m_sim->Link()), 115200);
        }
    }
    SimProcess& Sim() { return *m_sim; }
    const DeviceData& Data() const { return m_data; }
    // Waits (up to 30 s) for the simulator to log a received line.
    bool Logged(const std::string& line) const
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(30));
        for (;;)
        {
            const auto lines = m_sim->LoggedLines();
            if (std::find(lines.begin(), lines.end(), line) != lines.end())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    std::unique_ptr<SimProcess> m_sim;
    DeviceData m_data;
};

class VXMDeviceSim : public ::testing::TestWithParam<Link>
{
};

TEST_P(VXMDeviceSim, ConnectIdentifyQueryClose)
{
    SimLink link(GetParam());
    VXMDevice dev(link.Data());
    ASSERT_EQ(dev.Connect(), 0);
    EXPECT_TRUE(dev.IsConnected());
    ASSERT_NE(dev.GetIO(), nullptr);

    EXPECT_EQ(dev.GetModel(), GetParam().model);
    EXPECT_EQ(dev.GetIdentity(), GetParam().model);
    EXPECT_TRUE(dev.GetDeviceData().IsValid());
    EXPECT_EQ(dev.GetDeviceData().GetManufacturer(), "YRK");
    EXPECT_FALSE(dev.GetSerialNumber().empty());
    EXPECT_FALSE(dev.GetFirmware().empty());

    wxString answer;
    ASSERT_EQ(dev.Query("*IDN?", answer), 0);
    EXPECT_EQ(answer, dev.GetDeviceData().GetIdnString());
    EXPECT_FALSE(dev.QueryDate().empty());
    EXPECT_FALSE(dev.QueryTime().empty());
    // ReadAnswer leaves what follows the line in place for the caller.
    ASSERT_GE(dev.Write("*IDN?"), 0);
    answer.clear();
    const int count = dev.ReadAnswer(answer);
    EXPECT_EQ(count, static_cast<int>(answer.length()));
    EXPECT_EQ(answer, dev.GetDeviceData().GetIdnString());
    EXPECT_EQ(dev.Reset(), 0);

    wxString errors;
    EXPECT_EQ(dev.SendAndWait("*RST", errors), 0);
    // An unknown header lands in the error queue, which the query empties.
    EXPECT_GE(dev.Send("NOSUCHCMD"), 0);
    ASSERT_EQ(dev.QueryErrors(errors), 0);
    EXPECT_NE(errors.Find("-113"), wxNOT_FOUND) << errors;
    ASSERT_EQ(dev.QueryErrors(errors), 0);
    EXPECT_NE(errors.Find("No error"), wxNOT_FOUND) << errors;

    // The short command language switches the error and date queries.
    EXPECT_GE(dev.SetLanguage(VXMDevice::kLanguageShort), 0);
    EXPECT_FALSE(dev.QueryDate().empty());
    ASSERT_EQ(dev.QueryErrors(errors), 0);
    EXPECT_GE(dev.GoToLocal(), 0);
    EXPECT_EQ(dev.Close(), 0);
    EXPECT_FALSE(dev.IsConnected());
    EXPECT_EQ(dev.GetIO(), nullptr);

    EXPECT_TRUE(link.Logged("*RST;*opc?"));
    EXPECT_TRUE(link.Logged(":SYST:LANG YRK"));
    EXPECT_TRUE(link.Logged("ERRALL?"));
    EXPECT_TRUE(link.Logged("DATE?"));
    EXPECT_TRUE(link.Logged("GTL"));
}

TEST_P(VXMDeviceSim, ReadsDefiniteLengthBlocksAfterFrmt1)
{
    SimLink link(GetParam());
    VXMDevice dev(link.Data());
    ASSERT_EQ(dev.Connect(), 0);
    ASSERT_GE(dev.Send("FRMT 1"), 0);
    // The completion query answers one data byte in a block.
    ASSERT_GE(dev.Write("*OPC?"), 0);
    std::vector<uint8_t> out;
    EXPECT_EQ(dev.ReadBinary(out, 1), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GE(dev.Send("FRMT 0"), 0);
    wxString answer;
    EXPECT_EQ(dev.Query("*IDN?", answer), 0);
}

// The simulator dies in the middle of a session: calls come back with errors.
TEST_P(VXMDeviceSim, AKilledInstrumentGivesErrorsNotHangs)
{
    SimLink link(GetParam());
    VXMDevice dev(link.Data());
    ASSERT_EQ(dev.Connect(), 0);
    ASSERT_EQ(dev.GetModel(), GetParam().model);
    link.Sim().Kill(SIGKILL);
    auto result = std::async(std::launch::async,
                             [&dev]
                             {
                                 wxString answer;
                                 return dev.Query("*IDN?", answer);
                             });
    ASSERT_EQ(result.wait_for(yrk::test::Scaled(std::chrono::seconds(120))),
              std::future_status::ready);
    EXPECT_EQ(result.get(), -1);
    dev.Close();
}

const Link kLinks[] = {
    {"VXM12", INTERFACE_SERIAL},         {"VXM240", INTERFACE_SERIAL},
    {"VXM360", INTERFACE_SERIAL},        {"VXM12", INTERFACE_GPIB},
    {"VXM240", INTERFACE_GPIB},          {"VXM360", INTERFACE_GPIB},
    {"VXM12", INTERFACE_GPIB_BUFFERED},  {"VXM240", INTERFACE_GPIB_BUFFERED},
    {"VXM360", INTERFACE_GPIB_BUFFERED},
};
INSTANTIATE_TEST_SUITE_P(AllModels, VXMDeviceSim, ::testing::ValuesIn(kLinks), Name);

// A silent instrument: the query waits out the answer time-out (the error query after it
// included), leaves what the error query read (nothing) in the answer, and nothing more is asked.
TEST(VXMDeviceSilent, QueryReturnsMinusOneAfterItsTimeOuts)
{
    for (int type : {INTERFACE_SERIAL, INTERFACE_GPIB_BUFFERED})
    {
        SimLink link({"VXM240", type}, {"--fault", "silent"});
        VXMDevice dev(link.Data());
        ASSERT_EQ(dev.Connect(), 0) << type;
        wxString answer = "stale";
        EXPECT_EQ(dev.Query("*IDN?", answer), -1) << type;
        EXPECT_EQ(answer, "") << type;
        EXPECT_EQ(dev.GetModel(), "invalid") << type;
        EXPECT_EQ(dev.ReadAnswer(answer), -1) << type;
        EXPECT_TRUE(link.Logged("*IDN?")) << type;
        EXPECT_TRUE(link.Logged(":syst:err:all?")) << type;
    }
}

// The command list comes as a length line followed by a body of many lines in
// the same GPIB portion, so the buffered transport must hand out what it read
// ahead past the line. It reads the same over every transport.
TEST(VXMDeviceSimLongAnswer, CommandListIsTheSameOverEveryTransport)
{
    std::vector<std::string> bodies;
    for (int type : {INTERFACE_SERIAL, INTERFACE_GPIB, INTERFACE_GPIB_BUFFERED})
    {
        SimLink link({"VXM360", type});
        VXMDevice dev(link.Data());
        ASSERT_EQ(dev.Connect(), 0) << type;
        ASSERT_GE(dev.Write("shead? 1"), 0) << type;
        wxString header;
        ASSERT_GT(dev.ReadAnswer(header), 2) << type;
        ASSERT_EQ(header[0], '#') << header;
        long length = 0;
        ASSERT_TRUE(header.Mid(2).ToCLong(&length)) << header;
        std::string body(static_cast<size_t>(length), '\0');
        EXPECT_EQ(dev.GetIO()->Readv(&body[0], body.size(), 10000), length) << type;
        bodies.push_back(body);
    }
    EXPECT_GT(std::count(bodies[0].begin(), bodies[0].end(), '\n'), 10);
    EXPECT_EQ(bodies[1], bodies[0]);
    EXPECT_EQ(bodies[2], bodies[0]);
}

// The instrument drops the link in the middle of continuous output: reading the
// records through the transport ends in an error, not a hang.
TEST(VXMDeviceSimDrop, ContinuousOutputThatStopsEndsInAnError)
{
    SimLink link({"VXM240", INTERFACE_SERIAL}, {"--fault", "drop-after=3"});
    VXMDevice dev(link.Data());
    ASSERT_EQ(dev.Connect(), 0);
    ASSERT_GE(dev.Send("FRMT 1"), 0);
    ASSERT_GE(dev.Send("ACTN;DATE?;TIME?"), 0);
    const std::string on = "CONT ON\n";
    ASSERT_EQ(dev.GetIO()->Writev(on.data(), on.size(), 3000), 8);
    auto result = std::async(std::launch::async,
                             [&dev]
                             {
                                 int blocks = 0;
                                 std::vector<uint8_t> out;
                                 while (dev.ReadBinary(out) >= 0 && blocks < 1000)
                                     ++blocks;
                                 return blocks;
                             });
    ASSERT_EQ(result.wait_for(yrk::test::Scaled(std::chrono::seconds(120))),
              std::future_status::ready);
    EXPECT_LT(result.get(), 1000);
    wxString answer;
    EXPECT_EQ(dev.Query("*IDN?", answer), -1);
}

// Random bytes for answers: the identity is refused, nothing crashes or hangs.
TEST(VXMDeviceGarbage, RandomAnswersGiveAnInvalidIdentity)
{
    for (int type : {INTERFACE_SERIAL, INTERFACE_GPIB_BUFFERED})
    {
        SimLink link({"VXM12", type}, {"--fault", "garbage"});
        VXMDevice dev(link.Data());
        ASSERT_EQ(dev.Connect(), 0) << type;
        EXPECT_EQ(dev.GetModel(), "invalid") << type;
        EXPECT_FALSE(dev.GetDeviceData().IsValid()) << type;
        std::vector<uint8_t> out;
        ASSERT_GE(dev.Write("*OPC?"), 0);
        EXPECT_LT(dev.ReadBinary(out, 1), 0) << type;
        EXPECT_EQ(dev.Close(), 0) << type;
    }
}

// A board opens a device without a word on the bus: an address nobody listens at connects, and
// its first exchange finds nobody there, at once.
TEST(VXMDeviceSimGpib, AnAddressWithoutListenerAnswersNothing)
{
    SimLink link({"VXM240", INTERFACE_GPIB});
    VXMSession job(nullptr);
    VXMDevice dev(DeviceData(INTERFACE_GPIB, "gpib0", 17));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dev.Connect(), 0);
    wxString answer;
    EXPECT_EQ(dev.Ask("*IDN?", answer), VXMAnswer::Silent);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              yrk::test::Scaled(std::chrono::milliseconds(2000)));
}

// The longest answer the instrument gives is the script of the longest "FORM" line it keeps:
// "FORM?" gives it back whole over either link, exactly as long as the bound (a looser bound
// takes lines no instrument gives for answers), and a "FORM" line one byte longer is dropped by
// the instrument.
TEST(VXMDeviceAnswerBound, TheLongestScriptComesBackWholeOverEitherLink)
{
    const std::string header = "FORM \"";
    for (int type : {INTERFACE_SERIAL, INTERFACE_GPIB_BUFFERED})
    {
        SCOPED_TRACE(type);
        SimLink link({"VXM240", type});
        VXMSession job(nullptr);
        VXMDevice dev(link.Data());
        ASSERT_EQ(dev.Connect(), 0);
        // The longest line the instrument keeps: the header, the script and its closing quote.
        const std::string script(kVXMLongestCommandLine - header.size() - 1, 'x');
        ASSERT_GT(dev.Write(header + script + "\""), 0);
        wxString answer;
        ASSERT_EQ(dev.Ask("FORM?", answer), VXMAnswer::Answered);
        EXPECT_EQ(answer.length(), kVXMLongestAnswer);
        EXPECT_EQ(answer, "\"" + script + "\"");
        // One byte more the instrument does not keep: the script stays as it was.
        ASSERT_GT(dev.Write(header + script + "y\""), 0);
        ASSERT_EQ(dev.Ask("FORM?", answer), VXMAnswer::Answered);
        EXPECT_EQ(answer.length(), kVXMLongestAnswer);
        EXPECT_FALSE(VXMSession::IsSilent());
    }
}

// A transport whose instrument answers one line of the given length to every question.
class FixedAnswer : public wxIOBase
{
public:
    explicit FixedAnswer(size_t length) : m_line(length, '7') { m_line += "\n"; }
    int Open(const char*, const void*) override { return 0; }
    int Close() override { return 0; }
    int IsOpen() const override { return 1; }
    int Read(char* buf, size_t len) override
    {
        const size_t n = std::min(len, m_pending.size());
        std::copy(m_pending.begin(), m_pending.begin() + long(n), buf);
        m_pending.erase(0, n);
        return int(n);
    }
    int Write(const char*, size_t len) override
    {
        m_pending = m_line;
        return int(len);
    }

private:
    std::string m_line;
    std::string m_pending;
};

// An answer as long as the longest the instrument gives passes; one byte longer is no answer of
// it: cut, the exchange unanswered, the instrument found silent and not yet told (the job tells).
TEST(VXMDeviceAnswerBound, OneBytePastTheLongestAnswerIsCutAndTold)
{
    for (size_t length : {kVXMLongestAnswer, kVXMLongestAnswer + 1})
    {
        SCOPED_TRACE(length);
        VXMSession job(nullptr);
        VXMDevice dev;
        dev.AttachIO(std::make_unique<FixedAnswer>(length));
        wxString answer;
        const VXMAnswer result = dev.Ask("FORM?", answer);
        if (length == kVXMLongestAnswer)
        {
            EXPECT_EQ(result, VXMAnswer::Answered);
            EXPECT_EQ(answer.length(), length);
            EXPECT_FALSE(VXMSession::IsSilent());
        }
        else
        {
            EXPECT_EQ(result, VXMAnswer::Unanswered);
            EXPECT_TRUE(VXMSession::IsSilentUntold());
        }
    }
}

TEST(VXMDeviceSimSerial, ARefusedBaudRateClosesThePort)
{
    SimLink link({"VXM240", INTERFACE_SERIAL});
    VXMDevice dev(DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(link.Sim().Link()), 14400));
    EXPECT_EQ(dev.Connect(), -2);
    EXPECT_FALSE(dev.IsConnected());
    // The same instrument at its own speed connects.
    dev.SetDeviceData(link.Data());
    EXPECT_EQ(dev.Connect(), 0);
    EXPECT_EQ(dev.GetModel(), "VXM240");
}

} // namespace
} // namespace yrk
