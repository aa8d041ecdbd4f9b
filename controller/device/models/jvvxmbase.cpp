/*
 * Turns text commands into typed values for the model classes. A query is written, ReadBinary
 * collects the length-prefixed blocks of the answer, and the bytes are decoded as little-endian
 * 4-byte words, single bytes or Latin-1 text. List queries join several questions into one line
 * and read all answers together. What differs between models, such as the number of channels asked
 * and the filter tables, comes from virtual methods, and CreateModelObject picks the class.
 */
#include "controller/device/models/jvvxmbase.h"
#include "src/common/jvcommon.h"

#include "controller/device/models/jvvxm12.h"
#include "controller/device/models/jvvxm240.h"
#include "controller/device/models/jvvxm360.h"

#include <algorithm>
#include <cstring>

namespace yrk
{

// Starts as null; CreateModelObject returns its object without storing it here.
JVVXMBase* g_device = nullptr;

namespace
{

// The caller must have checked that the word lies inside the vector. Bytes 10 27 00 00 (hex) give
// 10000. Each byte is widened before the shift, as shifting a promoted int by 24 could reach its
// sign bit.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t index)
{
    const size_t p = index * 4;
    return static_cast<uint32_t>(bytes[p]) | (static_cast<uint32_t>(bytes[p + 1]) << 8) |
           (static_cast<uint32_t>(bytes[p + 2]) << 16) |
           (static_cast<uint32_t>(bytes[p + 3]) << 24);
}

// A little-endian word as the type it carries (int32_t or float).
template <class T> T ValueAt(const std::vector<uint8_t>& bytes, size_t index)
{
    static_assert(sizeof(T) == 4, "answers are 4-byte words");
    const uint32_t w = WordAt(bytes, index);
    T v;
    // Copying the bits keeps the float pattern without breaking the aliasing rules: 0x3F800000
    // becomes 1.0f.
    std::memcpy(&v, &w, sizeof v);
    return v;
}

} // namespace

JVVXMBase::JVVXMBase(const DeviceData& data) : VXMConfigDevice(data)
{
}

double JVVXMBase::GetMaxSamplingRateForFilter(int /*filter*/)
{
    // For models whose limit does not depend on the filter. A model whose GetMaxSamplingRate asks
    // this method must override it, as JVVXM360 does, or the two would call each other endlessly.
    return GetMaxSamplingRate();
}

bool JVVXMBase::WriteRaw(const wxString& text, int count)
{
    const std::string bytes = ToLatin1(text);
    // A negative count sends the whole text; a larger one is cut to its length.
    const size_t n = count < 0 ? bytes.size() : std::min(bytes.size(), static_cast<size_t>(count));
    return WriteStream(bytes.data(), n);
}

template <class T> int JVVXMBase::QueryWord(const wxString& command, T& value)
{
    std::vector<uint8_t> bytes;
    // The answer must be exactly one word, \"#14\" plus four bytes and a newline. On failure the
    // value stays untouched, which JVVXM360::QueryRate relies on.
    if (Write(command) <= 0 || ReadBinary(bytes, 4) != 4 || bytes.size() != 4)
        return -1;
    value = ValueAt<T>(bytes, 0);
    return 0;
}

int JVVXMBase::QueryInt(const wxString& command, int32_t& value)
{
    return QueryWord(command, value);
}

int JVVXMBase::QueryFloat(const wxString& command, float& value)
{
    return QueryWord(command, value);
}

int JVVXMBase::QueryByte(const wxString& command, uint8_t& value)
{
    std::vector<uint8_t> bytes;
    if (Write(command) <= 0 || ReadBinary(bytes, 1) != 1 || bytes.size() != 1)
        return -1;
    value = bytes[0];
    return 0;
}

bool JVVXMBase::QueryText(const wxString& command, wxString& text)
{
    wxString line = command;
    if (!line.EndsWith("\n"))
        line += "\n";
    if (!WriteRaw(line))
        return false;
    std::vector<uint8_t> bytes;
    // An expected size of 0 makes ReadBinary take blocks until a newline stands where the next one
    // would begin.
    if (ReadBinary(bytes, 0) < 0)
        return false;
    text = wxString(reinterpret_cast<const char*>(bytes.data()), wxConvISO8859_1, bytes.size());
    return true;
}

bool JVVXMBase::WaitOperationComplete(int /*timeoutMs*/)
{
    uint8_t done = 0;
    // Success means that an answer byte came; its value is not examined.
    return QueryByte("*OPC?", done) == 0;
}

bool JVVXMBase::QueryMeasuringMode(int& mode)
{
    int32_t v = 0;
    if (QueryInt("MODE?", v) != 0)
        return false;
    // A mode outside 0 to 4 becomes -1 but still counts as answered; false means no answer.
    mode = (v >= 0 && v <= 4) ? v : -1;
    return true;
}

wxString JVVXMBase::ChannelQueryLine(const wxString& name)
{
    // For \"FILT\" and two channels the line is \"FILT? 0;FILT? 1\"; a single-channel model gets
    // \"FILT?\" without an index.
    const int n = GetQueryChannelCount();
    if (n < 2)
        return name + "?";
    wxString line;
    for (int i = 0; i < n; ++i)
    {
        if (i > 0)
            line += ";";
        line += wxString::Format("%s? %i", name, i);
    }
    return line;
}

wxString JVVXMBase::IndexedQueryLine(const wxString& name, int count)
{
    // Numbers start at 1 and stand before the question mark: \"ABC\" with count 2 gives
    // \"ABC1?;ABC2?\".
    wxString line;
    for (int i = 1; i <= count; ++i)
    {
        if (i > 1)
            line += ";";
        line += wxString::Format("%s%i?", name, i);
    }
    return line;
}

bool JVVXMBase::QueryWords(const wxString& line, size_t count, std::vector<uint8_t>& bytes)
{
    // A count of 0 is refused because ReadBinary would take it as no size limit.
    if (count == 0 || !WriteRaw(line + "\n"))
        return false;
    const int got = ReadBinary(bytes, count * 4);
    // ReadBinary appends, so the vector must come in empty for this size check to hold.
    return got >= 0 && bytes.size() == count * 4;
}

template <class T>
bool JVVXMBase::QueryList(const wxString& line, int count, std::vector<T>& values)
{
    // Cleared first, so a failed query leaves an empty list and no old values.
    values.clear();
    std::vector<uint8_t> bytes;
    if (count < 1 || !QueryWords(line, static_cast<size_t>(count), bytes))
        return false;
    for (int i = 0; i < count; ++i)
        values.push_back(ValueAt<T>(bytes, static_cast<size_t>(i)));
    return true;
}

bool JVVXMBase::QueryChannelInts(const wxString& name, std::vector<int32_t>& values)
{
    return QueryList(ChannelQueryLine(name), GetQueryChannelCount(), values);
}

bool JVVXMBase::QueryChannelFloats(const wxString& name, std::vector<float>& values)
{
    return QueryList(ChannelQueryLine(name), GetQueryChannelCount(), values);
}

bool JVVXMBase::QueryIndexedInts(const wxString& name, std::vector<int32_t>& values, int count)
{
    return QueryList(IndexedQueryLine(name, count), count, values);
}

bool JVVXMBase::QueryIndexedFloats(const wxString& name, std::vector<float>& values, int count)
{
    return QueryList(IndexedQueryLine(name, count), count, values);
}

double JVVXMBase::QueryFilterProperty(const wxString& query, bool cutoff)
{
    int32_t filter = 0;
    if (QueryInt(query, filter) != 0)
        return -1.0;
    // An unanswered query gives -1.0, while a filter missing from the model's table gives 0.0.
    return cutoff ? GetFilterCutoff(filter) : GetSamplingRateForFilter(filter);
}

bool JVVXMBase::Fail(const wxString& step)
{
    // Always returns false, so a step can record its reason and leave in one statement.
    m_setupFailure = step;
    return false;
}

bool JVVXMBase::SendStep(const wxString& command)
{
    if (Send(command) >= 0)
        return true;
    return Fail(wxString::Format("\"%s\" could not be sent", command));
}

// The caller owns the new object. The model name must match exactly, including case; any other
// name gives null.
JVVXMBase* CreateModelObject(const DeviceData& data)
{
    const wxString model = data.GetModel();
    if (model == "VXM12")
        return new JVVXM12(data);
    if (model == "VXM240")
        return new JVVXM240(data);
    if (model == "VXM360")
        return new JVVXM360(data);
    return nullptr;
}

} // namespace yrk
