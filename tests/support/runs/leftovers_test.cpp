// What a test program that was killed on its time-out left (its destructors never ran) is removed
// by the next program's first temporary folder; what a running program made stays.
#include "tests/support/vxmsimprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A child that makes a folder and shared memory as a road test does, says the folder's name and
// waits to be killed.
struct KilledRun
{
    std::string folder;
    pid_t pid = -1;
    bool made = false;
};

KilledRun MakeAndKill()
{
    int fds[2];
    KilledRun run;
    if (pipe(fds) != 0)
        return run;
    run.pid = fork();
    if (run.pid == 0)
    {
        close(fds[0]);
        const std::string folder = yrk::test::MakeTempDir("leftover");
        std::ofstream(folder + "/file") << "made";
        const std::string shm = "/dev/shm/jvapp_" + std::to_string(getpid()) + "_leftover";
        std::ofstream(shm) << "memory";
        std::ofstream("/dev/shm/sem.jvapp_" + std::to_string(getpid()) + "_leftover_sem_0")
            << "semaphore";
        const std::string line = folder + "\n";
        if (write(fds[1], line.data(), line.size()) < 0)
            _exit(1);
        pause();
        _exit(0);
    }
    close(fds[1]);
    char buffer[512];
    std::string read;
    ssize_t n;
    while (read.find('\n') == std::string::npos && (n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        read.append(buffer, size_t(n));
    close(fds[0]);
    run.folder = read.substr(0, read.find('\n'));
    // Looked at while the child runs: once it is gone, any test program that starts may sweep.
    run.made = std::filesystem::exists(run.folder + "/file") &&
               std::filesystem::exists("/dev/shm/jvapp_" + std::to_string(run.pid) + "_leftover");
    kill(run.pid, SIGKILL);
    waitpid(run.pid, nullptr, 0);
    return run;
}

} // namespace

TEST(Leftovers, AKilledRunsFoldersAndSharedMemoryGoAndARunningOnesStay)
{
    const KilledRun killed = MakeAndKill();
    ASSERT_GT(killed.pid, 0);
    ASSERT_TRUE(killed.made) << killed.folder;
    const std::string tag = "jvapp_" + std::to_string(killed.pid) + "_leftover";
    // This program's own, made by hand so that no sweep has run yet.
    const std::string mine = "/dev/shm/jvapp_" + std::to_string(getpid()) + "_mine";
    std::ofstream(mine) << "memory";
    // A name of someone else's without a process id is never touched.
    const std::string other = "/dev/shm/jvapp_x_leftover";
    std::ofstream(other) << "memory";

    const std::string made = yrk::test::MakeTempDir("leftover");
    EXPECT_FALSE(std::filesystem::exists(killed.folder)) << killed.folder;
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + tag));
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/sem." + tag + "_sem_0"));
    EXPECT_TRUE(std::filesystem::exists(made));
    EXPECT_TRUE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(other));
    std::filesystem::remove_all(made);
    std::filesystem::remove(mine);
    std::filesystem::remove(other);
}
