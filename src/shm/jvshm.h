#pragma once

#include <semaphore.h>

#include <string>
#include <vector>

#include "src/shm/jvshmbase.h"

namespace yrk
{

// The named shared memory "/JVCTRL_SHM" and the semaphore pairs
// "/SEM_%u_r" (a new row is ready, created with 0) and "/SEM_%u_w" (the
// plug-in is done with the last row, created with 1), both at most 1.
// The controller (owner) creates and owns them; a plug-in opens the memory
// and its own pair. The environment variables JUVANO_SHM_NAME and
// JUVANO_SEM_PREFIX (in place of "/SEM_") rename them, so that tests that
// run side by side never meet.
class wxSHM : public wxSHMBase
{
public:
    // How long the controller waits for a plug-in to release its slot.
    static constexpr int PluginWaitMs = 1000;

    explicit wxSHM(bool owner);
    ~wxSHM() override;

    // Owner. Creates the mapping and maps it; false when a living owner holds
    // it (an object whose owner died is taken over) or on any failure.
    bool Allocate(size_t size);
    // Creates n fresh pairs (stale names are removed first); the number of
    // the first pair, or -1 when the memory is not ours or a pair could not
    // be created (then none of the n is kept).
    int AllocAllSemaphores(unsigned n);
    // Closes and removes every pair of the table.
    void FreeAllSemaphores();
    // Waits at most timeoutMs on pair i's "_w". False on the time-out and
    // on every other failure: both end the hand-over.
    bool WaitForPlugin(unsigned i, int timeoutMs = PluginWaitMs);
    void PostForPlugin(unsigned i);
    unsigned GetPairCount() const { return m_pairs; }

    // Plug-in. Opens the controller's mapping and sets up its header words.
    bool Connect();
    // Opens pair k; false (and nothing open) when either is missing.
    bool ConnectSemaphores(unsigned k);
    void DisconnectSemaphores();
    // Waits without time limit on the own "_r"; false when the wait failed
    // (no semaphores open, or an error other than an interruption).
    bool WaitForController();
    void PostForController();
    // Releases the own "_r", so that a fetch thread waiting on it wakes up.
    void PostForPlugin();

    bool AreSemaphoresOpen() const { return m_semsOpen; }
    // errno of the last failed wait (ETIMEDOUT for a time-out), else 0.
    int GetLastWaitError() const { return m_lastWaitError; }

    // Unmaps the view; the owner also removes the name and gives it up.
    void Disconnect();

    const std::string& GetName() const { return m_name; }
    std::string GetSemaphoreName(unsigned k, char kind) const;

    static std::string DefaultName();
    static std::string DefaultSemaphorePrefix();

private:
    bool TryAllocate(size_t size, bool& retry);
    void CloseTable(bool unlink);

    std::string m_name;
    std::string m_semPrefix;
    int m_fd = -1;
    // Two handles per pair: "_r" first, "_w" second.
    std::vector<sem_t*> m_sems;
    std::vector<unsigned> m_pairNumbers;
    unsigned m_pairs = 0;
    bool m_semsOpen = false;
    int m_lastWaitError = 0;
};

} // namespace yrk
