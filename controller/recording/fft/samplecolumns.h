// Where the harmonic analysis gets its waveform columns from: a sampling-value
// recording read in blocks of rows, or a block of rows in memory.
#pragma once

#include "src/recfile/jvrec.h"
#include "src/recheader/jvsamplingrq.h"
#include "src/recheader/jvwaverecordheader.h"

#include <cstdint>
#include <vector>

namespace yrk
{

class SampleColumns
{
public:
    virtual ~SampleColumns() = default;

    virtual uint32_t GetNumRows() const = 0;
    // The first column (header order) of this quantity letter and channel,
    // the letter compared without regard to case ("U" finds "u"); -1 for none.
    virtual int FindColumn(char letter, int32_t channel) const = 0;
    // Rows 0 .. rows - 1 of the column as floats; false when any of them
    // cannot be read (the values are then not to be used).
    virtual bool ReadColumn(int column, uint32_t rows, float* out) const = 0;

protected:
    // The search both sources share, over the sampling requests in column order.
    static int FindIn(const std::vector<JVSamplingRq>& requests, char letter, int32_t channel);
};

// The columns of a recording with a sampling-value header; rows are read in
// blocks, each block with one read of the file.
class RecSampleColumns : public SampleColumns
{
public:
    // The recording stays the caller's and must outlive this object.
    explicit RecSampleColumns(const JVRec& recording);

    // False when the recording has no sampling-value header.
    bool IsOk() const { return m_header != nullptr; }
    uint32_t GetNumRows() const override;
    int FindColumn(char letter, int32_t channel) const override;
    bool ReadColumn(int column, uint32_t rows, float* out) const override;

private:
    const JVRec& m_recording;
    const JVWaveRecordHeader* m_header;
};

// A row-major block of float samples, one column per sampling request.
class MemorySampleColumns : public SampleColumns
{
public:
    MemorySampleColumns(std::vector<JVSamplingRq> requests, std::vector<float> rows);
    // Column by column: each column one vector, all of the same length.
    static MemorySampleColumns FromColumns(std::vector<JVSamplingRq> requests,
                                           const std::vector<std::vector<float>>& columns);

    uint32_t GetNumRows() const override;
    int FindColumn(char letter, int32_t channel) const override;
    bool ReadColumn(int column, uint32_t rows, float* out) const override;
    const std::vector<float>& GetRows() const { return m_rows; }

private:
    std::vector<JVSamplingRq> m_requests;
    std::vector<float> m_rows;
};

} // namespace yrk
