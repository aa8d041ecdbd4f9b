// The shared memory within one process: layout, semaphore pairs, the record
// counter and what happens on misuse. Between processes: shm_process_test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wx/debug.h>

#include "src/shm/jvshm.h"
#include "tests/src/shm/shm_test_support.h"

namespace yrk
{
namespace
{

// The names member is built before each test body and outlives the wxSHM objects local to that
// body, so the names are in place for as long as those objects use them.
class Shm : public ::testing::Test
{
protected:
    test::ShmNames names;
};

// Follows two rows through the memory: each write goes to the slot at the write offset and then
// swaps the two offsets, so the plug-in finds the newest row at the read offset.
TEST_F(Shm, RowsAlternateBetweenTheTwoSlotsAndPluginReadsRightAfterConnect)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    ASSERT_TRUE(owner.SetValueCount(3));
    EXPECT_EQ(owner.GetReadOffset(), 8u);
    // The first slot follows the 8 header bytes and takes 8 bytes of stamp plus 3 * 8 bytes of
    // values, so the second starts at 8 + 32 = 40.
    EXPECT_EQ(owner.GetWriteOffset(), 40u);

    // The plug-in reads the header straight after Connect, before any other
    // set-up: its header words already point into its own view.
    wxSHM plugin(false);
    ASSERT_TRUE(plugin.Connect());
    EXPECT_EQ(plugin.GetReadOffset(), 8u);

    const double first[3] = {1.5, -2.25, 1e300};
    // The two halves of this stamp differ and neither is zero, so swapped or dropped words would
    // show up in the checks below.
    ASSERT_TRUE(owner.WriteRow(0x0000000100000002ull, first, 3));
    EXPECT_EQ(owner.GetReadOffset(), 40u);
    EXPECT_EQ(owner.GetWriteOffset(), 8u);

    // The bytes as they lie in the memory: low word of the stamp first.
    const uint8_t* view = static_cast<const uint8_t*>(plugin.GetView());
    uint32_t header[2], stampWords[2];
    // Header word 0 is the read offset and word 1 the write offset; after the first row they have
    // changed places to 40 and 8.
    std::memcpy(header, view, 8);
    std::memcpy(stampWords, view + 40, 8);
    EXPECT_EQ(header[0], 40u);
    EXPECT_EQ(header[1], 8u);
    EXPECT_EQ(stampWords[0], 2u);
    EXPECT_EQ(stampWords[1], 1u);

    uint64_t stamp = 0;
    double got[3] = {};
    ASSERT_TRUE(plugin.ReadTimeStamp(stamp));
    ASSERT_TRUE(plugin.ReadValues(0, 3, got));
    EXPECT_EQ(stamp, 0x0000000100000002ull);
    EXPECT_EQ(std::memcmp(got, first, sizeof first), 0);

    const double second[3] = {7, 8, 9};
    ASSERT_TRUE(owner.WriteRow(5, second, 3));
    EXPECT_EQ(plugin.GetReadOffset(), 8u);
    double slice = 0;
    // Start index 2 and count 1 pick the last value alone, which shows that a plug-in can take
    // part of a row.
    ASSERT_TRUE(plugin.ReadValues(2, 1, &slice));
    EXPECT_EQ(slice, 9.0);
}

TEST_F(Shm, RowsThatDoNotFitAreRefused)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    EXPECT_TRUE(owner.SetValueCount(JVShmLayout::MaxValues));
    EXPECT_FALSE(owner.SetValueCount(JVShmLayout::MaxValues + 1));
    // Lowering the count lays the slots out for two values. A third would run past the end of its
    // slot, so WriteRow must refuse it although the view as a whole has room.
    ASSERT_TRUE(owner.SetValueCount(2));
    const double v[3] = {1, 2, 3};
    EXPECT_FALSE(owner.WriteRow(1, v, 3)) << "more values than the slots were laid out for";
    EXPECT_TRUE(owner.WriteRow(1, v, 2));
}

