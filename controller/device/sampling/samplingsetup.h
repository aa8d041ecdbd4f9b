// The controller's side of the instrument's sampling memory: the set of sampling parameters
// (SamplingSetup), its recording of enough samples and their block-by-block transfer into a
// sampling-value recording, and one transient search (SamplingJob). Everything runs in the
// caller's thread; the progress dialogs go through one door (SamplingProgress) so that a
// window can show them and a test can press abort.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvwaveformparams.h"

namespace yrk
{

class JVRec;
class JVVXMBase;

// The progress dialogs and the abort question. Open starts one (title, text, maximum);
// Update returns false when the user pressed abort; Close ends it; Confirm asks the
// Yes/No question and returns true for Yes.
struct SamplingProgress
{
    std::function<void(const wxString& title, const wxString& text, int maximum)> open;
    std::function<bool(int value)> update;
    std::function<void()> close;
    std::function<bool(const wxString& text, const wxString& caption)> confirm;
};

class SamplingSetup
{
public:
    // A memory cleared more often than this while it fills ends the recording.
    static constexpr int MaxResets = 5;
    static constexpr int32_t BlockSize = 4000;

    explicit SamplingSetup(JVVXMBase* device = nullptr, SamplingProgress progress = {});

    void SetDevice(JVVXMBase* device) { m_device = device; }
    void SetRequests(const std::vector<JVSamplingRq>& requests) { m_requests = requests; }
    const std::vector<JVSamplingRq>& GetRequests() const { return m_requests; }
    JVWaveformParams& GetWaveformParams() { return m_params; }

    int SetupMemory();
    bool SetupTrigger();
    void ReadSamplingStatus();
    // 0 done, 1 aborted, -1 failed (the memory was cleared more than MaxResets times).
    int RecordSamples(uint32_t count);
    // The samples first .. last of every request into the recording (or none), in blocks.
    int TransferSamples(int32_t first, int32_t last, int32_t blockSize, int retries,
                        JVRec* recording);
    // The first sample of a transfer of the latest n samples: never before the memory's start.
    int32_t FreeTransferStart(uint32_t n) const;
    bool FindCurrentAndVoltage(const JVSamplingRq& request, int& current, int& voltage) const;

    JVVXMBase* GetDevice() const { return m_device; }
    const SamplingProgress& GetProgress() const { return m_progress; }
    // Whether the dialog's abort was pressed and the user confirmed it.
    bool AbortConfirmed(int value, const wxString& question, const wxString& caption);

private:
    void Resynchronise();

    JVVXMBase* m_device;
    SamplingProgress m_progress;
    std::vector<JVSamplingRq> m_requests;
    JVWaveformParams m_params;
    // The model whose trigger settings the transient parameters hold.
    wxString m_triggerModel;
};

class SamplingJob
{
public:
    SamplingJob(SamplingSetup& setup, bool continuedSearch);

    void SetFileName(const wxString& name) { m_fileName = name; }
    uint32_t GetCount() const { return m_count; }
    wxString MakeFileName(uint32_t index) const;
    wxString NextFileName();

    int FetchAndStore(int retries);
    int WaitForTransients();
    int RunTransient();

    // Asked before an existing file is replaced; without it such a file is never replaced.
    using OverwriteQuestion = std::function<bool(const wxString& path)>;
    void SetOverwriteQuestion(const OverwriteQuestion& ask) { m_askOverwrite = ask; }

    // After a FetchAndStore that failed because its file could not be written whole: the
    // system's error number (0 when no write failed) and that file, which holds only the rows
    // its header counts.
    int GetWriteError() const { return m_writeError; }
    const wxString& GetWriteFailedFile() const { return m_writeFailedFile; }
    // After a FetchAndStore whose file could not be made at all (GetWriteFailedFile names it, and
    // it is not there): why, as JVRecCreateProblem tells it; empty otherwise.
    const wxString& GetCreateProblem() const { return m_createProblem; }

private:
    bool m_continuedSearch;
    wxString m_fileName;
    uint32_t m_count = 0;
    int m_writeError = 0;
    wxString m_writeFailedFile;
    wxString m_createProblem;
    SamplingSetup& m_setup;
    OverwriteQuestion m_askOverwrite;
};

} // namespace yrk
