/*
 * Simulates the sampling memory and derives the sampling rate from a model's profile and the
 * current settings. The constructor applies the presets over the model's defaults. No samples are
 * stored: the memory's content is worked out from the time since m_fillStart, the rate and the
 * capacity. No timer runs either, so a transient event takes effect when a later call passes in a
 * time at which it is due. Callers latch a window with LatchWindow and then ask Holds whether a
 * sample is still there.
 */
#include "tools/vxmsim/model/modelstate.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace yrk::sim
{

namespace
{

// Which wirings use the second channel pair of a group (so its filter counts).
bool UsesSecondPair(int32_t w)
{
    return (w >= 1 && w <= 5) || w == 10 || w == 15;
}

// The fastest rate a VXM360 filter allows.
float RateWithFilter(int32_t filter)
{
    if (filter == 0)
        return 3000000.0f;
    if (filter <= 9)
        return 1500000.0f;
    return 100000.0f;
}

} // namespace

std::vector<long> PresetNumbers(const std::string& text)
{
    std::vector<long> numbers;
    if (text.empty())
        return numbers;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma - start);
        char* end = nullptr;
        // Base 0 lets the prefix choose the base: "0x1F" is 31, and "010" is octal and gives 8.
        const long v = std::strtol(item.c_str(), &end, 0);
        // A malformed preset is reported and left out; the instrument still runs.
        if (item.empty() || *end != '\0')
            std::fprintf(stderr, "vxmsim: --set: \"%s\" is not a number\n", item.c_str());
        else
            numbers.push_back(v);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return numbers;
}

// The table is static because ModelState keeps a reference to its row. A model without a row
// throws, so a model added to FindModel needs one here too.
const SamplingProfile& ProfileOf(const ModelInfo& model)
{
    static const SamplingProfile kProfiles[] = {
        {"VXM12", 0, 13, 100000, 1, false, false},
        {"VXM240", 1, 13, 30000, 3, false, false},
        {"VXM360", 2, 26, 8388608, 0, true, true},
    };
    for (const auto& p : kProfiles)
        if (p.model == model.name)
            return p;
    throw std::invalid_argument("no sampling profile for " + model.name);
}

// The model is kept by reference and must outlive this object. Where a preset holds a single
// value, the last number given wins; a name that matches no branch is passed over.
ModelState::ModelState(const ModelInfo& model, const std::map<std::string, std::string>& presets)
    : m_model(model), m_profile(ProfileOf(model)),
      m_initialWiring(size_t(m_profile.wiringGroups), 0), m_options(model.options & 0x00FFFFFFu),
      m_memoryWords(m_profile.memoryWords)
{
    for (int c = 1; c <= model.powerChannels; ++c)
        m_channels.push_back(c);
    for (const auto& [name, value] : presets)
    {
        if (name == "channels")
        {
            m_channels.clear();
            for (long c : PresetNumbers(value))
                if (c >= 1 && c <= model.powerChannels)
                    m_channels.push_back(int(c));
        }
        else if (name == "options")
        {
            for (long v : PresetNumbers(value))
                m_options = uint32_t(v) & 0x00FFFFFFu;
        }
        else if (name == "memory")
        {
            for (long v : PresetNumbers(value))
                m_memoryWords = int32_t(v);
        }
        else if (name == "memclear")
        {
            for (long v : PresetNumbers(value))
                m_clearsLeft = int(v);
        }
        else if (name == "transients")
        {
            for (long v : PresetNumbers(value))
                m_eventsLeft = int(v);
        }
        else if (name == "lostwave")
        {
            for (long v : PresetNumbers(value))
                m_lostLeft = int(v);
        }
        else if (name == "overrange")
        {
            // "I2:105.3,U1:101": never a formula, only the percentages given.
            size_t at = 0;
            while (at < value.size())
            {
                // In "I2:105.3,U1:101" the first comma is at 8 and the colon at 2, so "I2" maps to
                // 105.3. A missing comma counts as the end of the text, which also ends the loop.
                const size_t comma = std::min(value.find(',', at), value.size());
                const std::string item = value.substr(at, comma - at);
                const size_t colon = item.find(':');
                if (colon != std::string::npos && colon >= 2)
                    m_overrange[item.substr(0, colon)] =
                        float(std::strtod(item.c_str() + colon + 1, nullptr));
                at = comma + 1;
            }
        }
        else if (name == "wiring")
        {
            const auto w = PresetNumbers(value);
            for (size_t g = 0; g < w.size() && g < m_initialWiring.size(); ++g)
                m_initialWiring[g] = int32_t(w[g]);
        }
    }
}

