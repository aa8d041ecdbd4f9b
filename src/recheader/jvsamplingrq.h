// Names of sampling values (waveform samples of the instrument's sampling
// memory) and of spectrum values (lines of a harmonic analysis).
#pragma once

#include "src/common/jvcommon.h"

#include <wx/string.h>

#include <cstdint>

namespace yrk
{

// One sampled quantity: "u" voltage, "i" current, "p" power, on a channel,
// over an inclusive range of sample indexes.
class JVSamplingRq
{
public:
    JVSamplingRq() = default;
    JVSamplingRq(char letter, int32_t channel, int32_t startIdx, int32_t endIdx)
        : m_letter(letter), m_channel(channel), m_startIdx(startIdx), m_endIdx(endIdx)
    {
    }

    // 4 current, 5 voltage, 6 power; -1 for any other letter.
    int GetQuantityCode() const;
    wxString GetUnit() const;
    // "%c%i" of letter and channel; empty for an unknown letter.
    wxString GetShortName() const;
    wxString GetQuery() const;
    // The query of the b-th block of n samples and its sample count; the
    // empty text (count untouched) once the block lies past the end index.
    wxString GetBlockQuery(int32_t block, int32_t blockSize, int32_t* count) const;
    int GetValueCount() const { return 1; }
    void SetRange(int32_t startIdx, int32_t endIdx)
    {
        m_startIdx = startIdx;
        m_endIdx = endIdx;
    }
    JVRq ToRq() const;

    bool LoadXml(const tinyxml2::XMLElement* element);
    void SaveXml(tinyxml2::XMLElement* element) const;

    bool operator==(const JVSamplingRq& other) const
    {
        return GetShortName() == other.GetShortName();
    }
    bool operator!=(const JVSamplingRq& other) const { return !(*this == other); }

    char GetLetter() const { return m_letter; }
    int32_t GetChannel() const { return m_channel; }
    int32_t GetStartIdx() const { return m_startIdx; }
    int32_t GetEndIdx() const { return m_endIdx; }

private:
    char m_letter = '?';
    int32_t m_channel = -1;
    int32_t m_startIdx = -1;
    int32_t m_endIdx = -1;
};

// One spectrum value: a quantity letter (upper case) and a kind "A" amplitude,
// "P" phase or "F" frequency of the spectral lines.
class JVSpectrumRq
{
public:
    JVSpectrumRq() = default;
    JVSpectrumRq(char letter, char kind, int32_t channel)
        : m_letter(letter), m_kind(kind), m_channel(channel)
    {
    }

    // "HFRQ" for the frequency axis, else prefix + "H" + letter + kind + "M"/"H".
    wxString GetShortName() const;
    // As the short name, with the channel appended (not for "HFRQ").
    wxString GetName() const;
    wxString GetUnit() const;
    JVRq ToRq() const;

    bool LoadXml(const tinyxml2::XMLElement* element);
    void SaveXml(tinyxml2::XMLElement* element) const;

    bool operator==(const JVSpectrumRq& other) const { return GetName() == other.GetName(); }
    bool operator!=(const JVSpectrumRq& other) const { return !(*this == other); }

    const wxString& GetPrefix() const { return m_prefix; }
    void SetPrefix(const wxString& prefix) { m_prefix = prefix; }
    char GetLetter() const { return m_letter; }
    char GetKind() const { return m_kind; }
    int32_t GetChannel() const { return m_channel; }

private:
    wxString m_prefix;
    char m_letter = '?';
    char m_kind = '?';
    int32_t m_channel = -1;
};

} // namespace yrk
