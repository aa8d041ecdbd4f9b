// Date, time and binary-block answers of VXMDevice.
#include "controller/device/link/vxmdevice.h"

#include "platform/io/deadline.h"

#include <wx/datetime.h>

#include <algorithm>
#include <climits>

namespace yrk
{

wxString VXMDevice::QueryDate()
{
    wxString answer;
    if (Query(m_language == kLanguageShort ? "DATE?" : ":SYST:DATE?", answer) != 0)
        return wxString();
    // The instrument answers year,month,day.
    wxDateTime date;
    wxString::const_iterator end;
    if (!date.ParseDate(answer, &end))
        return wxString();
    return date.Format("%x");
}

wxString VXMDevice::QueryTime()
{
    wxString answer;
    if (Query(m_language == kLanguageShort ? "TIME?" : ":SYST:TIME?", answer) != 0)
        return wxString();
    // The instrument answers hour,minute,second.
    answer.Replace(",", ":");
    wxDateTime time;
    wxString::const_iterator end;
    if (!time.ParseTime(answer, &end))
        return wxString();
    return time.Format("%X");
}

int VXMDevice::ReadBinary(std::vector<uint8_t>& out, size_t expected)
{
    if (!m_io)
        return -1;
    if (VXMSession::IsSilent())
    {
        Note(VXMAnswer::Silent);
        return -1;
    }
    if (VXMSession::IsCancelled())
    {
        Note(VXMAnswer::Cancelled);
        return -1;
    }
    const int result = ReadBlocks(out, expected);
    // A block not read to its end leaves the rest of it.
    if (result < 0)
        NoteAnswerLeft();
    if (result != -1)
    {
        VXMSession::NoteAnswered();
        Note(VXMAnswer::Answered);
    }
    // A block that did not come, or stopped coming, is an answer left out: rechecked as a line.
    else if (VXMSession::IsCancelled() && !VXMSession::IsSilent())
        Note(VXMAnswer::Cancelled);
    else if (!m_connected || VXMSession::IsSilent())
        Note(VXMAnswer::Silent);
    else
        Recheck(nullptr);
    return result;
}

int VXMDevice::ReadBlocks(std::vector<uint8_t>& out, size_t expected)
{
    long long total = 0;
    const long blockMs = VXMWaitMs(VXMWait::Block);
    for (;;)
    {
        char c = 0;
        if (m_io->Readv(&c, 1, total == 0 ? AnswerPartMs(VXMWait::Block) : blockMs) != 1)
            return -1;
        // A block that went past the expected count is as wrong as a block too many.
        if (expected > 0 && static_cast<unsigned long long>(total) >= expected)
            return c == '\n' && static_cast<unsigned long long>(total) == expected
                       ? static_cast<int>(total)
                       : -5;
        if (expected == 0 && c == '\n')
            return static_cast<int>(total);
        if (c != '#')
            return -2;
        char d = 0;
        if (m_io->Readv(&d, 1, blockMs) != 1)
            return -1;
        if (d < '1' || d > '9')
            return -3;
        const int digits = d - '0';
        char lengthText[9];
        if (m_io->Readv(lengthText, static_cast<size_t>(digits), blockMs) != digits)
            return -1;
        long long length = 0;
        for (int i = 0; i < digits; ++i)
        {
            if (lengthText[i] < '0' || lengthText[i] > '9')
                return -4;
            length = length * 10 + (lengthText[i] - '0');
        }
        // The count must stay representable as the result.
        if (total + length > INT_MAX)
            return -4;

        // The body arrives within one time-out. It is read in portions so that a
        // bogus length never allocates more than has really arrived, and a body
        // that stops arriving leaves nothing of itself behind.
        const size_t before = out.size();
        Deadline deadline(blockMs);
        long long left = length;
        while (left > 0)
        {
            const size_t portion = static_cast<size_t>(std::min<long long>(left, 65536));
            const size_t at = out.size();
            out.resize(at + portion);
            const long wait = std::max(deadline.RemainingMs(), 1L);
            const int got = m_io->Readv(reinterpret_cast<char*>(out.data() + at), portion, wait);
            if (got != static_cast<int>(portion))
            {
                out.resize(before);
                return -1;
            }
            left -= static_cast<long long>(portion);
        }
        total += length;
    }
}

} // namespace yrk
