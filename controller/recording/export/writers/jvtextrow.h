// One row of an export as the writers receive it: a UTF-8 text per column, all held in one
// buffer that is reused from row to row, so building a row costs no allocation once the
// first rows are done.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace yrk
{

class JVTextRow
{
public:
    JVTextRow() = default;
    JVTextRow(std::initializer_list<std::string_view> texts)
    {
        for (std::string_view text : texts)
        {
            push_back(text);
        }
    }

    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](size_t i) const
    {
        const size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes.data() + begin, m_ends[i] - begin);
    }
    // The bytes of all texts together.
    size_t TextBytes() const { return m_used; }

    void clear()
    {
        m_ends.clear();
        m_used = 0;
    }
    void push_back(std::string_view text)
    {
        char* p = Reserve(text.size());
        if (!text.empty())
        {
            std::memcpy(p, text.data(), text.size());
        }
        EndText(p + text.size());
    }
    // A text built in place: room for n bytes at the end of the row, then the text's end.
    // Nothing else may touch the row in between.
    char* Reserve(size_t n)
    {
        if (m_bytes.size() < m_used + n)
        {
            m_bytes.resize(std::max(m_used + n, 2 * m_bytes.size()));
        }
        return m_bytes.data() + m_used;
    }
    void EndText(const char* end)
    {
        m_used = static_cast<size_t>(end - m_bytes.data());
        m_ends.push_back(m_used);
    }

private:
    std::vector<char> m_bytes;
    size_t m_used = 0;
    std::vector<size_t> m_ends;
};

} // namespace yrk
