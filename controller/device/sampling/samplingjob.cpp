// One transient search: arming the trigger, waiting for the event and storing the samples
// around it, one numbered file per event when the search goes on.
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "controller/device/models/jvvxmbase.h"
#include "controller/device/sampling/samplingsetup.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"

namespace yrk
{

SamplingJob::SamplingJob(SamplingSetup& setup, bool continuedSearch)
    : m_continuedSearch(continuedSearch), m_setup(setup)
{
}

// A continued search turns "run.rec" with index 3 into "run_00003.rec"; a single search uses the
// name as given.
wxString SamplingJob::MakeFileName(uint32_t index) const
{
    if (!m_continuedSearch)
    {
        return m_fileName;
    }
    wxFileName name(m_fileName);
    name.SetName(name.GetName() + wxString::Format("_%05u", index));
    return name.GetFullPath();
}

// Uses up a number; FetchAndStore gives it back when no file comes of it.
wxString SamplingJob::NextFileName()
{
    return MakeFileName(m_count++);
}

int SamplingJob::FetchAndStore(int retries)
{
    JVWaveformParams& params = m_setup.GetWaveformParams();
    const JVTransientParams& t = params.m_transientParams;
    // The wanted span is cut to what the memory holds: with 1000 samples asked for before the
    // trigger and a memory start of -600, the transfer begins at -600.
    const int32_t first = std::max(params.m_memoryStart, -t.m_preCount);
    const int32_t last = std::min(params.m_memoryStop, t.m_postCount);
    auto* header = static_cast<JVWaveRecordHeader*>(NewWaveRecordHeader(m_setup.GetRequests()));
    if (JVVXMBase* device = m_setup.GetDevice())
    {
        header->SetDeviceIdn(device->GetDeviceData().GetIdnString());
    }
    header->SetWaveformParams(params);
    auto recording = std::make_unique<JVRec>(JVREC_SAMPLING, header);
    const wxString path = NextFileName();
    // A numbered file of an earlier search is the user's: it is replaced only when asked.
    if (wxFileName::FileExists(path) && m_continuedSearch &&
        !(m_askOverwrite && m_askOverwrite(path)))
    {
        // The number is returned, so the next call of NextFileName yields the same name again.
        --m_count;
        return -1;
    }
    if (!recording->Create(path))
    {
        // The file, not the instrument, failed: its reason is kept for the caller to tell.
        m_createProblem = JVRecCreateProblem(*recording);
        m_writeFailedFile = path;
        --m_count;
        return -1;
    }
    header->SetTime(static_cast<int64_t>(wxDateTime::Now().GetTicks()));
    const int result =
        m_setup.TransferSamples(first, last, SamplingSetup::BlockSize, retries, recording.get());
    // The transfer switches off syncing per write, so the flush result counts towards success, and
    // the write error is read only after it.
    const bool flushed = recording->Flush();
    if (recording->GetWriteError() != 0)
    {
        m_writeError = recording->GetWriteError();
        m_writeFailedFile = path;
    }
    recording->Close();
    return flushed && m_writeError == 0 ? result : -1;
}

// Returns 0 once an event is in, 1 when the user aborts and -1 on failure. The progress display is
// opened here and closed through finish on each path after that.
int SamplingJob::WaitForTransients()
{
    JVVXMBase* device = m_setup.GetDevice();
    if (!device)
    {
        return -1;
    }
    const SamplingProgress& progress = m_setup.GetProgress();
    if (progress.open)
    {
        progress.open(_("Waiting for transient events..."),
                      wxString::Format(_("Searching for transient events...\n%u transient "
                                         "events recorded till now."),
                                       m_count),
                      10);
    }
    auto finish = [&progress](int result)
    {
        if (progress.close)
            progress.close();
        return result;
    };
    device->SetSamplingRunning(false);
    device->SetSamplingRunning(true);
    int state = device->QuerySamplingState();
    // State 3 ends the wait and a negative state gives up; anything else is asked again after 100
    // ms.
    while (state != 3)
    {
        if (state < 0)
        {
            return finish(-1);
        }
        if (m_setup.AbortConfirmed(-1, _("Do you really want to abort the transient search?"),
                                   _("Abort transient search?")))
        {
            device->SetSamplingRunning(false);
            return finish(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state = device->QuerySamplingState();
    }
    // Models other than the VXM360 must also report a frozen memory, otherwise the event counts as
    // failed.
    if (device->GetDeviceData().GetModel() != "VXM360")
    {
        int32_t frozen = 0;
        if (progress.update)
            progress.update(10);
        if (device->QueryInt("FRZ?", frozen) != 0 || frozen == 0)
        {
            return finish(-1);
        }
    }
    // Brings in the memory bounds that FetchAndStore cuts its span to.
    m_setup.ReadSamplingStatus();
    return finish(0);
}

// Handles one event. The counter is cleared before the wait, because the wait's message shows it
// and the file numbering starts from it. The 3 allows up to four attempts for each block.
int SamplingJob::RunTransient()
{
    if (JVVXMBase* device = m_setup.GetDevice())
    {
        device->SetSamplingMode();
    }
    m_count = 0;
    const int result = WaitForTransients();
    if (result != 0)
    {
        return result;
    }
    return FetchAndStore(3);
}

} // namespace yrk