int32_t ModelState::InitialWiring(int group) const
{
    return group >= 0 && size_t(group) < m_initialWiring.size() ? m_initialWiring[size_t(group)]
                                                                : 0;
}

bool ModelState::ChannelInstalled(int channel) const
{
    return std::find(m_channels.begin(), m_channels.end(), channel) != m_channels.end();
}

uint32_t ModelState::OptionMask() const
{
    uint32_t mask = m_options;
    if (m_profile.channelCounts)
    {
        // On a VXM360 with channels=1,3,4 and default options, 0x7F becomes 0x4300007F: 3 channels
        // in bits 24..27, and the model's own 4 in bits 28..31.
        mask |= (uint32_t(m_channels.size()) & 0xFu) << 24;
        mask |= m_model.options & 0xF0000000u;
    }
    return mask;
}

float ModelState::MaxRate(const SamplingSettings& s) const
{
    if (!m_profile.timeBase || s.wiring.size() < 2 || s.filters.size() < 4)
        return float(m_model.maxSamplingRate);
    // Only filters of groups in use may lower the rate. With wiring {1, -1} and filters {0, 3, 12,
    // 0}, groups 0 and 1 count and the result is 1500000; the slower filter 12 on group 2 is
    // ignored.
    std::vector<int> groups{0};
    if (UsesSecondPair(s.wiring[0]))
        groups.push_back(1);
    if (s.wiring[1] != -1)
        groups.push_back(2);
    if (UsesSecondPair(s.wiring[1]))
        groups.push_back(3);
    float rate = float(m_model.maxSamplingRate);
    for (int g : groups)
        rate = std::min(rate, RateWithFilter(s.filters[size_t(g)]));
    return rate;
}

float ModelState::SamplingRate(const SamplingSettings& s) const
{
    const float top = MaxRate(s);
    if (m_profile.timeBase)
    {
        // The time base is the time of 200 samples; the instrument takes the nearest whole
        // divisor of its fastest rate.
        const double k = std::max(1.0, std::round(double(s.timeBase) * top / 200.0));
        // At a top rate of 3000000 a time base of 0.001 s gives k = 15 and 200000 samples per
        // second. A time base of 0 is held at k = 1, the full rate.
        return top / float(k);
    }
    if (s.mode == 4)
        return top / float(std::max<int32_t>(1, s.multiplier));
    // Outside the sampling mode the memory holds one multiplier of cycles.
    const uint32_t signals =
        std::max<uint32_t>(1, uint32_t(std::bitset<32>(uint32_t(s.signals)).count()));
    const uint32_t words = std::max<uint32_t>(1, m_profile.wordsPerSignal * signals);
    const float perSignal = float(std::max<int32_t>(1, m_memoryWords / int32_t(words)));
    // The added 1 keeps the divisor above the exact quotient, so the requested cycles fit in the
    // memory. A VXM240 with one signal has 30000 / 3 = 10000 samples; a 0.2 s cycle with
    // multiplier 1 at 49342.1 gives 0.987, rounded up to 1, then 2, and so about 24671 samples per
    // second.
    const float decimation =
        std::trunc(std::ceil(float(s.multiplier) * s.cycle * (top / perSignal))) + 1.0f;
    return top / decimation;
}

