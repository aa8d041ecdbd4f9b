/*
 * Carries out the question-and-answer exchanges of the menu dialogs over a byte transport.
 * PollMenu and TestMenuSupport put their question through a VXMMenuAsker and judge the line it
 * brings back; the overloads taking a wxIOBase wrap it in a VXMTransportMenuAsker first. That
 * asker writes the question and collects the answer with ReadMenuLine, after dropping stale input
 * for the page and poll questions.
 */
#include "controller/menus/core/vxmmenuio.h"

#include "platform/io/deadline.h"

#include <cstring>

namespace yrk
{

const VXMMenuPage kVXMMenuPages[kVXMMenuPageCount] = {
    {"*tst? 13\n", "Measure"},
    {"*tst? 14\n", "Ranges"},
    {"*tst? 15\n", "Misc."},
    {"*tst? 16\n", "IO Settings"},
};

VXMLineRead ReadMenuLine(wxIOBase& io, std::string& line, long timeoutMs, size_t maxBytes)
{
    line.clear();
    Deadline deadline(timeoutMs);
    LineEndFinder finder("\n", '"');
    char chunk[256];
    for (;;)
    {
        // Reading comes before waiting, so bytes already there are used even with no time left.
        // The deadline is checked only when a read gives nothing; a steady stream is stopped by
        // maxBytes instead.
        const int got = io.Read(chunk, sizeof chunk);
        if (got < 0)
            return VXMLineRead::Failed;
        if (got > 0)
        {
            line.append(chunk, size_t(got));
            const size_t end = finder.Find(line.data(), line.size());
            if (end != LineEndFinder::npos)
            {
                // One read may bring the start of the next answer too; those bytes go back to the
                // transport.
                if (end + 1 < line.size())
                    io.PutBack(line.data() + end + 1, line.size() - end - 1);
                line.resize(end);
                return VXMLineRead::Found;
            }
            // Checked after the search, so a line whose end lies in the chunk that crosses the
            // bound is still accepted.
            if (line.size() > maxBytes)
                return VXMLineRead::TooLong;
            continue;
        }
        if (deadline.Expired())
            return VXMLineRead::TimedOut;
        if (io.WaitReadable(deadline.RemainingMs()) < 0)
            return VXMLineRead::Failed;
    }
}

size_t DrainMenuInput(wxIOBase& io, size_t chunk)
{
    std::string buffer(chunk, '\0');
    Deadline deadline(vxmmenu::kMaxDrainMs);
    size_t dropped = 0;
    // Both bounds are tested before a read, so the last chunk may carry the total past
    // kMaxDrainBytes. A read error ends the drain like an empty read.
    while (dropped < vxmmenu::kMaxDrainBytes && !deadline.Expired())
    {
        const int got = io.Read(&buffer[0], chunk);
        if (got <= 0)
            break;
        dropped += size_t(got);
    }
    return dropped;
}

VXMLineRead QueryMenuDescription(wxIOBase& io, const std::string& query, long timeoutMs,
                                 std::string& answer, const std::function<void()>& afterWrite)
{
    // Must come before the write: a late answer to an earlier question would otherwise be read as
    // the answer to this one.
    DrainMenuInput(io, 256);
    io.Writev(query.data(), query.size(), timeoutMs);
    if (afterWrite)
        afterWrite();
    return ReadMenuLine(io, answer, timeoutMs, vxmmenu::kMaxDescriptionBytes);
}

std::string RemoveDoubleQuotes(const std::string& answer)
{
    std::string out;
    out.reserve(answer.size());
    for (char c : answer)
        if (c != '"')
            out.push_back(c);
    return out;
}

VXMLineRead VXMTransportMenuAsker::Ask(VXMMenuQuestion kind, const std::string& question,
                                       std::string& answer, const std::function<void()>& afterWrite)
{
    switch (kind)
    {
    case VXMMenuQuestion::Support:
        m_io.Writev(question.data(), question.size(), vxmmenu::kSupportWriteMs);
        if (afterWrite)
            afterWrite();
        return ReadMenuLine(m_io, answer, vxmmenu::kSupportReadMs, vxmmenu::kMaxPollAnswerBytes);
    case VXMMenuQuestion::Page:
        return QueryMenuDescription(m_io, question, m_timeoutMs, answer, afterWrite);
    case VXMMenuQuestion::Poll:
        DrainMenuInput(m_io, 4096);
        m_io.Writev(question.data(), question.size(), vxmmenu::kPollMs);
        if (afterWrite)
            afterWrite();
        return ReadMenuLine(m_io, answer, vxmmenu::kPollMs, vxmmenu::kMaxPollAnswerBytes);
    }
    return VXMLineRead::Failed;
}

bool VXMTransportMenuAsker::Send(const std::string& line)
{
    return SendMenuCommand(m_io, line, m_timeoutMs);
}

bool TestMenuSupport(VXMMenuAsker& asker, bool* ended)
{
    std::string line;
    const VXMLineRead read = asker.Ask(VXMMenuQuestion::Support, vxmmenu::kSupportQuery, line);
    if (ended)
        *ended = read == VXMLineRead::Ended;
    // Only the length is judged, so "0" in its quotes passes just like "1". Three characters read
    // before a time-out count as well.
    return read != VXMLineRead::Ended && line.size() == 3;
}

bool TestMenuSupport(wxIOBase& io)
{
    VXMTransportMenuAsker asker(io, vxmmenu::kPageTimeoutMs);
    return TestMenuSupport(asker);
}

VXMPollResult InterpretPollAnswer(const std::string& line)
{
    VXMPollResult result;
    // Too short to hold the quoted flag and the ";": both flags stay false.
    if (line.size() < 4)
        return result;
    // '"1";...' : the flag sits between the quotes, the error queue's first character behind ";".
    result.changed = line[1] == '1';
    // In "1";-113 with its quotes, index 1 is the flag, 3 the ";" and 4 the minus sign of an error
    // number. With "1";0 changed is set and refused is not.
    result.refused = line.size() >= 5 && line[4] == '-';
    return result;
}

VXMPollResult PollMenu(VXMMenuAsker& asker)
{
    std::string line;
    const VXMLineRead read = asker.Ask(VXMMenuQuestion::Poll, vxmmenu::kPollQuery, line);
    if (read == VXMLineRead::Ended)
        return VXMPollResult();
    VXMPollResult result = InterpretPollAnswer(line);
    // A part read before a time-out counts as an answer too.
    result.answered = !line.empty();
    return result;
}

VXMPollResult PollMenu(wxIOBase& io)
{
    VXMTransportMenuAsker asker(io, vxmmenu::kPageTimeoutMs);
    return PollMenu(asker);
}

bool SendMenuCommand(wxIOBase& io, const std::string& line, long timeoutMs)
{
    // A partial write counts as failure, as does an error.
    return io.Writev(line.data(), line.size(), timeoutMs) == int(line.size());
}

} // namespace yrk
