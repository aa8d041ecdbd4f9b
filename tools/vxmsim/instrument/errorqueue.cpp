/*
 * Holds error codes in order of arrival and formats them as they are read. Codes enter at the back
 * and leave at the front, one at a time or all at once, and an empty queue reads as code 0.
 */
#include "tools/vxmsim/instrument/errorqueue.h"

namespace yrk::sim
{

// Returns string literals, so nothing has to be freed. A code without a case here gets the general
// text "Error".
const char* ErrorText(int code)
{
    switch (code)
    {
    case kNoError:
        return "No error";
    case kCommandError:
        return "Command error";
    case kSyntaxError:
        return "Syntax error";
    case kDataTypeError:
        return "Data type error";
    case kParameterNotAllowed:
        return "Parameter not allowed";
    case kMissingParameter:
        return "Missing parameter";
    case kUndefinedHeader:
        return "Undefined header";
    case kHeaderSuffixOutOfRange:
        return "Header suffix out of range";
    case kExecutionError:
        return "Execution error";
    case kSettingsConflict:
        return "Settings conflict";
    case kDataOutOfRange:
        return "Data out of range";
    case kIllegalParameterValue:
        return "Illegal parameter value";
    case kQueueOverflow:
        return "Queue overflow";
    case kInputBufferOverrun:
        return "Input buffer overrun";
    case kQueryInterrupted:
        return "Query INTERRUPTED";
    default:
        return "Error";
    }
}

namespace
{
std::string Entry(int code)
{
    return std::to_string(code) + ",\"" + ErrorText(code) + "\"";
}
} // namespace

void ErrorQueue::Push(int code)
{
    // With ten codes waiting, the newest is overwritten and the incoming one is lost, while the
    // nine oldest stay. Further pushes overwrite the same place, so the size remains 10 until
    // something is read.
    if (m_codes.size() >= kCapacity)
    {
        m_codes.back() = kQueueOverflow;
        return;
    }
    m_codes.push_back(code);
}

std::string ErrorQueue::PopNext()
{
    if (m_codes.empty())
        return Entry(kNoError);
    const int code = m_codes.front();
    m_codes.pop_front();
    return Entry(code);
}

// The codes -113 and -222 read as -113,"Undefined header",-222,"Data out of range".
std::string ErrorQueue::PopAll()
{
    if (m_codes.empty())
        return Entry(kNoError);
    std::string all;
    for (int code : m_codes)
    {
        if (!all.empty())
            all += ",";
        all += Entry(code);
    }
    m_codes.clear();
    return all;
}

} // namespace yrk::sim