void ModelState::Freeze(bool on, Clock::time_point now)
{
    UpdateSearch(now);
    // Freezing twice must not move m_frozenAt, or the window would grow while the memory is held.
    if (on && !m_frozen)
    {
        // What has been filled stays; the rate is taken when the window is asked for.
        m_frozenAt = now;
    }
    // Releasing drops a recorded event and starts filling from empty, even if the memory was
    // already recording.
    if (!on)
    {
        m_found = false;
        m_fillStart = now;
    }
    m_frozen = on;
}

ModelState::Window ModelState::CurrentWindow(Clock::time_point now, double rate)
{
    UpdateSearch(now);
    const int32_t capacity = std::max<int32_t>(1, m_memoryWords);
    Window w;
    if (m_found)
    {
        // A transient: the memory around its event.
        const int32_t before = m_profile.timeBase ? capacity / 2 : capacity / 4;
        // Sample 0 is the event. With 100000 words on the VXM12 the window is -25000..74999; on
        // the VXM360 the event sits in the middle.
        w.start = -before;
        w.stop = capacity - before - 1;
        return w;
    }
    const Clock::time_point end = m_frozen ? m_frozenAt : now;
    const double seconds = std::max(0.0, std::chrono::duration<double>(end - m_fillStart).count());
    const double filled = std::min<double>(capacity, std::floor(seconds * rate));
    w.start = 0;
    // Half a second at 49342.1 samples per second fills 24671, so the window is 0..24670. An empty
    // memory gives 0..-1, which holds no index.
    w.stop = int32_t(filled) - 1;
    return w;
}

void ModelState::LatchWindow(Clock::time_point now, double rate)
{
    m_latched = CurrentWindow(now, rate);
    // A range change clears the memory while it fills: the next look finds less in it. Once
    // a quarter is filled, so that every clear is seen as one.
    const int32_t quarter = std::max<int32_t>(1, m_memoryWords / 4);
    // stop + 1 is the number of samples filled. The latched window keeps what was seen before the
    // clear, so Holds can then deny samples that Latched still lists.
    if (m_clearsLeft > 0 && !m_frozen && !m_found && m_latched.stop + 1 >= quarter)
    {
        --m_clearsLeft;
        m_fillStart = now;
    }
}

bool ModelState::Holds(int32_t k, Clock::time_point now, double rate)
{
    const Window w = CurrentWindow(now, rate);
    return k >= w.start && k <= w.stop;
}

bool ModelState::TakeLostAnswer()
{
    if (m_lostLeft <= 0)
        return false;
    --m_lostLeft;
    return true;
}

float ModelState::Overrange(char letter, int channel) const
{
    // The key must match the preset's spelling exactly, so "i2" is not found for the letter I.
    // Channels without an entry read 0.
    const auto it = m_overrange.find(std::string(1, letter) + std::to_string(channel));
    return it == m_overrange.end() ? 0.0f : it->second;
}

bool ModelState::Frozen(Clock::time_point now)
{
    UpdateSearch(now);
    return m_frozen;
}

void ModelState::StartSearch(Clock::time_point now)
{
    m_fillStart = now;
    m_searching = true;
    m_found = false;
    m_frozen = false;
    m_searchStart = now;
}

void ModelState::StopSearch()
{
    m_searching = false;
}

int32_t ModelState::SearchState(Clock::time_point now)
{
    UpdateSearch(now);
    if (m_found)
        return 3;
    return m_searching ? 1 : 0;
}

// Methods whose result depends on the search call this first. A search armed at time 0 is still
// running at 199 ms and records its event on the first call from 200 ms on. m_eventsLeft is -1 for
// no limit and is then never counted down; at 0 the search keeps running without finding anything.
void ModelState::UpdateSearch(Clock::time_point now)
{
    if (m_searching && !m_found && m_eventsLeft != 0 && now - m_searchStart >= kTransientDelay)
    {
        if (m_eventsLeft > 0)
            --m_eventsLeft;
        m_found = true;
        m_frozen = true;
        m_searching = false;
    }
}

} // namespace yrk::sim
