// An array of pointers that owns its elements: removing, clearing or
// destroying deletes them, copying copies every element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace yrk
{

template <class T> class VXMOwningArray
{
public:
    VXMOwningArray() = default;
    VXMOwningArray(const VXMOwningArray& other) { CopyFrom(other); }
    VXMOwningArray(VXMOwningArray&&) noexcept = default;
    VXMOwningArray& operator=(const VXMOwningArray& other)
    {
        if (this != &other)
        {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    VXMOwningArray& operator=(VXMOwningArray&&) noexcept = default;
    ~VXMOwningArray() = default;

    // Takes ownership of the element.
    void Add(T* item) { m_items.emplace_back(item); }
    void Add(const T& item) { m_items.push_back(std::make_unique<T>(item)); }
    // Appends n copies of the value.
    void Insert(const T& item, size_t n = 1)
    {
        for (size_t i = 0; i < n; ++i)
            Add(item);
    }

    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    T& Item(size_t i) { return *m_items.at(i); }
    const T& Item(size_t i) const { return *m_items.at(i); }
    T& operator[](size_t i) { return Item(i); }
    const T& operator[](size_t i) const { return Item(i); }

    // Deletes the element at the index.
    void RemoveAt(size_t i) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i)); }
    void Clear() { m_items.clear(); }

    // Sorts with a "less than" comparison of two elements; equal ones keep their order.
    void Sort(const std::function<bool(const T&, const T&)>& less)
    {
        std::stable_sort(m_items.begin(), m_items.end(),
                         [&less](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b)
                         { return less(*a, *b); });
    }

    // Deletes the elements for which remove is true; the others keep their order.
    template <class Pred> void RemoveIf(Pred remove)
    {
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [&remove](const std::unique_ptr<T>& p) { return remove(*p); }),
                      m_items.end());
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    void CopyFrom(const VXMOwningArray& other)
    {
        m_items.reserve(other.m_items.size());
        for (const auto& p : other.m_items)
            m_items.push_back(std::make_unique<T>(*p));
    }

    std::vector<std::unique_ptr<T>> m_items;
};

} // namespace yrk
