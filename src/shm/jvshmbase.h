#pragma once

#include <cstddef>
#include <cstdint>

namespace yrk
{

// The content of the shared memory between the controller and its plug-ins.
// Interactive mode: header word 0 is the byte offset of the row the plug-ins
// may read now, word 1 the offset of the slot the controller writes next; two
// row slots follow. Record mode: word 0 is the number of rows written to the
// recording file so far. A row is a u64 time stamp in milliseconds (low word
// first) followed by its values as IEEE 754 doubles; all little endian.
struct JVShmLayout
{
    static constexpr uint32_t Size = 0x40000;
    static constexpr uint32_t Word0Offset = 0;
    static constexpr uint32_t Word1Offset = 4;
    static constexpr uint32_t CounterOffset = 0;
    static constexpr uint32_t FirstSlotOffset = 8;

    static constexpr uint32_t RowBytes(uint32_t values) { return 8 + 8 * values; }
    // The most values per row for which both slots fit into the mapping.
    static constexpr uint32_t MaxValues = (Size - FirstSlotOffset) / 16 - 1;
};

// The platform-independent half of the shared memory: the mapped view, its
// header words, the record-mode counter and the row slots. The operating
// system's half (creating, opening, semaphores) is wxSHM.
class wxSHMBase
{
public:
    explicit wxSHMBase(bool owner);
    virtual ~wxSHMBase();

    wxSHMBase(const wxSHMBase&) = delete;
    wxSHMBase& operator=(const wxSHMBase&) = delete;

    bool IsOwner() const { return m_owner; }
    bool IsMapped() const { return m_mapped; }
    size_t GetSize() const { return m_size; }
    const void* GetView() const { return m_view; }

    // Points header words 0 and 1 at offsets 0 and 4 of the view.
    void InitHeader();
    // Points the counter at offset 0 of the view; the last value read is 0.
    void ResetCounter();
    // Record mode, controller: the number of rows in the recording file.
    void SetCounter(uint32_t value);
    // Record mode, plug-in: rows added since the previous call.
    int ReadCounterDelta();

    // Interactive mode, controller: lays out two slots of n values each
    // (word 0 = 8, word 1 = 16 + 8n); false when they do not fit.
    bool SetValueCount(uint32_t n);
    uint32_t GetValueCount() const { return m_valueCount; }
    // Writes one row into the slot of word 1 and swaps the two words, so the
    // row becomes the one the plug-ins read. Call only while every plug-in
    // has released its slot (WaitForPlugin). False when count exceeds the
    // value count or the header does not point into the view.
    bool WriteRow(uint64_t timeStamp, const double* values, uint32_t count);

    // Interactive mode, plug-in: the row of word 0. False when the header
    // words are not set up or point outside the view.
    bool ReadTimeStamp(uint64_t& timeStamp) const;
    // Copies count doubles starting at value index position of the row.
    bool ReadValues(uint32_t position, uint32_t count, double* out) const;

    uint32_t GetReadOffset() const;
    uint32_t GetWriteOffset() const;

protected:
    void SetView(void* view, size_t size);
    void ClearView();
    // The slot of the given header word when [bytes] of it lie in the view.
    const uint8_t* Slot(const uint32_t* word, size_t bytes) const;

    size_t m_size = 0;
    uint8_t* m_view = nullptr;
    bool m_mapped = false;
    const bool m_owner;
    uint32_t* m_counter = nullptr;
    uint32_t m_lastCounter = 0;
    uint32_t* m_word0 = nullptr;
    uint32_t* m_word1 = nullptr;
    uint32_t m_valueCount = 0;
    // The next semaphore pair number; never goes back (owner only).
    unsigned m_semNumber = 0;
};

} // namespace yrk
