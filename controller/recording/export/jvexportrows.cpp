// The rows of an export, written in order. Large exports have their rows made ahead by helper
// threads (reading the recording and turning its cells into texts, with formatters of their
// own), while the exporting thread writes them, updates the progress and splits the parts;
// the files are the same as when every row is made where it is written.
#include "controller/recording/export/jvexport.h"

#include "src/common/jvcommon.h"
#include "src/common/vxmdataformatter.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace yrk
{

class JVRowPipeline
{
public:
    static constexpr uint64_t BatchRows = 256;
    // A batch's rows come in one read while they span no more than this.
    static constexpr uint64_t SpanBytes = 1 << 20;

    JVRowPipeline(const JVExportBase& exporter, uint64_t start, uint64_t step, uint64_t count,
                  unsigned threads)
        : m_exporter(exporter), m_start(start), m_step(step), m_count(count),
          m_batches((count + BatchRows - 1) / BatchRows), m_slots(2 * threads + 2)
    {
        for (unsigned i = 0; i < threads; ++i)
        {
            m_threads.emplace_back([this] { Work(); });
        }
    }

    ~JVRowPipeline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_freeCv.notify_all();
        m_readyCv.notify_all();
        for (std::thread& t : m_threads)
        {
            t.join();
        }
    }

    JVRowPipeline(const JVRowPipeline&) = delete;
    JVRowPipeline& operator=(const JVRowPipeline&) = delete;

    // The next row in order, valid until the next call; none when the file ends before it.
    const JVTextRow* Next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Slot* slot = &m_slots[m_current % m_slots.size()];
        if (m_row > 0 && m_row == slot->count)
        {
            slot->batch = kNone;
            ++m_released;
            ++m_current;
            m_row = 0;
            m_freeCv.notify_all();
            slot = &m_slots[m_current % m_slots.size()];
        }
        m_readyCv.wait(lock, [&] { return slot->batch == m_current || m_stop; });
        if (slot->batch != m_current || !slot->ok)
        {
            return nullptr;
        }
        return &slot->rows[m_row++];
    }

private:
    static constexpr uint64_t kNone = UINT64_MAX;

    struct Slot
    {
        uint64_t batch = kNone;
        bool ok = true;
        uint64_t count = 0;
        std::vector<JVTextRow> rows;
    };

    void Work()
    {
        // Formatters of this thread's own, set as the recording's are.
        const std::vector<VXMDataFormatter*>& shared = m_exporter.m_formatters;
        std::vector<VXMDataFormatter> formatters(shared.size());
        std::vector<VXMDataFormatter*> pointers(shared.size(), nullptr);
        for (size_t c = 0; c < shared.size(); ++c)
        {
            if (shared[c])
            {
                formatters[c] = *shared[c];
                pointers[c] = &formatters[c];
            }
        }
        std::vector<uint8_t> block;
        std::string slow;
        for (;;)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stop || m_claimed >= m_batches)
            {
                return;
            }
            const uint64_t batch = m_claimed++;
            m_freeCv.wait(lock, [&] { return m_stop || batch < m_released + m_slots.size(); });
            if (m_stop)
            {
                return;
            }
            Slot& slot = m_slots[batch % m_slots.size()];
            lock.unlock();
            const bool ok = Fill(slot, batch, pointers, block, slow);
            lock.lock();
            slot.ok = ok;
            slot.batch = batch;
            m_readyCv.notify_all();
        }
    }

    bool Fill(Slot& slot, uint64_t batch, const std::vector<VXMDataFormatter*>& formatters,
              std::vector<uint8_t>& block, std::string& slow)
    {
        const JVRec& rec = m_exporter.m_rec;
        const uint64_t size = rec.GetRowSize();
        const uint64_t first = batch * BatchRows;
        const uint64_t n = std::min(BatchRows, m_count - first);
        const uint64_t row0 = m_start + first * m_step;
        if (slot.rows.size() < n)
        {
            slot.rows.resize(n);
        }
        slot.count = n;
        const uint64_t span = (n - 1) * m_step + 1;
        const bool together = span * size <= SpanBytes;
        block.resize(together ? span * size : size);
        if (together && !rec.ReadRawRows(static_cast<uint32_t>(row0), static_cast<uint32_t>(span),
                                         block.data()))
        {
            return false;
        }
        for (uint64_t i = 0; i < n; ++i)
        {
            const uint64_t row = row0 + i * m_step;
            const uint8_t* bytes = block.data();
            if (together)
            {
                bytes += i * m_step * size;
            }
            else if (!rec.ReadRawRows(static_cast<uint32_t>(row), 1, block.data()))
            {
                return false;
            }
            m_exporter.MakeCells(slot.rows[i], bytes, static_cast<uint32_t>(row), formatters, slow);
        }
        return true;
    }

    const JVExportBase& m_exporter;
    const uint64_t m_start;
    const uint64_t m_step;
    const uint64_t m_count;
    const uint64_t m_batches;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_readyCv;
    std::condition_variable m_freeCv;
    uint64_t m_claimed = 0;  // batches taken by a helper
    uint64_t m_released = 0; // batches written and given back
    uint64_t m_current = 0;  // the batch being written
    uint64_t m_row = 0;      // its next row
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

