// The other processes of the shared-memory tests:
//   reader <pair> <rows> <values> <stall after>   a plug-in that takes rows
//   owner <pairs>                                 a controller that holds the memory
//   spin                                          load: burns one core (nice 19)
// Each prints one line on stdout when it is set up and ends by itself after
// a few minutes at the latest, so a failing test leaves nothing running.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/shm/jvshm.h"

using yrk::wxSHM;

namespace
{
void Say(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

unsigned Arg(char** argv, int i)
{
    return unsigned(std::strtoul(argv[i], nullptr, 10));
}

// Takes rows like a plug-in's fetch thread: its slices rotate the row by the
// pair number, so readers copy different ranges. Every value of row t is
// t * 1000 + its index, which shows a torn or repeated row at once.
int Reader(unsigned pair, unsigned rows, unsigned values, unsigned stallAfter)
{
    wxSHM shm(false);
    if (!shm.Connect() || !shm.ConnectSemaphores(pair))
    {
        std::fprintf(stderr, "reader %u: cannot connect\n", pair);
        return 2;
    }
    Say("ready\n");
    unsigned shift = values ? pair % values : 0;
    std::vector<double> row(values);
    for (unsigned t = 1; t <= rows; ++t)
    {
        if (!shm.WaitForController())
        {
            std::fprintf(stderr, "reader %u: wait failed at row %u\n", pair, t);
            return 3;
        }
        uint64_t stamp = 0;
        if (!shm.ReadTimeStamp(stamp) || !shm.ReadValues(shift, values - shift, row.data()) ||
            !shm.ReadValues(0, shift, row.data() + (values - shift)))
        {
            std::fprintf(stderr, "reader %u: row %u out of the view\n", pair, t);
            return 3;
        }
        if (stamp != t)
        {
            std::fprintf(stderr, "reader %u: expected row %u, got %llu\n", pair, t,
                         (unsigned long long)stamp);
            return 4;
        }
        for (unsigned k = 0; k < values; ++k)
        {
            double want = double(t) * 1000.0 + double((k + shift) % values);
            if (row[k] != want)
            {
                std::fprintf(stderr, "reader %u: row %u torn at value %u: %f\n", pair, t, k,
                             row[k]);
                return 5;
            }
        }
        if (t == stallAfter)
        {
            Say("stalled\n");
            for (;;)
                pause();
        }
        // Vary the interleaving between the readers.
        if (t % (89 + 10 * pair) == 0)
            usleep(50);
        else if (t % (5 + pair) == 0)
            sched_yield();
        shm.PostForController();
    }
    return 0;
}

int Owner(unsigned pairs)
{
    wxSHM shm(true);
    if (!shm.Allocate(yrk::JVShmLayout::Size) || shm.AllocAllSemaphores(pairs) < 0)
    {
        Say("refused\n");
        return 1;
    }
    Say("owner\n");
    for (;;)
        pause();
}

// Keeps a core busy at the lowest priority: the readers and the writer
// compete with it for every wake-up, without the run time growing tenfold.
int Spin()
{
    if (nice(19) == -1)
        std::perror("nice");
    Say("spinning\n");
    volatile unsigned long n = 0;
    for (;;)
        ++n;
}
} // namespace

int main(int argc, char** argv)
{
    alarm(300);
    if (argc == 6 && std::strcmp(argv[1], "reader") == 0)
        return Reader(Arg(argv, 2), Arg(argv, 3), Arg(argv, 4), Arg(argv, 5));
    if (argc == 3 && std::strcmp(argv[1], "owner") == 0)
        return Owner(Arg(argv, 2));
    if (argc == 2 && std::strcmp(argv[1], "spin") == 0)
        return Spin();
    std::fprintf(stderr, "usage: jv_shm_peer reader|owner|spin ...\n");
    return 64;
}
