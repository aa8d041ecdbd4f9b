// vxmsim: one simulated VXM instrument on a pseudo-terminal (and, on request,
// as a listener for the GPIB test double).
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

#include "tools/vxmsim/commands/commandset.h"
#include "tools/vxmsim/instrument/instrument.h"
#include "tools/vxmsim/link/linklock.h"
#include "tools/vxmsim/serve/server.h"
#include "tools/vxmsim/serve/session.h"
#include "tools/vxmsim/options.h"

namespace
{

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char byte = yrk::sim::Server::kStopByte;
    [[maybe_unused]] ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

// SIGUSR1, from a test: the failing queries are armed once more.
void OnFailNextSignal(int)
{
    const char byte = yrk::sim::Server::kFailNextByte;
    [[maybe_unused]] ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

// Without --db: "dist/vxmcommands.db" beside the program (build/app/dist), the controller's own,
// whatever the working directory; empty (the built-in commands only) when there is none.
std::string DatabaseBesideProgram()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    path[n] = '\0';
    std::string db = path;
    db.erase(db.rfind('/') + 1);
    db += "dist/vxmcommands.db";
    return ::access(db.c_str(), R_OK) == 0 ? db : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace yrk::sim;
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "vxmsim: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (options.help)
    {
        std::fputs(Usage(), stdout);
        return 0;
    }
    // Refused before anything is opened: a FIFO or a device would hold the start for ever.
    for (const auto& [option, path] :
         {std::pair<const char*, const std::string&>{"--db", options.db}, {"--log", options.log}})
    {
        const std::string reason = path.empty() ? std::string() : SpecialFileReason(option, path);
        if (!reason.empty())
        {
            std::fprintf(stderr, "vxmsim: %s\n", reason.c_str());
            return 2;
        }
    }
    // A link a live simulator serves stays its own.
    LinkLock linkLock;
    switch (linkLock.Take(options.link, error))
    {
    case LinkLock::Result::Taken:
        break;
    case LinkLock::Result::InUse:
        std::fprintf(stderr, "vxmsim: %s\n", error.c_str());
        return 2;
    case LinkLock::Result::Failed:
        std::fprintf(stderr, "vxmsim: %s\n", error.c_str());
        return 1;
    }
    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0)
        return 1;
    struct sigaction action
    {
    };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = OnFailNextSignal;
    sigaction(SIGUSR1, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    CommandLog log;
    if (!options.log.empty() && !log.Open(options.log, error))
    {
        std::fprintf(stderr, "vxmsim: %s\n", error.c_str());
        return 1;
    }
    InstrumentConfig config;
    config.model = options.model;
    config.serial = options.serial;
    config.firmware = options.firmware;
    config.deterministic = options.deterministic;
    config.presets = options.presets;
    config.baud = options.baud;
    config.address = options.address;
    CommandSetOptions commandOptions;
    commandOptions.hidden = options.hidden;
    if (options.db.empty())
        options.db = DatabaseBesideProgram();
    if (!options.db.empty() &&
        !LoadCommandDatabase(options.db, options.model, commandOptions.database, error))
    {
        std::fprintf(stderr, "vxmsim: %s\n", error.c_str());
        return 1;
    }
    Instrument instrument(config, BuildCommandTable(commandOptions));

    Server server(options, instrument, options.log.empty() ? nullptr : &log);
    if (!server.Open(error))
    {
        std::fprintf(stderr, "vxmsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("READY %s\n", options.link.c_str());
    std::fflush(stdout);
    server.Run(g_stopPipe[0]);
    return 0;
}