namespace
{

bool IsRowWritten(int result)
{
    return result != JVTableWriterBase::PartFull && result != JVTableWriterBase::FileFull;
}

// Helpers only pay off for exports of many rows.
constexpr uint64_t kRowsWorthHelpers = 4096;

unsigned Helpers(unsigned setting, uint64_t rows)
{
    if (setting == 1)
    {
        return 0;
    }
    if (setting > 1)
    {
        return setting - 1;
    }
    if (rows < kRowsWorthHelpers)
    {
        return 0;
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 3u);
}

} // namespace

int JVExportBase::WriteRows(JVExportProgress* progress, const std::vector<int32_t>& types)
{
    // Row numbers in 64 bits: a step past the last row never wraps to the first.
    const uint64_t start = m_startIdx;
    const uint64_t end = m_endIdx;
    const uint64_t step = static_cast<uint64_t>(std::max(m_nthValue, 1));
    const uint64_t count = (end - start) / step + 1;
    std::unique_ptr<JVRowPipeline> ahead;
    if (const unsigned helpers = Helpers(m_rowThreads, count))
    {
        ahead = std::make_unique<JVRowPipeline>(*this, start, step, count, helpers);
    }
    int lastPercent = -1;
    for (uint64_t row = start; row <= end; row += step)
    {
        m_currentRow = static_cast<uint32_t>(row);
        if (m_trace)
        {
            m_trace(FormatC("m_currentRow = %u\n", m_currentRow));
        }
        if (progress)
        {
            const double share =
                100.0 * static_cast<double>(row - start) / (static_cast<double>(end - start) + 1.0);
            const int percent = static_cast<int>(std::floor(share + 0.5));
            if (percent != lastPercent)
            {
                lastPercent = percent;
                if (!progress->Update(percent))
                {
                    Fail(Cancelled, wxString());
                    return Cancelled;
                }
            }
        }
        const JVTextRow* cells = &m_cells;
        if (ahead)
        {
            cells = ahead->Next();
        }
        else if (LoadRow(row, end, step))
        {
            FillRow();
        }
        else
        {
            cells = nullptr;
        }
        if (!cells)
        {
            return Fail(ReadError, _("The recording file ends before its last row."));
        }
        int result = m_writer->WriteTypedRow(*cells, types);
        if (!IsRowWritten(result))
        {
            // The row that did not fit opens the next part, after its own information lines.
            result = BeginPart();
            if (result < 0)
            {
                return PartFailed(result);
            }
            if (!ahead)
            {
                FillRow();
            }
            result = m_writer->WriteTypedRow(*cells, types);
            if (!IsRowWritten(result))
            {
                return PartFailed(NoRoom);
            }
        }
        if (result < 0)
        {
            return Fail(result, m_writer->GetErrorText());
        }
    }
    return Done;
}

} // namespace yrk
