// VXMDevice's line protocol against a scripted instrument on a pseudo-terminal:
// the cases a simulator cannot be asked to produce (broken blocks, an instrument
// that never completes but keeps its error queue).
#include "controller/device/link/vxmdevice.h"

#include "tests/platform/io/ptyinstrument.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <future>
#include <map>

namespace yrk
{
namespace
{

using test::PtyInstrument;

// Answers from a table of received lines; anything else gets no answer.
PtyInstrument::Responder Answers(std::map<std::string, std::string> table)
{
    // The table is captured by value, so the responder keeps its own copy after this function has
    // returned.
    return [table](const std::string& line)
    {
        const auto it = table.find(line);
        return it == table.end() ? std::string() : it->second;
    };
}

DeviceData SerialIdentity(const std::string& path, long baud = 115200)
{
    return DeviceData(INTERFACE_SERIAL, wxString::FromUTF8(path), baud);
}

// The return value counts the bytes sent, line feed included. "CONT OFF\n" gives 9 because the
// line feed it already has is not doubled, "GTL" gives 3 + 1 = 4, and an empty Write still sends
// one lone line feed.
TEST(VXMDeviceProtocol, LineEndsOfSendAndWrite)
{
    PtyInstrument pty;
    VXMDevice dev(SerialIdentity(pty.SlavePath()));
    ASSERT_EQ(dev.Connect(), 0);
    EXPECT_EQ(dev.Send("CONT OFF\n"), 9);
    EXPECT_EQ(dev.Send("GTL"), 4);
    EXPECT_EQ(dev.Write(""), 1);
    EXPECT_EQ(dev.Write("*RST\n"), 5);
    // Connect clears the status first.
    ASSERT_TRUE(pty.WaitReceived("*RST\n"));
    // The empty line between GTL and *RST is the Write("") above. Comparing the whole stream also
    // shows that nothing else was sent in between.
    EXPECT_EQ(pty.Received(), "*CLS\nCONT OFF\nGTL\n\n*RST\n");
}

TEST(VXMDeviceProtocol, SendAndWaitAddsTheCompletionQuery)
{
    // The key is the whole line as received: command and completion query joined by ";" in one
    // line, so a query sent on a line of its own would find no answer here.
    PtyInstrument pty(Answers({{"FRMT 0;*opc?", "1\n"}}));
    VXMDevice dev(SerialIdentity(pty.SlavePath()));
    ASSERT_EQ(dev.Connect(), 0);
    // A preset text shows that success leaves the caller's string alone; only a failed completion
    // fills it.
    wxString errors = "untouched";
    EXPECT_EQ(dev.SendAndWait("FRMT 0", errors), 0);
    EXPECT_EQ(errors, "untouched");
    EXPECT_NE(pty.Received().find("FRMT 0;*opc?\n"), std::string::npos);
}

TEST(VXMDeviceProtocol, SendAndWaitWithoutCompletionReturnsTheErrorQueue)
{
    PtyInstrument pty(Answers({{"ERRALL?", "-222,\"Data out of range\"\n"}}));
    VXMDevice dev(SerialIdentity(pty.SlavePath()));
    ASSERT_EQ(dev.Connect(), 0);
    // 15 is the 14 characters of ":SYST:LANG YRK" plus the line feed. The short language has to be
    // set first, because the table knows the error query only in its short form, ERRALL?.
    ASSERT_EQ(dev.SetLanguage(VXMDevice::kLanguageShort), 15);
    wxString errors;
    // The table has no entry for "WAVE 99;*opc?", so the completion wait ends without an answer
    // and the error queue is asked instead.
    EXPECT_EQ(dev.SendAndWait("WAVE 99", errors), -1);
    EXPECT_EQ(errors, "-222,\"Data out of range\"");
    // After the failure the status is cleared.
    EXPECT_TRUE(pty.WaitReceived("WAVE 99;*opc?\nERRALL?\n*CLS\n")) << pty.Received();
}

TEST(VXMDeviceProtocol, LanguageChoosesTheQueryForms)
{
    // The two date forms answer with different dates, so the result itself tells which query was
    // sent. The same holds for the time, where the short form gets an unusable answer.
    PtyInstrument pty(Answers({{"DATE?", "2026,12,15\n"},
                               {":SYST:DATE?", "2025,1,2\n"},
                               {":SYST:TIME?", "14,30,05\n"},
                               {"TIME?", "garbage\n"}}));
    VXMDevice dev(SerialIdentity(pty.SlavePath()));
    ASSERT_EQ(dev.Connect(), 0);
    EXPECT_EQ(dev.SetLanguage(0), 0);
    // The expected text is formatted through wxDateTime as well, since "%x" depends on the locale.
    // The month goes by name because wxDateTime counts months from 0, while the instrument's 1
    // means January.
    EXPECT_EQ(dev.QueryDate(), wxDateTime(2, wxDateTime::Jan, 2025).Format("%x"));
    EXPECT_EQ(dev.QueryTime(), "14:30:05");
    EXPECT_GE(dev.SetLanguage(VXMDevice::kLanguageShort), 0);
    EXPECT_EQ(dev.QueryDate(), wxDateTime(15, wxDateTime::Dec, 2026).Format("%x"));
    EXPECT_EQ(dev.QueryTime(), ""); // an answer that is no time
    const std::string got = pty.Received();
    // Language 0 sends nothing but the status clear.
    EXPECT_NE(got.find("*CLS\n:SYST:DATE?\n"), std::string::npos) << got;
    EXPECT_NE(got.find(":SYST:LANG YRK\n*CLS\nDATE?\n"), std::string::npos) << got;
}

TEST(VXMDeviceProtocol, AFiveFieldIdentityIsInvalid)
{
    PtyInstrument pty(Answers({{"*IDN?", "YRK,VXM240,1,2,extra\n"}}));
    VXMDevice dev(SerialIdentity(pty.SlavePath()));
    ASSERT_EQ(dev.Connect(), 0);
    EXPECT_EQ(dev.GetModel(), "invalid");
    EXPECT_FALSE(dev.GetDeviceData().IsValid());
    // No four-field answer was ever read.
    EXPECT_EQ(dev.GetSerialNumber(), "");
}

struct BlockCase
{
    const char* name;
    std::string bytes;
    // The number of data bytes the caller expects over all blocks together; with 0 no limit is
    // checked, and blocks are read up to the closing line feed.
    size_t expected;
    // The number of data bytes on success. Otherwise -1 when bytes stop arriving, -2 without a
    // leading "#", -3 for a bad digit count, -4 for a length that is no number, -5 for more data
    // than expected.
    int result;
    std::string data; // what is appended to the one byte already in the vector
};

TEST(VXMDeviceProtocol, ReadBinaryResults)
{
    using namespace std::string_literals;
    // A block is "#", one digit giving the number of length digits, the length, then the data.
    // "#12ab#211cdefghijklm" holds 2 + 11 = 13 bytes. Data beyond the expected count is still
    // delivered with -5, but a block cut short adds nothing: "#18abcd" brings 4 of 8 bytes and
    // leaves the vector as it was. The s suffix keeps the zero bytes, at which a plain literal
    // would end.
    const BlockCase cases[] = {
        {"one block", "#14\x01\x02\x03\x04\n", 4, 4, "\x01\x02\x03\x04"},
        {"two blocks", "#12ab#211cdefghijklm\n", 0, 13, "abcdefghijklm"},
        {"empty answer", "\n", 0, 0, ""},
        {"zero bytes inside", "#13\0\n\0\n"s, 3, 3, "\0\n\0"s},
        {"more than expected", "#14abcd#", 4, -5, "abcd"},
        {"one block past the count", "#18abcdefgh\n", 4, -5, "abcdefgh"},
        {"second block past the count", "#12ab#14cdef\n", 4, -5, "abcdef"},
        {"not a block", "X", 4, -2, ""},
        {"bad digit count", "#0", 4, -3, ""},
        {"bad length", "#2x1", 0, -4, ""},
        {"body stops arriving", "#18abcd", 8, -1, ""},
        {"length stops arriving", "#3", 0, -1, ""},
        {"nothing at all", "", 0, -1, ""},
    };
    PtyInstrument pty;
    VXMDevice dev(SerialIdentity(pty.SlavePath()));
    ASSERT_EQ(dev.Connect(), 0);
    for (const BlockCase& c : cases)
    {
        // Several cases stop reading in the middle of their bytes; what is left over must not
        // become the start of the next case.
        dev.FlushInput();
        pty.Feed(c.bytes);
        // The marker byte shows that ReadBinary appends and leaves earlier contents in place, on
        // failure too.
        std::vector<uint8_t> out{0xAA};
        EXPECT_EQ(dev.ReadBinary(out, c.expected), c.result) << c.name;
        EXPECT_EQ(std::string(out.begin() + 1, out.end()), c.data) << c.name;
        EXPECT_EQ(out[0], 0xAA) << c.name;
    }
}

TEST(VXMDeviceProtocol, ConnectResults)
{
    PtyInstrument pty(Answers({{"*IDN?", "YRK,VXM12,4711,1.020\n"}}));

    VXMDevice none(DeviceData(INTERFACE_NONE, "", 0));
    EXPECT_EQ(none.Connect(), -5);
    VXMDevice attachedWithoutTransport(DeviceData(INTERFACE_ATTACHED, "", 0));
    EXPECT_EQ(attachedWithoutTransport.Connect(), -1);
    VXMDevice missing(SerialIdentity("/nonexistent/ttyQ"));
    EXPECT_EQ(missing.Connect(), -1);
    EXPECT_FALSE(missing.IsConnected());

    // The port exists this time, but 12345 is no standard baud rate. This failure has its own
    // code, and the transport is not kept.
    VXMDevice refused(SerialIdentity(pty.SlavePath(), 12345));
    EXPECT_EQ(refused.Connect(), -2);
    EXPECT_FALSE(refused.IsConnected());
    EXPECT_EQ(refused.GetIO(), nullptr);

    // An attached identity reads the identity over the transport already held.
    VXMDevice dev(SerialIdentity(pty.SlavePath()));
    ASSERT_EQ(dev.Connect(), 0);
    // Changing the identity does not close the open transport, which the second Connect relies on.
    EXPECT_EQ(dev.SetDeviceData(DeviceData(INTERFACE_ATTACHED, "", 0)), 0);
    EXPECT_EQ(dev.Connect(), 0);
    EXPECT_TRUE(dev.GetDeviceData().IsValid());
    EXPECT_EQ(dev.GetDeviceData().GetModel(), "VXM12");
    EXPECT_EQ(dev.GetDeviceData().GetInterfaceType(), INTERFACE_ATTACHED);
    EXPECT_EQ(dev.GetDeviceData().GetPortParameter(), -1);
    // With an attached identity Close returns 1 and the transport stays open, hence still
    // connected.
    EXPECT_EQ(dev.Close(), 1);
    EXPECT_TRUE(dev.IsConnected());
}

TEST(VXMDeviceProtocol, EverythingFailsWhenNotConnected)
{
    // Calls with a status code report -1, while those returning text give "invalid" or an empty
    // string. Close returns 0, as nothing is open.
    VXMDevice dev;
    wxString text = "kept";
    std::vector<uint8_t> out;
    EXPECT_EQ(dev.FlushInput(), -1);
    EXPECT_EQ(dev.Reset(), -1);
    EXPECT_EQ(dev.Write("x"), -1);
    EXPECT_EQ(dev.Send("x"), -1);
    EXPECT_EQ(dev.ReadLine(text, VXMWait::Recheck), -1);
    EXPECT_EQ(dev.ReadAnswer(text), -1);
    EXPECT_EQ(dev.ClearStatus(), -1);
    EXPECT_EQ(dev.Query("x", text), -1);
    EXPECT_EQ(dev.QueryErrors(text), -1);
    EXPECT_EQ(dev.SendAndWait("x", text), -1);
    EXPECT_EQ(dev.SetLanguage(1), -1);
    EXPECT_EQ(dev.GoToLocal(), -1);
    EXPECT_EQ(dev.ReadBinary(out), -1);
    EXPECT_EQ(dev.GetModel(), "invalid");
    EXPECT_EQ(dev.QueryDate(), "");
    EXPECT_EQ(dev.QueryTime(), "");
    EXPECT_EQ(dev.GetIO(), nullptr);
    EXPECT_EQ(dev.Close(), 0);
}

// The one port parameter is worded by interface type: a baud rate for serial, a primary address
// for GPIB. Other types fall back to the plain ToString form.
TEST(VXMDeviceProtocol, DescriptionsByInterface)
{
    DeviceData serial("YRK,VXM240,12345,3.091", "/dev/ttyS0", 38400, INTERFACE_SERIAL);
    EXPECT_EQ(VXMDevice(serial).GetDescription(),
              "VXM240, Serial 12345 at /dev/ttyS0 with 38400 baud");
    DeviceData gpib("YRK,VXM360,9,1.0", "gpib0", 5, INTERFACE_GPIB_BUFFERED);
    EXPECT_EQ(VXMDevice(gpib).GetDescription(),
              "VXM360, Serial 9 at GPIB interface gpib0 with primary address 5");
    DeviceData other("YRK,VXM12,1,1.0", "", -1, INTERFACE_ATTACHED);
    EXPECT_EQ(VXMDevice(other).GetDescription(), other.ToString());
}

// The instrument vanishes in the middle of a session: every call comes back
// with an error instead of waiting out its time-outs or crashing.
TEST(VXMDeviceProtocol, AVanishedInstrumentGivesErrors)
{
    PtyInstrument pty;
    VXMDevice dev(SerialIdentity(pty.SlavePath()));
    ASSERT_EQ(dev.Connect(), 0);
    pty.CloseMaster();
    // The calls run on a thread of their own so that the test can put a time limit on all four
    // together.
    auto results = std::async(std::launch::async,
                              [&dev]
                              {
                                  wxString answer;
                                  std::vector<uint8_t> out;
                                  std::vector<int> r;
                                  r.push_back(dev.Query("*IDN?", answer));
                                  r.push_back(dev.ReadAnswer(answer));
                                  r.push_back(dev.ReadBinary(out));
                                  r.push_back(dev.Write("*CLS"));
                                  return r;
                              });
    ASSERT_EQ(results.wait_for(yrk::test::Scaled(std::chrono::seconds(60))),
              std::future_status::ready);
    for (int r : results.get())
        EXPECT_EQ(r, -1);
    EXPECT_EQ(dev.GetModel(), "invalid");
    EXPECT_EQ(dev.Close(), 0);
}

} // namespace
} // namespace yrk
