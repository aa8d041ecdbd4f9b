#pragma once
// The simulator's command line.
#include <map>
#include <string>
#include <vector>

namespace yrk::sim
{

enum class FaultKind
{
    None,
    Silent,        // never answers
    Slow,          // answers after 2 s
    Garbage,       // answers with random bytes
    DropAfter,     // closes the pseudo-terminal after N records of continuous output
    SilentAfter,   // answers N lines, then takes lines (and logs them) but never answers
    MalformedAfter // record N + 1 of continuous output ends in "X" instead of its line feed
};

struct Fault
{
    FaultKind kind = FaultKind::None;
    long records = 0; // for DropAfter and MalformedAfter
    long lines = 0;   // for SilentAfter
};

// The firmware the controller recommends for the model ("3.132", "2.120", "4.076"); empty for
// another name.
std::string RecommendedFirmware(const std::string& model);

struct Options
{
    std::string model;
    std::string link;
    std::string serial = "123456";
    // Empty until parsed: without --firmware each model reports the version the controller
    // recommends for it (RecommendedFirmware).
    std::string firmware;
    long baud = 115200;
    // The pseudo-terminal carries bytes at the baud rate's pace, as a serial line does.
    bool paced = false;
    std::string db;
    std::string log;
    bool deterministic = false;
    std::string gpibSocket;
    int address = -1;
    Fault fault;
    std::vector<std::string> hidden;
    std::map<std::string, std::string> presets; // --set NAME=VALUE
    bool help = false;                          // --help: the usage on standard output
};

// Parses argv; on a mistake returns false with a message in `error`. With --help it is true at
// once, the other options unchecked.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* Usage();

// What a file of this mode (st_mode) is when it is not a regular file ("a FIFO", "a folder",
// "a device", ...); nullptr for a regular file.
const char* SpecialFileKind(unsigned mode);
// Why the file that `option` names cannot be used: "--log PATH is a FIFO, not a regular file".
// Opening a FIFO waits for its other end without end (and SQLite's open retries after the
// signal that should end us), and a device such as /dev/zero is read or written forever. Empty
// when the path is a regular file or does not exist yet.
std::string SpecialFileReason(const std::string& option, const std::string& path);

} // namespace yrk::sim
