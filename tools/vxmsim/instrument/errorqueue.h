#pragma once
// The instrument's error queue: the standard negative codes with their texts,
// read oldest first; a full queue keeps its last place for "Queue overflow".
#include <deque>
#include <string>

namespace yrk::sim
{

enum ErrorCode
{
    kNoError = 0,
    kCommandError = -100,
    kSyntaxError = -102,
    kDataTypeError = -104,
    kParameterNotAllowed = -108,
    kMissingParameter = -109,
    kUndefinedHeader = -113,
    kHeaderSuffixOutOfRange = -114,
    kExecutionError = -200,
    kSettingsConflict = -221,
    kDataOutOfRange = -222,
    kIllegalParameterValue = -224,
    kQueueOverflow = -350,
    kInputBufferOverrun = -363,
    kQueryInterrupted = -410
};

const char* ErrorText(int code);

// Thrown by a command handler; the instrument adds the code to its queue.
struct CommandError
{
    int code;
};

class ErrorQueue
{
public:
    static constexpr size_t kCapacity = 10;

    void Push(int code);
    // `code,"text"`; `0,"No error"` when empty. Removes the entry.
    std::string PopNext();
    // Every entry joined by "," (just `0,"No error"` when empty); empties the queue.
    std::string PopAll();
    void Clear() { m_codes.clear(); }
    size_t Size() const { return m_codes.size(); }

private:
    std::deque<int> m_codes;
};

} // namespace yrk::sim
