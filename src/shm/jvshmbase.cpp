/*
 * Passes rows from one writer to its readers through two slots in a shared view, or publishes a
 * bare row count in the view's first bytes. SetView comes first, then InitHeader or ResetCounter
 * aims the word pointers; until then reads fail or give 0. SetValueCount must come before
 * WriteRow, which fills the slot that word 1 names and then swaps the two offsets.
 */
#include "src/shm/jvshmbase.h"

#include <cstring>

#include <wx/debug.h>

namespace yrk
{

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the shared memory is little endian and copied as it stands");

namespace
{
// The header words are shared with other processes without a lock: the
// semaphores order the row hand-over, the record counter is read whole.
uint32_t LoadWord(const uint32_t* word)
{
    return __atomic_load_n(word, __ATOMIC_ACQUIRE);
}

void StoreWord(uint32_t* word, uint32_t value)
{
    __atomic_store_n(word, value, __ATOMIC_RELEASE);
}
} // namespace

wxSHMBase::wxSHMBase(bool owner) : m_owner(owner)
{
}

wxSHMBase::~wxSHMBase() = default;

void wxSHMBase::SetView(void* view, size_t size)
{
    m_view = static_cast<uint8_t*>(view);
    m_size = size;
    m_mapped = true;
}

void wxSHMBase::ClearView()
{
    // The word pointers point into the view, so they are dropped together with it; the value count
    // and the last counter value stay.
    m_view = nullptr;
    m_size = 0;
    m_mapped = false;
    m_counter = nullptr;
    m_word0 = nullptr;
    m_word1 = nullptr;
}

void wxSHMBase::InitHeader()
{
    if (!m_mapped || m_size < JVShmLayout::FirstSlotOffset)
        return;
    m_word0 = reinterpret_cast<uint32_t*>(m_view + JVShmLayout::Word0Offset);
    m_word1 = reinterpret_cast<uint32_t*>(m_view + JVShmLayout::Word1Offset);
}

void wxSHMBase::ResetCounter()
{
    m_lastCounter = 0;
    if (!m_mapped || m_size < JVShmLayout::FirstSlotOffset)
        return;
    m_counter = reinterpret_cast<uint32_t*>(m_view + JVShmLayout::CounterOffset);
}

void wxSHMBase::SetCounter(uint32_t value)
{
    wxCHECK_RET(m_owner, "m_owner");
    if (m_counter)
        StoreWord(m_counter, value);
}

int wxSHMBase::ReadCounterDelta()
{
    if (!m_counter)
        return 0;
    uint32_t now = LoadWord(m_counter);
    // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFFE to 1 gives 3. A counter
    // set back from 10 to 0 gives -10.
    int delta = static_cast<int>(now - m_lastCounter);
    m_lastCounter = now;
    return delta;
}

bool wxSHMBase::SetValueCount(uint32_t n)
{
    wxCHECK_MSG(m_owner, false, "m_owner");
    // The limit on n is tested first, so RowBytes cannot overflow. For n = 3 a row takes 32 bytes,
    // the slots start at 8 and 40, and the view needs 72 bytes.
    if (!m_word0 || n > JVShmLayout::MaxValues ||
        JVShmLayout::FirstSlotOffset + 2 * size_t(JVShmLayout::RowBytes(n)) > m_size)
        return false;
    m_valueCount = n;
    StoreWord(m_word0, JVShmLayout::FirstSlotOffset);
    StoreWord(m_word1, JVShmLayout::FirstSlotOffset + JVShmLayout::RowBytes(n));
    return true;
}

const uint8_t* wxSHMBase::Slot(const uint32_t* word, size_t bytes) const
{
    if (!word)
        return nullptr;
    // One load into a local, so the checks and the returned pointer use the same value. The
    // subtraction is reached only when offset <= m_size and so cannot wrap.
    size_t offset = LoadWord(word);
    if (offset < JVShmLayout::FirstSlotOffset || offset > m_size || bytes > m_size - offset)
        return nullptr;
    return m_view + offset;
}

bool wxSHMBase::WriteRow(uint64_t timeStamp, const double* values, uint32_t count)
{
    wxCHECK_MSG(m_owner, false, "m_owner");
    if (count > m_valueCount)
        return false;
    uint8_t* slot = const_cast<uint8_t*>(Slot(m_word1, JVShmLayout::RowBytes(count)));
    if (!slot)
        return false;
    std::memcpy(slot, &timeStamp, 8);
    if (count)
        std::memcpy(slot + 8, values, 8 * size_t(count));
    // Swapped only after the row is copied: the release stores make its bytes visible to a reader
    // that loads the new offset.
    uint32_t readNow = LoadWord(m_word0);
    StoreWord(m_word0, LoadWord(m_word1));
    StoreWord(m_word1, readNow);
    return true;
}

bool wxSHMBase::ReadTimeStamp(uint64_t& timeStamp) const
{
    const uint8_t* slot = Slot(m_word0, 8);
    if (!slot)
        return false;
    std::memcpy(&timeStamp, slot, 8);
    return true;
}

bool wxSHMBase::ReadValues(uint32_t position, uint32_t count, double* out) const
{
    const uint8_t* slot = Slot(m_word0, 8 + 8 * (size_t(position) + count));
    if (!slot)
        return false;
    if (count)
        std::memcpy(out, slot + 8 + 8 * size_t(position), 8 * size_t(count));
    return true;
}

uint32_t wxSHMBase::GetReadOffset() const
{
    return m_word0 ? LoadWord(m_word0) : 0;
}

uint32_t wxSHMBase::GetWriteOffset() const
{
    return m_word1 ? LoadWord(m_word1) : 0;
}

} // namespace yrk
