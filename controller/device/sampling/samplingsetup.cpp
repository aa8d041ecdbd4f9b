/*
 * Prepares an instrument for sampling, watches its memory fill and transfers the samples block by
 * block into a recording. The set-up methods and ReadSamplingStatus write what the instrument
 * answers into m_params, and the later steps take the memory bounds from there, so the status has
 * to be read before a span is chosen. TransferSamples fetches one column per request, but
 * calculates a column as current times voltage when both are requested for its channel. The int
 * results of the longer steps are 0 for success, 1 for an abort by the user and -1 for failure.
 */
#include "controller/device/sampling/samplingsetup.h"

#include "controller/device/link/session/vxmsession.h"

#include <wx/intl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "controller/device/models/jvvxmbase.h"
#include "src/recfile/jvrec.h"

namespace yrk
{

namespace
{

bool IsModel(JVVXMBase* device, const char* model)
{
    return device && device->GetDeviceData().GetModel() == model;
}

} // namespace

SamplingSetup::SamplingSetup(JVVXMBase* device, SamplingProgress progress)
    : m_device(device), m_progress(std::move(progress))
{
}

// Takes two answers to abort: update returns false and the user then confirms. Without an update
// function nothing can be aborted, and without a confirm function the wish to abort is ignored.
bool SamplingSetup::AbortConfirmed(int value, const wxString& question, const wxString& caption)
{
    if (!m_progress.update || m_progress.update(value))
    {
        return false;
    }
    return m_progress.confirm && m_progress.confirm(question, caption);
}

// Fills the memory, channel and rate fields of m_params. Failure of a single-value query ends it
// with -1, and the fields set until then keep their new values; the frequency and filter lists do
// not decide the result.
int SamplingSetup::SetupMemory()
{
    if (!m_device)
    {
        return -1;
    }
    JVVXMBase& dev = *m_device;
    dev.Send("MODE 0");
    dev.SetLanguage(VXMDevice::kLanguageShort);
    dev.Send("FRMT 0");
    // The channels the pages offer and the files list: the model's own, then the ones its
    // wiring adds (asked while answers still come as text).
    std::vector<int> channels;
    dev.GetChannelList(channels);
    m_params.m_physicalChannels.assign(channels.begin(), channels.end());
    std::vector<int> linked;
    dev.GetWiringChannels(linked);
    m_params.m_linkedChannels.assign(linked.begin(), linked.end());
    dev.Send("FRMT 1");
    if (dev.QueryInt("GMEM?", m_params.m_memorySize) != 0)
    {
        return -1;
    }
    dev.Send("COPY");
    std::vector<float> frequencies;
    // One base frequency per measuring channel ("FREQ1?;FREQ2?;..."), not per query group.
    dev.QueryIndexedFloats("FREQ", frequencies, int(m_params.m_physicalChannels.size()));
    m_params.m_baseFrequencies = frequencies;
    std::vector<int32_t> filters;
    dev.QueryChannelInts("FILT", filters);
    m_params.m_groupFilters = filters;
    if (IsModel(m_device, "VXM360"))
    {
        int32_t sync = 0;
        if (dev.QueryInt("SYNC?", sync) != 0)
        {
            return -1;
        }
        // Halved as an integer: answers 2 and 3 both give channel 1.
        m_params.m_syncChannel = sync / 2;
    }
    else
    {
        m_params.m_syncChannel = 1;
    }
    // For transients the rate is asked in sampling mode and also kept with the trigger's
    // parameters; otherwise it is asked in the mode already set.
    if (m_params.m_useTransientRecording)
    {
        dev.SetSamplingMode();
        if (dev.QueryFloat("GFRQ?", m_params.m_recordRate) != 0)
        {
            return -1;
        }
        m_params.m_transientParams.m_recordingRate = m_params.m_recordRate;
        dev.Send("MODE 0");
    }
    else if (dev.QueryFloat("GFRQ?", m_params.m_recordRate) != 0)
    {
        return -1;
    }
    return dev.QueryFloat(IsModel(m_device, "VXM360") ? "GBAS?" : "GMUL?", m_params.m_timeBase) == 0
               ? 0
               : -1;
}

// Reads the trigger's settings straight into m_params. A failed single-value query returns false
// and leaves what was read before it in place, while a failed list query does not stop the set-up.
bool SamplingSetup::SetupTrigger()
{
    if (!m_device)
    {
        return false;
    }
    JVVXMBase& dev = *m_device;
    JVTransientParams& t = m_params.m_transientParams;
    // The set-up outlives a connection: what another model's trigger held (its eight signal
    // sources, its event function) is no condition of this one, even where a query fails.
    const wxString model = dev.GetDeviceData().GetModel();
    if (model != m_triggerModel)
    {
        t = JVTransientParams();
        m_triggerModel = model;
    }
    // A list query that fails leaves the list as it was read last.
    auto groupInts = [&dev](const char* name, std::vector<int32_t>& field)
    {
        std::vector<int32_t> values;
        if (dev.QueryChannelInts(name, values))
            field = std::move(values);
    };
    auto groupFloats = [&dev](const char* name, std::vector<float>& field)
    {
        std::vector<float> values;
        if (dev.QueryChannelFloats(name, values))
            field = std::move(values);
    };
    dev.SetSamplingMode();
    if (dev.QueryFloat("GFRQ?", t.m_recordingRate) != 0)
    {
        return false;
    }
    groupInts("TACR", t.m_andConditions);
    groupInts("TOCR", t.m_orConditions);
    groupFloats("TLIA", t.m_limitA);
    groupFloats("TLIB", t.m_limitB);
    groupFloats("TDUR", t.m_transientDuration);
    // Only the VXM240 is asked for its transient channels; elsewhere the field is cleared, so no
    // earlier value lingers.
    if (IsModel(m_device, "VXM240"))
    {
        if (dev.QueryInt("TRCH?", t.m_transientChannels) != 0)
        {
            return false;
        }
    }
    else
    {
        t.m_transientChannels = 0;
    }
    if (IsModel(m_device, "VXM360"))
    {
        std::vector<int32_t> sources;
        if (dev.QueryIndexedInts("TSRC", sources, 8))
            t.m_signalSource = std::move(sources);
        // The VXM360's trigger has no slopes.
        t.m_dt.clear();
        t.m_dy.clear();
        t.m_overX.clear();
        if (dev.QueryInt("TFUN?", t.m_eventFunction) != 0)
        {
            return false;
        }
        // Set here rather than queried: 131071 samples before and 131073 after the trigger, 262144
        // together. SamplingJob::FetchAndStore cuts them to the bounds actually in memory.
        t.m_preCount = 0x1FFFF;
        t.m_pretrigger = 50.0f;
        t.m_postCount = 0x20001;
        t.m_recordingDuration = t.m_recordingRate * 3.814697265625e-6f;
    }
    else
    {
        t.m_eventFunction = 0;
        t.m_preCount = 0;
        t.m_postCount = 0;
        groupInts("TSRC", t.m_signalSource);
        groupFloats("TDT", t.m_dt);
        groupFloats("TDU", t.m_dy);
        groupFloats("TDX", t.m_overX);
        if (dev.QueryFloat("TPRE?", t.m_pretrigger) != 0 ||
            dev.QueryFloat("TREC?", t.m_recordingDuration) != 0)
        {
            return false;
        }
    }
    dev.Send("MODE 0");
    return true;
}

// Refreshes the memory bounds and the trigger time. A value whose query fails keeps its last
// reading, so callers cannot tell a failed query from an unchanged memory.
void SamplingSetup::ReadSamplingStatus()
{
    if (!m_device)
    {
        return;
    }
    JVVXMBase& dev = *m_device;
    dev.Send("SACT");
    int32_t value = 0;
    if (dev.QueryInt("SBTR?", value) == 0)
    {
        // The VXM360's start is negated: an answer of 500 becomes -500, a position before the
        // trigger.
        m_params.m_memoryStart = IsModel(m_device, "VXM360") ? -value : value;
    }
    if (dev.QueryInt("SATR?", value) == 0)
    {
        m_params.m_memoryStop = value;
    }
    if (dev.QueryInt("SCTT?", value) == 0)
    {
        m_params.m_triggerTime = value;
    }
}

// Waits until the memory holds count samples and leaves it frozen, so that a transfer reads a
// memory that stands still. Progress is counted in samples, not in blocks as in TransferSamples.
int SamplingSetup::RecordSamples(uint32_t count)
{
    if (!m_device)
    {
        return -1;
    }
    JVVXMBase& dev = *m_device;
    int32_t frozen = 0;
    // A memory found frozen is taken as it stands: only its bounds are read, nothing new is
    // recorded and count is not compared.
    if (dev.QueryInt("FRZ?", frozen) == 0 && frozen == 1)
    {
        ReadSamplingStatus();
        return 0;
    }
    dev.Send("FRZ ON");
    dev.Send("FRZ OFF");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (m_progress.open)
    {
        m_progress.open(_("Recording sampling values..."),
                        _("Number of recorded values in VXM memory:"), static_cast<int>(count));
    }
    // Shared by both checks below, so MaxResets limits the restarts of the whole recording and not
    // those of one round.
    int resets = 0;
    int64_t previous = 0;
    int64_t recorded = 0;
    for (;;)
    {
        while (recorded < static_cast<int64_t>(count))
        {
            if (AbortConfirmed(static_cast<int>(recorded),
                               _("Do you really want to abort the recording of sampling values?"),
                               _("Abort recording?")))
            {
                if (m_progress.close)
                    m_progress.close();
                return 1;
            }
            ReadSamplingStatus();
            // An instrument lost or silent (or the program ending) fills no memory: waiting on
            // would wait for ever.
            if (VXMSession::IsCancelled())
            {
                if (m_progress.close)
                    m_progress.close();
                return -1;
            }
            // Both bounds belong to the span, hence the + 1: from -999 to 0 are 1000 samples.
            // Widening first keeps the difference from overflowing.
            recorded = static_cast<int64_t>(m_params.m_memoryStop) - m_params.m_memoryStart + 1;
            // A count that shrinks means the memory was cleared and is filling anew. Only such a
            // drop raises the counter, because the second condition is not evaluated otherwise.
            if (recorded < previous && ++resets > MaxResets)
            {
                if (m_progress.close)
                    m_progress.close();
                return -1;
            }
            previous = recorded;
            if (recorded < static_cast<int64_t>(count))
            {
                // The memory fills at its sampling rate: no need to ask more often than this.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // The memory went on filling after the last look, so the bounds are read once more after
        // the freeze; these are the ones a transfer must use.
        dev.Send("FRZ ON");
        ReadSamplingStatus();
        recorded = static_cast<int64_t>(m_params.m_memoryStop) - m_params.m_memoryStart + 1;
        if (recorded >= static_cast<int64_t>(count))
        {
            break;
        }
        // Cleared between the last look and the freeze: what it holds now is too little, and a
        // transfer of it would pass for the samples asked for. The memory fills again.
        if (++resets > MaxResets)
        {
            if (m_progress.close)
                m_progress.close();
            return -1;
        }
        // Cleared so that the refill is not taken for another reset. The count just read is below
        // the target, so the inner loop starts again.
        previous = 0;
        dev.Send("FRZ OFF");
    }
    if (m_progress.update)
        m_progress.update(static_cast<int>(count));
    if (m_progress.close)
        m_progress.close();
    return 0;
}

// Start of the latest n samples: with a stop of 9999 and n = 1000 it is 9000, or 9500 if the
// memory begins only there. The 64-bit arithmetic lets a huge n run below the start, where the
// maximum catches it, instead of wrapping around. An n of 0 gives the position after the stop,
// which TransferSamples treats as an empty span.
int32_t SamplingSetup::FreeTransferStart(uint32_t n) const
{
    const int64_t first = static_cast<int64_t>(m_params.m_memoryStop) - n + 1;
    return static_cast<int32_t>(std::max<int64_t>(m_params.m_memoryStart, first));
}

// Tells whether a request can be calculated instead of fetched: its letter is neither i nor u, and
// both of these are requested for the same channel. The indices refer to m_requests and so to the
// columns of a transfer. Use them only when the result is true, since one may be set although the
// other was not found.
bool SamplingSetup::FindCurrentAndVoltage(const JVSamplingRq& request, int& current,
                                          int& voltage) const
{
    const char letter = static_cast<char>(std::tolower(request.GetLetter()));
    if (letter == 'i' || letter == 'u')
    {
        return false;
    }
    bool foundCurrent = false;
    bool foundVoltage = false;
    for (size_t j = 0; j < m_requests.size(); ++j)
    {
        if (m_requests[j].GetChannel() != request.GetChannel())
            continue;
        if (m_requests[j].GetLetter() == 'i')
        {
            current = static_cast<int>(j);
            foundCurrent = true;
        }
        else if (m_requests[j].GetLetter() == 'u')
        {
            voltage = static_cast<int>(j);
            foundVoltage = true;
        }
    }
    return foundCurrent && foundVoltage;
}

// Throws away the remains of a broken answer, which would otherwise be read as the start of the
// next block, then sets language and format again as at the start of a transfer. The device must
// not be null.
void SamplingSetup::Resynchronise()
{
    m_device->Reset();
    m_device->FlushInput();
    m_device->SetLanguage(VXMDevice::kLanguageShort);
    m_device->Send("FRMT 1");
}

// Both ends of the span are included. Blocks stored before an abort or a failure stay in the
// recording. Without a recording the blocks are fetched and then dropped.
int SamplingSetup::TransferSamples(int32_t first, int32_t last, int32_t blockSize, int retries,
                                   JVRec* recording)
{
    if (m_requests.empty() || !m_device || blockSize < 1)
    {
        return -1;
    }
    const int64_t total = static_cast<int64_t>(last) - first + 1;
    // Rounded up so that a remainder gets its own block: 2500 samples in blocks of 1000 make 3. A
    // span that ends before it starts makes none, and the transfer succeeds without data.
    const int64_t blocks = last < first ? 0 : (total + blockSize - 1) / blockSize;
    if (m_progress.open)
    {
        m_progress.open(_("Fetching sampling values..."), _("transferring"),
                        static_cast<int>(blocks));
    }
    auto finish = [this](int result)
    {
        if (m_progress.close)
            m_progress.close();
        return result;
    };
    m_device->SetLanguage(VXMDevice::kLanguageShort);
    m_device->Send("FRMT 1");
    for (JVSamplingRq& request : m_requests)
    {
        // Must precede the loop below, as the block queries are built from the requests.
        request.SetRange(first, last);
    }
    // The frozen memory still holds every sample: the file is synced once, when it is flushed.
    if (recording)
    {
        recording->SetSyncEveryWrite(false);
    }
    std::vector<std::vector<uint8_t>> columns(m_requests.size());
    for (auto& column : columns)
    {
        // Each sample is a four-byte float; clearing a column later keeps this storage for the
        // next block.
        column.reserve(static_cast<size_t>(blockSize) * 4);
    }
    for (int64_t b = 0; b < blocks; ++b)
    {
        for (size_t j = 0; j < m_requests.size(); ++j)
        {
            columns[j].clear();
            int32_t count = 0;
            const wxString query =
                m_requests[j].GetBlockQuery(static_cast<int32_t>(b), blockSize, &count);
            int current = 0;
            int voltage = 0;
            // A column that can be calculated is left empty here and filled in the second pass. An
            // empty query also leaves its column empty.
            if (!FindCurrentAndVoltage(m_requests[j], current, voltage) && !query.empty())
            {
                const size_t expected = static_cast<size_t>(count) * 4;
                bool fetched = false;
                // The first attempt comes on top of the retries, so 3 retries allow four attempts,
                // each new one after a resynchronisation.
                for (int attempt = 0; attempt <= retries && !fetched; ++attempt)
                {
                    if (attempt > 0)
                    {
                        Resynchronise();
                    }
                    columns[j].clear();
                    // Only a block with every one of its bytes counts: a short one would shift
                    // every later sample of the column.
                    fetched =
                        m_device->Write(query) > 0 &&
                        m_device->ReadBinary(columns[j], expected) == static_cast<int>(expected) &&
                        columns[j].size() == expected;
                }
                if (!fetched)
                {
                    Resynchronise();
                    return finish(-1);
                }
            }
            // Asked after each column, before the block is stored, so an abort never leaves a
            // partly fetched block in the file.
            if (AbortConfirmed(static_cast<int>(b),
                               _("Do you really want to abort the transfer of sampling values?"),
                               _("Abort transfer?")))
            {
                return finish(1);
            }
        }
        // A pass of its own, because a power column may be requested ahead of the current and
        // voltage it needs.
        for (size_t j = 0; j < m_requests.size(); ++j)
        {
            int c = 0;
            int v = 0;
            if (!FindCurrentAndVoltage(m_requests[j], c, v))
                continue;
            const std::vector<uint8_t>& ci = columns[static_cast<size_t>(c)];
            const std::vector<uint8_t>& cu = columns[static_cast<size_t>(v)];
            // Limited to the shorter column, so neither is read past its end; a missing one gives
            // an empty product.
            const size_t n = std::min(ci.size(), cu.size()) / 4;
            columns[j].resize(n * 4);
            for (size_t k = 0; k < n; ++k)
            {
                float fi = 0;
                float fu = 0;
                // Copied bytewise, because the columns are byte buffers and not arrays of floats.
                std::memcpy(&fi, ci.data() + k * 4, 4);
                std::memcpy(&fu, cu.data() + k * 4, 4);
                const float p = fi * fu;
                std::memcpy(columns[j].data() + k * 4, &p, 4);
            }
        }
        if (recording)
        {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            // Whole seconds scaled by a million, so blocks stored within the same second carry
            // equal stamps.
            const uint64_t stamp =
                static_cast<uint64_t>(
                    std::chrono::duration_cast<std::chrono::seconds>(now).count()) *
                1000000u;
            // A block that cannot be stored fails the transfer: the file lacks it.
            if (!recording->AppendColumns(stamp, columns))
            {
                return finish(-1);
            }
        }
    }
    return finish(0);
}

} // namespace yrk
