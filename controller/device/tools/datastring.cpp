/*
 * Copying from a pointer, assignment and both forms of += add their bytes through Append, which
 * ignores a null pointer or a count of 0 or less.
 */
#include "controller/device/tools/datastring.h"

#include <cstring>

namespace yrk
{

DataString::DataString(const void* bytes, int count)
{
    Append(bytes, count);
}

DataString::DataString(int count) : m_data(count > 0 ? static_cast<size_t>(count) : 0, '\0')
{
}

DataString& DataString::operator=(const DataString& other)
{
    // Without this check Clear would free the bytes of a self-assignment before they are copied.
    if (this != &other)
    {
        Clear();
        Append(other.Data(), other.Length());
    }
    return *this;
}

void DataString::Append(const void* bytes, int count)
{
    if (!bytes || count <= 0)
        return;
    const char* first = static_cast<const char*>(bytes);
    m_data.insert(m_data.end(), first, first + count);
}

void DataString::Clear()
{
    // Swapping with an empty vector gives up the memory; clear() would keep the capacity.
    std::vector<char>().swap(m_data);
}

char* DataString::At(int index)
{
    return index >= 0 && index < Length() ? m_data.data() + index : nullptr;
}

const char* DataString::At(int index) const
{
    return index >= 0 && index < Length() ? m_data.data() + index : nullptr;
}

DataString& DataString::operator+=(const DataString& other)
{
    // Inserting a vector's own range into itself is undefined, so the bytes are copied first.
    if (this == &other)
    {
        const DataString copy(other);
        Append(copy.Data(), copy.Length());
    }
    else
        Append(other.Data(), other.Length());
    return *this;
}

DataString& DataString::operator+=(const char* text)
{
    // The text "abc" adds 4 bytes, an empty text 1.
    if (text)
        Append(text, static_cast<int>(std::strlen(text)) + 1);
    return *this;
}

} // namespace yrk