TEST_F(Shm, PluginRefusesHeaderWordsThatPointOutsideTheView)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    ASSERT_TRUE(owner.SetValueCount(3));
    wxSHM plugin(false);
    ASSERT_TRUE(plugin.Connect());

    // A damaged header, written by someone else through a mapping of its own.
    int fd = shm_open(owner.GetName().c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // MAP_SHARED makes the writes below visible in the plug-in's view. The mapping stays valid
    // after the descriptor is closed.
    void* raw = mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(raw, MAP_FAILED);
    uint64_t stamp = 0;
    double v[3];
    // 0 and 4 point into the header, and Size leaves no room at all. Size - 8 holds exactly a
    // stamp but no values behind it. 0xFFFFFFF8 catches a range check done in 32 bits, where
    // adding 8 wraps round to 0.
    for (uint32_t bad : {0u, 4u, JVShmLayout::Size - 8, JVShmLayout::Size, 0xFFFFFFF8u})
    {
        static_cast<uint32_t*>(raw)[0] = bad;
        // The stamp alone needs 8 bytes behind the header, so among the tested words only Size - 8
        // passes; reading three values has to fail for all of them.
        bool stampFits = bad >= 8 && bad <= JVShmLayout::Size - 8;
        EXPECT_EQ(plugin.ReadTimeStamp(stamp), stampFits) << bad;
        EXPECT_FALSE(plugin.ReadValues(0, 3, v)) << bad;
    }
    munmap(raw, 8);
}

TEST_F(Shm, EachAcquisitionGetsFreshPairNumbersAndOldNamesDisappear)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    EXPECT_EQ(owner.AllocAllSemaphores(2), 0);
    // The first call took numbers 0 and 1, so this one returns 2 for the pairs 2 and 3. It also
    // removes the names of the earlier pairs, which is why connecting to 0 and 1 fails below while
    // 3 works.
    EXPECT_EQ(owner.AllocAllSemaphores(2), 2);
    EXPECT_EQ(owner.GetPairCount(), 2u);

    wxSHM plugin(false);
    EXPECT_FALSE(plugin.ConnectSemaphores(0));
    EXPECT_FALSE(plugin.ConnectSemaphores(1));
    EXPECT_FALSE(plugin.AreSemaphoresOpen());
    EXPECT_TRUE(plugin.ConnectSemaphores(3));
    EXPECT_TRUE(names.Exists("SHM"));
    owner.FreeAllSemaphores();
    EXPECT_EQ(names.Leftovers().size(), 1u) << "only the memory itself";
    EXPECT_EQ(owner.AllocAllSemaphores(1), 4) << "the running number never goes back";
}

TEST_F(Shm, SemaphoresStartEmptyAndFreeAndHoldAtMostOne)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    int k = owner.AllocAllSemaphores(1);
    ASSERT_EQ(k, 0);
    wxSHM plugin(false);
    ASSERT_TRUE(plugin.ConnectSemaphores(unsigned(k)));

    // "_w" starts free: the first row needs no plug-in; "_r" starts empty:
    // the plug-in's self-wake is what lets its wait return here.
    EXPECT_TRUE(owner.WaitForPlugin(0));
    plugin.PostForPlugin();
    plugin.PostForPlugin();
    EXPECT_TRUE(plugin.WaitForController());

    // Two releases of "_w" count once.
    plugin.PostForController();
    plugin.PostForController();
    EXPECT_TRUE(owner.WaitForPlugin(0));
    // The first wait of this test used up the initial free state, and the one above took the
    // single release that the two posts left. Nothing remains, so this wait runs into its
    // time-out.
    EXPECT_FALSE(owner.WaitForPlugin(0));
    EXPECT_EQ(owner.GetLastWaitError(), ETIMEDOUT);
}

// A wait that reported success without a semaphore would let the caller write or read a row
// unsynchronised. EINVAL separates this misuse from ETIMEDOUT, after which waiting again makes
// sense.
TEST_F(Shm, WaitsWithoutSemaphoresFailAtOnceInsteadOfCountingAsDone)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    EXPECT_FALSE(owner.WaitForPlugin(0)); // no pairs yet
    EXPECT_EQ(owner.GetLastWaitError(), EINVAL);
    ASSERT_EQ(owner.AllocAllSemaphores(1), 0);
    // With one pair allocated, 0 is the only valid position.
    EXPECT_FALSE(owner.WaitForPlugin(1));
    EXPECT_EQ(owner.GetLastWaitError(), EINVAL);

    wxSHM plugin(false);
    EXPECT_FALSE(plugin.ConnectSemaphores(7)); // no such pair
    EXPECT_FALSE(plugin.WaitForController());
    EXPECT_EQ(plugin.GetLastWaitError(), EINVAL);
    plugin.PostForController(); // harmless without semaphores
}

