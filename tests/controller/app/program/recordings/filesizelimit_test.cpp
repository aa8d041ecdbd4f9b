// The real program under a file-size limit of the system: hitting the limit must make a write
// fail (the export and the recording report that) rather than end the program by its signal.
#include "tests/controller/app/appprocess.h"

#include <csignal>
#include <sstream>

using namespace apptest;

TEST(FileSizeLimit, TheProgramIgnoresTheSignalOfALimitHit)
{
    const std::string home = MakeTempDir();
    ASSERT_FALSE(home.empty());
    const std::string shm = UniqueShmName("filesizelimit");
    {
        AppProcess app(home, shm, JUVANO_APP_DIR, {}, false);
        ASSERT_TRUE(app.WaitForMessage("started")) << app.Messages();
        // The ignored signals of the running program, as the kernel keeps them.
        std::istringstream status(ReadFile("/proc/" + std::to_string(app.Pid()) + "/status"));
        unsigned long long ignored = 0;
        for (std::string line; std::getline(status, line);)
        {
            if (line.rfind("SigIgn:", 0) == 0)
            {
                ignored = std::stoull(line.substr(7), nullptr, 16);
            }
        }
        EXPECT_NE(ignored & (1ull << (SIGXFSZ - 1)), 0u) << std::hex << ignored;
        app.Kill(SIGTERM);
    }
    RemoveShm(shm);
}
