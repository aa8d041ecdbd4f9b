#pragma once
// What the three models keep about their wiring, filters, installed channels and options and
// about sampling into their memory, and the sampling rate that follows from it. The numbers
// that tell the models apart are data (SamplingProfile); nothing here does I/O, so the rules
// can be checked without a pseudo-terminal.
//
// Presets (the command line's "--set NAME=VALUE"):
//   channels=1,3,4   installed power channels of a VXM360 (default all eight)
//   options=MASK     the option bits "OPTN?" reports below bit 24 (decimal or 0x...)
//   memory=WORDS     the size of the sampling memory "GMEM?" reports
//   wiring=W0[,W1]   the wiring of the measuring groups
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/vxmsim/models.h"

namespace yrk::sim
{

struct SamplingProfile
{
    std::string model;
    int wiringGroups;        // groups with a wiring of their own ("WIRE? g"); 0: none
    int filterGroups;        // groups with a filter of their own ("FILT? g")
    int maxFilter;           // highest filter index
    int32_t memoryWords;     // "GMEM?"
    uint32_t wordsPerSignal; // memory words each sampled signal takes per sample
    bool timeBase;           // samples by time base ("GBAS") instead of cycle and multiplier
    bool channelIdentities;  // power channels answer "IDNIn?"
    uint32_t options;        // option bits 0..23 installed by default
    int dspBoards;           // reported in bits 28..31 (VXM360)
};

const SamplingProfile& ProfileOf(const ModelInfo& model);

class ModelState
{
public:
    using Clock = std::chrono::steady_clock;
    // A transient search finds its event this long after it was armed.
    static constexpr std::chrono::milliseconds kTransientDelay{200};

    ModelState(const ModelInfo& model, const std::map<std::string, std::string>& presets);

    const SamplingProfile& Profile() const { return m_profile; }

    bool HasWiring() const { return m_profile.wiringGroups > 0; }
    int32_t Wiring(int group) const { return m_wiring.at(size_t(group)); }
    void SetWiring(int group, int32_t wiring) { m_wiring.at(size_t(group)) = wiring; }

    int32_t Filter(int group) const { return m_filters.at(size_t(group)); }
    void SetFilter(int group, int32_t filter) { m_filters.at(size_t(group)) = filter; }

    bool ChannelInstalled(int channel) const;
    // "OPTN?": option bits, power channel count (bits 24-27) and DSP boards (28-31).
    uint32_t OptionMask() const;
    int32_t MemoryWords() const { return m_memoryWords; }

    int32_t SignalMask() const { return m_signals; }
    void SetSignalMask(int32_t mask) { m_signals = mask; }
    float Cycle() const { return m_cycle; }
    void SetCycle(float cycle) { m_cycle = cycle; }
    int32_t Multiplier() const { return m_multiplier; }
    void SetMultiplier(int32_t multiplier) { m_multiplier = multiplier; }
    float TimeBase() const { return m_timeBase; }
    void SetTimeBase(float seconds) { m_timeBase = seconds; }
    int32_t Mode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }

    // The fastest rate in the present state: a VXM360's filters on the groups its wiring
    // uses lower it.
    float MaxRate() const;
    // "GFRQ?": the rate the memory is sampled at.
    float SamplingRate() const;

    // The sampling memory: frozen ("FRZ ON") or recording; a running search ("START",
    // "TCTL 1") freezes it when its event comes.
    void Freeze(bool on, Clock::time_point now);
    bool Frozen(Clock::time_point now);
    void StartSearch(Clock::time_point now);
    void StopSearch();
    // "TSTA?": 0 idle, 1 searching, 3 an event was recorded.
    int32_t SearchState(Clock::time_point now);

private:
    void UpdateSearch(Clock::time_point now);

    const ModelInfo& m_model;
    const SamplingProfile& m_profile;
    std::vector<int32_t> m_wiring;
    std::vector<int32_t> m_filters;
    std::vector<int> m_channels;
    uint32_t m_options;
    int32_t m_memoryWords;
    int32_t m_signals = 1 << 4; // voltage
    float m_cycle = 0.2f;
    int32_t m_multiplier = 1;
    float m_timeBase;
    int32_t m_mode = 0;
    bool m_frozen = false;
    bool m_searching = false;
    bool m_found = false;
    Clock::time_point m_searchStart{};
};

} // namespace yrk::sim
