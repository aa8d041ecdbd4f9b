#pragma once
// What the three models keep about their installed channels, options and sampling memory,
// and the sampling rate that follows from their settings. The settings themselves (wiring,
// filters, cycle, multiplier, time base, mode, sampled signals) live in the instrument's
// settings store, so that *RST, configuration transfers and the output cycle see them.
// The numbers that tell the models apart are data (SamplingProfile); nothing here does I/O.
//
// Presets (the command line's "--set NAME=VALUE"):
//   channels=1,3,4   installed power channels of a VXM360 (default all eight)
//   options=MASK     the option bits "OPTN?" reports below bit 24 (decimal or 0x...)
//   memory=WORDS     the size of the sampling memory "GMEM?" reports
//   wiring=W0[,W1]   the wiring of the measuring groups until it is set
//   memclear=N       the memory is cleared N times while it fills (as a range change does)
//   lostwave=N       the next N "WAVE" answers lose their last sample
//   transients=N     only the first N transient searches find an event; later ones search on
//   overrange=I2:105.3[,U1:101]  the overrange ("OVRI2?", "OVRU1?") of channels, in percent
//   nofrequency=2[,3]  channels whose "FREQc?" answers not a number (no signal to measure)
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/vxmsim/model/models.h"

namespace yrk::sim
{

// A preset's comma-separated numbers (decimal or 0x...); an item that is none is reported on
// stderr and left out, and the instrument still runs.
std::vector<long> PresetNumbers(const std::string& text);

struct SamplingProfile
{
    std::string model;
    int wiringGroups;        // groups with a wiring ("WIRE? g"); 0: none
    int maxFilter;           // highest filter index
    int32_t memoryWords;     // "GMEM?"
    uint32_t wordsPerSignal; // memory words each sampled signal takes per sample
    bool timeBase;           // samples by time base ("GBAS") instead of cycle and multiplier
    bool channelCounts;      // "OPTN?" reports power channels and DSP boards
};

const SamplingProfile& ProfileOf(const ModelInfo& model);

// The settings the sampling rate depends on.
struct SamplingSettings
{
    std::vector<int32_t> wiring;  // per wiring group
    std::vector<int32_t> filters; // per query group
    float cycle = 0.2f;
    int32_t multiplier = 1;
    float timeBase = 0;
    int32_t mode = 0;
    int32_t signals = 1 << 4;
};

class ModelState
{
public:
    using Clock = std::chrono::steady_clock;
    // A transient search finds its event this long after it was armed.
    static constexpr std::chrono::milliseconds kTransientDelay{200};

    ModelState(const ModelInfo& model, const std::map<std::string, std::string>& presets);

    const SamplingProfile& Profile() const { return m_profile; }
    // The wiring of a group until one is set.
    int32_t InitialWiring(int group) const;

    bool ChannelInstalled(int channel) const;
    // "OPTN?": option bits, and on the VXM360 the installed power channels (bits 24-27)
    // and the DSP boards (28-31).
    uint32_t OptionMask() const;
    int32_t MemoryWords() const { return m_memoryWords; }

    // The fastest rate: a VXM360's filters on the groups its wiring uses lower it.
    float MaxRate(const SamplingSettings& s) const;
    // "GFRQ?": the rate the memory is sampled at.
    float SamplingRate(const SamplingSettings& s) const;

    // The sampling memory: frozen ("FRZ ON") or recording; a running search ("START",
    // "TCTL 1") freezes it when its event comes.
    void Freeze(bool on, Clock::time_point now);
    bool Frozen(Clock::time_point now);
    void StartSearch(Clock::time_point now);
    void StopSearch();
    // "TSTA?": 0 idle, 1 searching, 3 an event was recorded.
    int32_t SearchState(Clock::time_point now);

    // The samples the memory holds, by index: sample 0 is where the filling began, or the
    // event of a transient search. The window is the one "SACT" latched last.
    struct Window
    {
        int32_t start = 0;
        int32_t stop = -1;
    };
    // "SACT": latches the memory's window at the given rate (samples per second).
    void LatchWindow(Clock::time_point now, double rate);
    const Window& Latched() const { return m_latched; }
    // Whether the memory holds sample k now.
    bool Holds(int32_t k, Clock::time_point now, double rate);
    // A lost "WAVE" answer is due (and counted).
    bool TakeLostAnswer();
    float Overrange(char letter, int channel) const;

private:
    Window CurrentWindow(Clock::time_point now, double rate);

public:
private:
    void UpdateSearch(Clock::time_point now);

    const ModelInfo& m_model;
    const SamplingProfile& m_profile;
    std::vector<int32_t> m_initialWiring;
    std::vector<int> m_channels;
    uint32_t m_options;
    int32_t m_memoryWords;
    bool m_frozen = false;
    bool m_searching = false;
    bool m_found = false;
    Clock::time_point m_searchStart{};
    Clock::time_point m_fillStart{};
    Clock::time_point m_frozenAt{};
    int32_t m_frozenCount = 0;
    int m_clearsLeft = 0;
    int m_lostLeft = 0;
    // Events the transient searches still find; -1 without end.
    int m_eventsLeft = -1;
    Window m_latched;
    std::map<std::string, float> m_overrange;
};

} // namespace yrk::sim
