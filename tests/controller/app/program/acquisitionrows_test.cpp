// Rows through the real controller: two fake plug-ins read them from shared memory through their
// semaphore pairs and find the simulator's values; when one of them is killed, the controller
// removes it and the other keeps receiving rows.
#include "tests/controller/app/appprocess.h"
#include "tests/controller/app/fakeplugin.h"
#include "tests/controller/app/rowreader.h"
#include "tests/controller/app/testvalues.h"
#include "tests/support/vxmsimprocess.h"

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace apptest;

namespace
{

// Waits for the layout (3, 21) and START; starts a reader on the pair.
std::unique_ptr<RowReader> ReadLayout(FakePlugin& plugin)
{
    RawPacket p;
    if (!plugin.ReceiveCode(3, p) || p.data.size() != 8)
        return nullptr;
    const uint32_t position = p.U32(0);
    if (!plugin.ReceiveCode(21, p) || p.data.size() != 4)
        return nullptr;
    const unsigned pair = p.U32(0);
    if (!plugin.ReceiveCode(16, p))
        return nullptr;
    return std::make_unique<RowReader>(pair, position);
}

} // namespace

TEST(AcquisitionRows, PluginsReadTheSimulatorsValuesAndAKilledOneIsRemoved)
{
    yrk::test::SimOptions opts;
    opts.args = {"--deterministic"};
    yrk::test::SimProcess sim(opts);
    const std::string home = MakeTempDir();
    const std::string shm = UniqueShmName("rows");
    // The readers in this process open the same objects as the controller.
    setenv("JUVANO_SHM_NAME", shm.c_str(), 1);
    setenv("JUVANO_SEM_PREFIX", (shm + "_sem_").c_str(), 1);
    AppProcess app(home, shm, JUVANO_APP_DIR, {}, false,
                   {"JUVANO_PLUGIN_PORTS=24300-24399", "JUVANO_TEST_DEVICE=" + sim.Link(),
                    "JUVANO_TEST_AUTOSTART=2"});
    ASSERT_TRUE(app.WaitForMessage("connected VXM240")) << app.Messages();
    const uint16_t port = ServerPort(app);

    FakePlugin staying(port), killed(port);
    RawPacket p;
    for (FakePlugin* plugin : {&staying, &killed})
    {
        ASSERT_TRUE(plugin->ReceiveCode(13, p));
        std::vector<uint8_t> add;
        PutU32(add, 0);
        const auto record = RequestRecord("UTRMS", "UTRMS", 1);
        add.insert(add.end(), record.begin(), record.end());
        ASSERT_TRUE(plugin->Send(4, add));
        ASSERT_TRUE(plugin->ReceiveCode(11, p));
    }
    auto stayingRows = ReadLayout(staying);
    auto killedRows = ReadLayout(killed);
    ASSERT_TRUE(stayingRows && killedRows) << app.Messages();
    ASSERT_TRUE(stayingRows->WaitForRows(5)) << app.Messages();

    // Each row holds the value of one record; consecutive rows follow the record numbers.
    const std::vector<double> values = stayingRows->Values();
    const double base = Expected("UTRMS", 1, 0);
    for (double v : values)
    {
        const double eighths = (v - base) * 8.0;
        EXPECT_NEAR(eighths, std::round(eighths), 1e-3) << v;
        EXPECT_GE(eighths, -1e-3) << v;
        EXPECT_LT(eighths, 8.0) << v;
    }
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_NEAR(std::fmod(std::round((values[i] - values[i - 1]) * 8.0) + 8.0, 8.0), 1.0, 1e-9)
            << "rows " << i - 1 << " and " << i;

    // The killed plug-in answers nothing any more; its reader goes with it.
    killedRows->Stop();
    killed.Close();
    ASSERT_TRUE(app.WaitForMessage("plugin lost 1002")) << app.Messages();
    // The remaining plug-in is stopped and, once it has acknowledged, gets a new layout, then
    // rows again.
    stayingRows->Stop();
    ASSERT_TRUE(staying.ReceiveCode(15, p));
    ASSERT_TRUE(staying.Send(17));
    stayingRows = ReadLayout(staying);
    ASSERT_TRUE(stayingRows) << app.Messages();
    EXPECT_TRUE(stayingRows->WaitForRows(10)) << app.Messages();
    stayingRows->Stop();
    RemoveShm(shm);
}