TEST_F(Shm, RecordCounterGivesTheRowsAddedSinceTheLastLook)
{
    wxSHM owner(true);
    ASSERT_TRUE(owner.Allocate(JVShmLayout::Size));
    owner.ResetCounter();
    owner.SetCounter(0);
    wxSHM plugin(false);
    ASSERT_TRUE(plugin.Connect());
    owner.SetCounter(3); // rows written before the plug-in looks count too
    // The plug-in's reset does not take the present counter as its starting point: the next look
    // still gives 3. After that each look gives the difference to the one before, so 10 - 3 = 7.
    plugin.ResetCounter();
    EXPECT_EQ(plugin.ReadCounterDelta(), 3);
    EXPECT_EQ(plugin.ReadCounterDelta(), 0);
    owner.SetCounter(10);
    EXPECT_EQ(plugin.ReadCounterDelta(), 7);
    EXPECT_EQ(plugin.ReadCounterDelta(), 0);
}

TEST_F(Shm, SecondControllerIsRefusedUntilTheFirstHasLetGo)
{
    // Held by pointer so that the first controller can be destroyed in the middle of the test,
    // while the second lives on.
    auto first = std::make_unique<wxSHM>(true);
    ASSERT_TRUE(first->Allocate(JVShmLayout::Size));
    ASSERT_EQ(first->AllocAllSemaphores(1), 0);

    wxSHM second(true);
    EXPECT_FALSE(second.Allocate(JVShmLayout::Size));
    // Running restricted, it must not touch the first one's pairs.
    EXPECT_EQ(second.AllocAllSemaphores(1), -1);
    wxSHM plugin(false);
    // Connecting still works, which shows that the refused call above left pair 0 in place.
    EXPECT_TRUE(plugin.ConnectSemaphores(0));

    // Destroying the owner removes the memory and its pairs by name without a call to
    // FreeAllSemaphores, and the second controller can then allocate.
    first.reset();
    EXPECT_TRUE(names.Leftovers().empty());
    EXPECT_TRUE(second.Allocate(JVShmLayout::Size));
    wxSHM reader(false);
    EXPECT_TRUE(reader.Connect());
    EXPECT_EQ(reader.GetSize(), JVShmLayout::Size);
}

TEST_F(Shm, PluginWithoutControllerCannotConnect)
{
    wxSHM plugin(false);
    EXPECT_FALSE(plugin.Connect());
    EXPECT_FALSE(plugin.IsMapped());
    uint64_t stamp = 0;
    // Reads without a mapping must fail or give 0 instead of following a null view.
    EXPECT_FALSE(plugin.ReadTimeStamp(stamp));
    EXPECT_EQ(plugin.ReadCounterDelta(), 0);
}

TEST_F(Shm, NamesDefaultToTheControllersAndFollowTheEnvironment)
{
    EXPECT_EQ(wxSHM::DefaultName(), "/JVCTRL_SHM");
    EXPECT_EQ(wxSHM::DefaultSemaphorePrefix(), "/SEM_");
    wxSHM shm(true);
    // If the objects made here carried the default name, the tests would work on the memory of a
    // controller running on the same machine.
    EXPECT_NE(shm.GetName(), "/JVCTRL_SHM");
    // Only the last five characters are compared, because the prefix in front of the pair number
    // is not the default one here.
    EXPECT_EQ(shm.GetSemaphoreName(12, 'w').substr(shm.GetSemaphoreName(12, 'w').size() - 5),
              "_12_w");

    // A name that is no object name falls back to the default.
    setenv("JUVANO_SHM_NAME", "../etc/x", 1);
    wxSHM fallback(false);
    EXPECT_EQ(fallback.GetName(), "/JVCTRL_SHM");
}

// The assert handler is a plain function pointer and cannot carry state, so the count lives in a
// global that the test sets to zero first.
int g_asserts = 0;
void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++g_asserts;
}

TEST_F(Shm, OperationsOfTheOtherSideAssertAndDoNothing)
{
    // The handler is global to the process and has to be put back at the end. The checks in
    // between are all EXPECT, not ASSERT, so a failing one cannot return early and skip that.
    wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    g_asserts = 0;
    wxSHM owner(true);
    wxSHM plugin(false);
    EXPECT_FALSE(plugin.Allocate(JVShmLayout::Size));
    EXPECT_EQ(plugin.AllocAllSemaphores(1), -1);
    EXPECT_FALSE(plugin.WaitForPlugin(0));
    EXPECT_FALSE(owner.Connect());
    EXPECT_FALSE(owner.ConnectSemaphores(0));
    EXPECT_FALSE(owner.WaitForController());
    // Three plug-in calls and three owner calls, each asserting exactly once.
    EXPECT_EQ(g_asserts, 6);
    EXPECT_TRUE(names.Leftovers().empty());
    wxSetAssertHandler(previous);
}

} // namespace
} // namespace yrk
