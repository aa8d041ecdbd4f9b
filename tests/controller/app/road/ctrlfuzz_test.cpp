// The controller's plug-in server under random and malformed input: raw clients, half of them
// after their hello, send random codes with random payloads, length fields far beyond the data,
// frames cut short, broken start and end marks, and drop their connections in the middle of a
// frame. Afterwards the controller still registers a new plug-in and answers it, and a good plug-in
// still receives rows. Clients that announce large packets and send next to nothing cost the
// controller no memory. The seed comes from JUVANO_FUZZ_SEED, or the clock; a failure names it.
#include "tests/controller/app/road/road.h"
#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace apptest;

namespace
{

using Clock = std::chrono::steady_clock;

uint32_t SeedForRun()
{
    if (const char* text = std::getenv("JUVANO_FUZZ_SEED"))
        return uint32_t(std::strtoul(text, nullptr, 10));
    return uint32_t(Clock::now().time_since_epoch().count());
}

class Fuzzer
{
public:
    // quiet: leave out what legitimately ends a running acquisition (exclusive mode, values
    // the instrument offers), so that the good plug-in's rows can be checked afterwards.
    Fuzzer(uint32_t seed, bool quiet) : m_random(seed), m_quiet(quiet) {}

    // Clients connect, send a few pieces each and go, a few at a time, for the given time.
    void Run(uint16_t port, int seconds)
    {
        std::vector<std::unique_ptr<FakePlugin>> clients;
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end)
        {
            // Half of them introduce themselves first: the controller serves nothing of a
            // connection before its hello, so only those reach its handling of packets.
            if (clients.size() < 4 || Pick(3) == 0)
                clients.push_back(
                    std::make_unique<FakePlugin>(port, Pick(2) == 0 ? "Fuzz" : nullptr));
            FakePlugin& client = *clients[Pick(uint32_t(clients.size()))];
            if (client.IsConnected())
            {
                client.Drain();
                // A failed send is the controller dropping a client that sent nonsense.
                if (!client.SendRaw(Piece(), 2000))
                    client.Close();
            }
            if (clients.size() > 6 || Pick(8) == 0)
            {
                const size_t i = Pick(uint32_t(clients.size()));
                clients.erase(clients.begin() + long(i));
            }
            ++m_pieces;
            // Fast enough to meet the controller in every state, slow enough that it is not
            // the backlog of a flood that the checks afterwards wait for.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    unsigned Pieces() const { return m_pieces; }

private:
    uint32_t Pick(uint32_t n) { return n == 0 ? 0 : uint32_t(m_random() % n); }

    std::vector<uint8_t> Bytes(size_t n)
    {
        std::vector<uint8_t> b(n);
        for (auto& x : b)
            x = uint8_t(m_random());
        return b;
    }

    uint32_t Code()
    {
        for (;;)
        {
            const uint32_t code = Pick(8) == 0 ? uint32_t(m_random()) : Pick(31);
            if (!(m_quiet && code == 2))
                return code;
        }
    }

    // A payload that looks like the code's: request records with known and unknown names,
    // channels and list ranges of every kind; texts; or plain random bytes.
    std::vector<uint8_t> Payload(uint32_t code)
    {
        std::vector<uint8_t> data;
        switch (Pick(4))
        {
        case 0:
            return Bytes(Pick(8) == 0 ? 1000 + Pick(70000) : Pick(200));
        case 1:
            if (code == 4 || code == 5)
            {
                PutU32(data, Pick(3));
                static const char* names[] = {"UTRMS", "P", "UHARM", "XYZ", "", "VAR"};
                const char* name = m_quiet ? "XYZ" : names[Pick(6)];
                for (uint32_t i = Pick(5); i > 0; --i)
                {
                    auto record = RequestRecord(name, name, uint32_t(int32_t(Pick(10)) - 2));
                    // Random list bounds, modes and type; sometimes a cut record.
                    for (size_t at : {32u, 36u, 54u, 58u})
                        if (Pick(2) == 0)
                            for (size_t k = 0; k < 4; ++k)
                                record[at + k] = uint8_t(m_random());
                    if (Pick(6) == 0)
                        record.resize(Pick(62));
                    data.insert(data.end(), record.begin(), record.end());
                }
                return data;
            }
            [[fallthrough]];
        case 2:
        {
            // Text without or with its zero, a number in front for some codes.
            if (Pick(2) == 0)
                PutU32(data, uint32_t(m_random()));
            static const std::string texts[] = {"<config>", "*IDN?\n", "", "Test plug-in",
                                                "<?xml version=\"1.0\"?><config><request/>"};
            const std::string& t = texts[Pick(5)];
            data.insert(data.end(), t.begin(), t.end());
            if (Pick(2) == 0)
                data.push_back(0);
            return data;
        }
        default:
            if (Pick(2) == 0)
                PutU32(data, Pick(2) == 0 ? 0xFFFFFFFFu : Pick(3));
            return data;
        }
    }

    std::vector<uint8_t> Frame(uint32_t code, const std::vector<uint8_t>& data, uint32_t length,
                               uint32_t start = 0x01233210u, uint32_t end = 0x32100123u)
    {
        std::vector<uint8_t> f;
        PutU32(f, start);
        PutU32(f, code);
        PutU32(f, length);
        f.insert(f.end(), data.begin(), data.end());
        PutU32(f, end);
        return f;
    }

    // One piece a client sends: a frame whole or broken in one of several ways.
    std::vector<uint8_t> Piece()
    {
        const uint32_t code = Code();
        const std::vector<uint8_t> data = Payload(code);
        const uint32_t size = uint32_t(data.size());
        switch (Pick(8))
        {
        case 0: // a length field far beyond what follows
        {
            const uint32_t huge[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000000u, size + 1 + Pick(5000)};
            return Frame(code, data, huge[Pick(4)]);
        }
        case 1: // a length shorter than the data
            return Frame(code, data, size == 0 ? 0 : Pick(size));
        case 2: // cut anywhere
        {
            auto f = Frame(code, data, size);
            f.resize(Pick(uint32_t(f.size())));
            return f;
        }
        case 3: // broken start mark
            return Frame(code, data, size, uint32_t(m_random()));
        case 4: // broken end mark
            return Frame(code, data, size, 0x01233210u, uint32_t(m_random()));
        case 5: // noise
            return Bytes(1 + Pick(300));
        default:
            return Frame(code, data, size);
        }
    }

    std::mt19937 m_random;
    bool m_quiet;
    unsigned m_pieces = 0;
};

} // namespace

TEST(ControllerFuzz, RandomAndBrokenPacketsWithoutAnInstrument)
{
    const uint32_t seed = SeedForRun();
    const std::string context = "JUVANO_FUZZ_SEED=" + std::to_string(seed);
    SCOPED_TRACE(context);
    ControlledApp run("fuzz");
    const uint16_t port = ServerPort(*run.app);
    ASSERT_NE(port, 0) << run.app->Messages();

    Fuzzer fuzzer(seed, false);
    fuzzer.Run(port, 8);
    ExpectControllerAnswers(port, context + "\n" + run.app->Messages());
    EXPECT_GT(fuzzer.Pieces(), 50u) << context;
    run.app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(run.home, ignored);
}

TEST(ControllerFuzz, RandomAndBrokenPacketsWhileRowsFlow)
{
    const uint32_t seed = SeedForRun();
    const std::string context = "JUVANO_FUZZ_SEED=" + std::to_string(seed);
    SCOPED_TRACE(context);
    Road road("fuzzrows", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& good = road.AddPlugin({"UTRMS:1;P:2", 0});
    ASSERT_TRUE(good.WaitForRows(1, 3, 90)) << road.Report();

    Fuzzer fuzzer(seed, true);
    fuzzer.Run(road.Port(), 8);
    ExpectControllerAnswers(road.Port(), context + "\n" + road.Report());

    // The good plug-in still gets rows, every one the simulator's.
    const size_t before = good.Rows(1).size();
    EXPECT_TRUE(good.WaitForRows(1, before + 10, 60)) << context << "\n" << road.Report();
    const auto lines = good.Lines();
    const auto columns = ColumnsOf(lines);
    for (const JournalRow& row : RowsOfLastMode(lines, 1))
        EXPECT_GE(RecordPhase(row, columns), 0) << context << " row " << row.index;
}

namespace
{

} // namespace

// Clients that announce the largest packet a frame may carry and then send one byte every three
// seconds, 40 at a time, each connecting again as soon as it is dropped: the controller serves a
// bounded number of connections, each costs what it really sent, so it stays near its idle size
// and its thread count stays bounded; the good plug-in's rows go on throughout.
TEST(ControllerFuzz, ConnectionsThatOnlyAnnounceLargePacketsCostNoMemory)
{
    Road road("announce", {"JUVANO_TEST_AUTOSTART=1"});
    ASSERT_TRUE(road.Ok()) << road.Report();
    TestPlugin& good = road.AddPlugin({"UTRMS:1;P:2", 0});
    ASSERT_TRUE(good.WaitForRows(1, 3, 90)) << road.Report();
    const pid_t controller = road.App().Pid();
    const long idleKb = yrk::test::ProcessStatusField(controller, "VmRSS");
    const long idleThreads = yrk::test::ProcessStatusField(controller, "Threads");
    ASSERT_GT(idleKb, 0);
    const size_t rowsBefore = good.Rows(1).size();

    std::vector<uint8_t> header;
    PutU32(header, 0x01233210u);
    PutU32(header, 1);
    PutU32(header, 16u * 1024u * 1024u);
    std::vector<std::unique_ptr<FakePlugin>> clients(40);
    long peakKb = idleKb, peakThreads = idleThreads;
    const auto end = Clock::now() + std::chrono::seconds(12);
    auto nextByte = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end)
    {
        const bool byteDue = Clock::now() >= nextByte;
        for (auto& client : clients)
        {
            if (!client || !client->Drain())
            {
                client = std::make_unique<FakePlugin>(road.Port(), nullptr);
                if (!client->SendRaw(header, 2000))
                    client->Close();
            }
            else if (byteDue && !client->SendRaw({'x'}, 200))
                client->Close();
        }
        if (byteDue)
            nextByte += std::chrono::seconds(3);
        peakKb = std::max(peakKb, yrk::test::ProcessStatusField(controller, "VmRSS"));
        peakThreads = std::max(peakThreads, yrk::test::ProcessStatusField(controller, "Threads"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    clients.clear();

#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps what is freed in its quarantine (256 MB at most) before it is used
    // again, so every connection closed adds to the resident size until that is full.
    constexpr long kBoundKb = (100 + 256) * 1024;
#else
    constexpr long kBoundKb = 100 * 1024;
#endif
    EXPECT_LT(peakKb - idleKb, kBoundKb) << "idle " << idleKb << " kB, peak " << peakKb;
    EXPECT_LE(peakThreads - idleThreads, 32 + 4)
        << "idle " << idleThreads << ", peak " << peakThreads;
    EXPECT_GT(good.Rows(1).size(), rowsBefore + 5) << "rows during the attack\n" << road.Report();
    ExpectControllerAnswers(road.Port(), road.Report());
    const size_t after = good.Rows(1).size();
    EXPECT_TRUE(good.WaitForRows(1, after + 5, 60)) << road.Report();
    const auto lines = good.Lines();
    const auto columns = ColumnsOf(lines);
    for (const JournalRow& row : RowsOfLastMode(lines, 1))
        EXPECT_GE(RecordPhase(row, columns), 0) << "row " << row.index;
}
