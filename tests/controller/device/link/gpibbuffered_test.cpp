// The buffered GPIB transport over scripted device reads.
#include "controller/device/link/gpibbuffered.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <future>

namespace yrk
{
namespace
{

// Each device read hands out the next scripted portion (nothing when none is
// left, or an error once told to fail).
class ScriptedGpib : public wxGPIBBuffered
{
public:
    void Queue(const std::string& portion) { m_portions.push_back(portion); }
    int DeviceReads() const { return m_reads; }
    bool m_fail = false;

protected:
    int DeviceRead(char* buf, size_t len) override
    {
        ++m_reads;
        if (m_fail)
            return -1;
        if (m_portions.empty())
            return 0;
        std::string& p = m_portions.front();
        const size_t n = std::min(len, p.size());
        std::memcpy(buf, p.data(), n);
        p.erase(0, n);
        if (p.empty())
            m_portions.pop_front();
        return static_cast<int>(n);
    }

private:
    std::deque<std::string> m_portions;
    int m_reads = 0;
};

TEST(GpibBuffered, ALineAlreadyInTheReadAheadIsServedWithoutADeviceRead)
{
    ScriptedGpib io;
    io.Queue("YRK,VXM240,1,2\n0,\"No error\"\n#1");
    std::string line;
    EXPECT_EQ(io.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    EXPECT_EQ(line, "YRK,VXM240,1,2");
    const int reads = io.DeviceReads();
    EXPECT_EQ(io.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    EXPECT_EQ(line, "0,\"No error\"");
    EXPECT_EQ(io.DeviceReads(), reads);
    EXPECT_EQ(io.ReadAheadSize(), 2u);
}

// A quoted text with line feeds in it, long enough to span several 1024-byte
// portions, with a quoted "\n" right at a portion boundary.
TEST(GpibBuffered, AQuotedLineEndAcrossPortionsBelongsToTheLine)
{
    std::string text = "\"" + std::string(1022, 'a') + "\n" + std::string(1500, 'b') + "\n\"";
    text += ",tail";
    const std::string bytes = text + "\nNEXT\n";
    ScriptedGpib io;
    for (size_t at = 0; at < bytes.size(); at += wxGPIBBuffered::kPortion)
        io.Queue(bytes.substr(at, wxGPIBBuffered::kPortion));
    ASSERT_EQ(bytes[1023], '\n'); // the last byte of the first portion, inside quotes

    std::string line;
    EXPECT_EQ(io.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    EXPECT_EQ(line, text);
    EXPECT_EQ(io.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    EXPECT_EQ(line, "NEXT");
}

TEST(GpibBuffered, ReadTakesTheReadAheadFirst)
{
    ScriptedGpib io;
    io.Queue("L\n0123456789");
    std::string line;
    ASSERT_EQ(io.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    ASSERT_EQ(io.ReadAheadSize(), 10u);

    char buf[100] = {};
    const int reads = io.DeviceReads();
    EXPECT_EQ(io.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(io.DeviceReads(), reads); // the read-ahead alone filled the buffer
    EXPECT_EQ(io.ReadAheadSize(), 6u);

    io.Queue("XYZ");
    EXPECT_EQ(io.Read(buf, 100), 9);
    EXPECT_EQ(std::string(buf, 9), "456789XYZ");
    EXPECT_EQ(io.Read(buf, 100), 0);
}

TEST(GpibBuffered, ATimeOutKeepsThePartialLineForTheNextCall)
{
    ScriptedGpib io;
    io.Queue("0,\"partial");
    std::string line = "old";
    EXPECT_EQ(io.ReadUntilEOS(line, "\n", 200, '"'), 0);
    EXPECT_EQ(line, "");
    EXPECT_EQ(io.ReadAheadSize(), 10u);

    io.Queue("\nstill\"\n");
    EXPECT_EQ(io.ReadUntilEOS(line, "\n", 10000, '"'), 0);
    EXPECT_EQ(line, "0,\"partial\nstill\"");
}

TEST(GpibBuffered, AFailingDeviceEndsAnUnlimitedWait)
{
    ScriptedGpib io;
    io.Queue("no end");
    std::string line;
    io.m_fail = false;
    auto result = std::async(std::launch::async,
                             [&]
                             {
                                 std::string l;
                                 // The first pass reads "no end"; the device then fails.
                                 const int r = io.ReadUntilEOS(l, "\n", 100, '"');
                                 io.m_fail = true;
                                 return r + io.ReadUntilEOS(line, "\n", -1, '"');
                             });
    ASSERT_EQ(result.wait_for(yrk::test::Scaled(std::chrono::seconds(60))),
              std::future_status::ready);
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(line, "");
    EXPECT_EQ(io.ReadAheadSize(), 6u);
}

} // namespace
} // namespace yrk
