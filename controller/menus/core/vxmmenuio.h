// The exchanges of the menu dialogs with the instrument: the support test, one page's
// description, the poll for menu changes and refused values, and a command line. They go through
// an asker: over the controller's own connection the controller hands in one that asks through
// its instrument session (its waits, an instrument found silent and told, the program's end);
// over any other transport (the configuration plug-in's proxy) VXMTransportMenuAsker asks with
// the waits below. Every read is bounded in time and in bytes, so an instrument that streams
// without end can neither hang a dialog nor grow its memory.
#pragma once

#include "platform/io/iobase.h"

#include <functional>
#include <string>

namespace yrk
{

// The four menu pages in notebook order.
struct VXMMenuPage
{
    const char* query;
    const char* tab; // shown as it stands, never translated
};
constexpr int kVXMMenuPageCount = 4;
extern const VXMMenuPage kVXMMenuPages[kVXMMenuPageCount];

namespace vxmmenu
{
constexpr long kPageTimeoutMs = 10000;
constexpr long kPollIntervalMs = 200;
constexpr long kSupportWriteMs = 1000;
constexpr long kSupportReadMs = 3000;
constexpr long kPollMs = 500;
constexpr const char* kSupportQuery = "*tst? 12\n";
constexpr const char* kPollQuery = "*tst? 12;errall?\n";
// A real description is a few kilobytes; a quarter megabyte is far beyond any menu.
constexpr size_t kMaxDescriptionBytes = 256 * 1024;
// The poll's answer is a flag and the error queue, at most ten entries.
constexpr size_t kMaxPollAnswerBytes = 4096;
// Waiting input is dropped before a query, but never for longer than this: an instrument that
// still sends continuous output would keep the drain going for ever.
constexpr size_t kMaxDrainBytes = 1024 * 1024;
constexpr long kMaxDrainMs = 1000;
} // namespace vxmmenu

enum class VXMLineRead
{
    Found,    // the line end came
    TimedOut, // the time ran out; the line holds what came
    TooLong,  // more bytes than allowed came without a line end
    Failed,   // the transport reported an error
    // Nothing more is asked over this link (its instrument was found silent, the program is
    // ending): no answer, and its owner tells the user.
    Ended
};

// What a menu exchange asks; each kind has its wait.
enum class VXMMenuQuestion
{
    Support, // "*tst? 12": waiting input is left as it is
    Page,    // one page's description
    Poll     // "*tst? 12;errall?"
};

class VXMMenuAsker
{
public:
    virtual ~VXMMenuAsker() = default;
    // Writes the question (dropping waiting input first, but for the support test), calls
    // afterWrite, reads one answer line up to "\n" (a "\n" inside double quotes not counting)
    // into answer.
    virtual VXMLineRead Ask(VXMMenuQuestion kind, const std::string& question, std::string& answer,
                            const std::function<void()>& afterWrite = nullptr) = 0;
    // One command line; true when every byte went out.
    virtual bool Send(const std::string& line) = 0;
};

// The asker over a transport of its own, with the waits and bounds of vxmmenu; a page's answer
// and a command within timeoutMs.
class VXMTransportMenuAsker : public VXMMenuAsker
{
public:
    VXMTransportMenuAsker(wxIOBase& io, long timeoutMs) : m_io(io), m_timeoutMs(timeoutMs) {}
    VXMLineRead Ask(VXMMenuQuestion kind, const std::string& question, std::string& answer,
                    const std::function<void()>& afterWrite = nullptr) override;
    bool Send(const std::string& line) override;

private:
    wxIOBase& m_io;
    long m_timeoutMs;
};

// One answer line up to "\n", a "\n" inside double quotes not counting; the bytes after the line
// end stay in the transport for the next read.
VXMLineRead ReadMenuLine(wxIOBase& io, std::string& line, long timeoutMs, size_t maxBytes);
// Reads and drops waiting input in reads of chunk bytes until a read gives nothing (bounded);
// the bytes dropped.
size_t DrainMenuInput(wxIOBase& io, size_t chunk);

// Drops waiting input, writes the query, calls afterWrite (the page repaints), reads the answer
// line within the time-out into answer (also the part read before a time-out).
VXMLineRead QueryMenuDescription(wxIOBase& io, const std::string& query, long timeoutMs,
                                 std::string& answer,
                                 const std::function<void()>& afterWrite = nullptr);
// Every double quote removed: the description language quotes with "'".
std::string RemoveDoubleQuotes(const std::string& answer);

// "*tst? 12": an instrument with menu descriptions answers with three characters ("0" or "1"
// in double quotes). Waiting input is left as it is.
// ended (when given) tells whether the asker asks nothing more.
bool TestMenuSupport(VXMMenuAsker& asker, bool* ended = nullptr);
bool TestMenuSupport(wxIOBase& io);

struct VXMPollResult
{
    bool changed = false;  // the menu structure changed: pages 0 and 1 are rebuilt
    bool refused = false;  // the error queue holds an error: the last value was refused
    bool answered = false; // anything of the answer came at all
};
VXMPollResult InterpretPollAnswer(const std::string& line);
// Drops waiting input, asks "*tst? 12;errall?" and reads the answer (500 ms each); whether
// anything came is in the result.
VXMPollResult PollMenu(VXMMenuAsker& asker);
VXMPollResult PollMenu(wxIOBase& io);

// Writes one command line within the time-out; true when every byte went out.
bool SendMenuCommand(wxIOBase& io, const std::string& line, long timeoutMs);

} // namespace yrk
