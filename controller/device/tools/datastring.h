// A growable buffer of bytes, for blocks an instrument sends (the setting-name list).
#pragma once

#include <vector>

namespace yrk
{

class DataString
{
public:
    DataString() = default;
    // A copy of count bytes (none for a negative count or no bytes).
    DataString(const void* bytes, int count);
    // count zero bytes.
    explicit DataString(int count);
    DataString(const DataString& other) = default;
    DataString& operator=(const DataString& other);

    // Grows the buffer by a copy of the bytes.
    virtual void Append(const void* bytes, int count);
    virtual ~DataString() = default;
    // Frees the bytes; the length becomes 0.
    virtual void Clear();

    int Length() const { return static_cast<int>(m_data.size()); }
    bool IsEmpty() const { return m_data.empty(); }
    // The address of the byte at the index; nullptr outside the buffer.
    char* At(int index);
    const char* At(int index) const;
    const char* Data() const { return m_data.data(); }

    DataString& operator+=(const DataString& other);
    // Appends the text with its terminating zero byte.
    DataString& operator+=(const char* text);

private:
    std::vector<char> m_data;
};

} // namespace yrk
