// The spectrum step: sampling recording in, spectrum recording out.
#include "controller/recording/fft/spectrumfile.h"

#include "controller/recording/fft/harmonicanalysis.h"
#include "src/common/jvcommon.h"
#include "src/recheader/jvwaverecordheader.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

namespace yrk
{

namespace
{

// Both paths name one file that exists: writing the spectrum there would
// truncate the samples it is computed from.
bool SameFile(const wxString& a, const wxString& b)
{
    // Compares device and inode, not the text of the paths, so links and different spellings of
    // one file are recognised. If either path can't be examined, as with an output file that
    // doesn't exist yet, the answer is false.
    struct stat sa = {};
    struct stat sb = {};
    return ::stat(a.utf8_str().data(), &sa) == 0 && ::stat(b.utf8_str().data(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Keeps each float's bit pattern, so the NaN of a line without a value reaches the file as NaN.
// The value 1.0 has the bits 0x3F800000 and is stored low byte first as 00 00 80 3F.
std::vector<uint8_t> CellBytes(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(4 * values.size());
    for (size_t k = 0; k < values.size(); ++k)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &values[k], 4);
        PutU32LE(&bytes[4 * k], bits);
    }
    return bytes;
}

SpectrumFileResult Refused(const wxString& reason)
{
    SpectrumFileResult result;
    result.error = reason;
    return result;
}

} // namespace

// Rounds the quotient up: a start of 120 with a fundamental of 50 gives 2.4 and so 3. A start or
// fundamental that is zero, negative or not finite gives 0, the range from the constant component.
unsigned SpectrumFirstBin(const JVWaveformParams& params)
{
    const double start = params.m_startFrequency;
    const double step = params.m_fundamentalFrequency;
    if (!std::isfinite(start) || !std::isfinite(step) || start <= 0.0 || step <= 0.0)
    {
        return 0;
    }
    const double bin = std::ceil(start / step);
    // Converting a double beyond the range of unsigned is undefined, hence the cap.
    // HarmonicAnalysis later limits the bin to its last line.
    return bin >= 4294967295.0 ? 4294967295u : static_cast<unsigned>(bin);
}

// Replaces the extension or adds one where there is none: run.dat becomes run.jvh in the same
// directory.
wxString SpectrumPathFor(const wxString& samplingPath)
{
    wxFileName name(samplingPath);
    name.SetExt("jvh");
    return name.GetFullPath();
}

// Everything is computed in memory before the output is created, so a refusal up to that point
// touches no file. Each failure handled here comes back as a result with an error text; lines
// beyond the transform's reach only add a warning.
SpectrumFileResult WriteSpectrumFile(const JVRec& sampling, const wxString& path, unsigned firstBin)
{
    const auto* source = dynamic_cast<const JVWaveRecordHeader*>(sampling.GetHeader());
    if (!source)
    {
        return Refused(_("The recording is no sampling-value recording."));
    }
    if (!sampling.IsOpen())
    {
        return Refused(_("The sampling recording is not open."));
    }
    const JVWaveformParams& params = source->GetWaveformParams();
    const std::vector<JVSpectrumRq>& requests = params.m_spectrumRequests;
    if (requests.empty())
    {
        return Refused(_("The recording asks for no spectrum."));
    }
    const uint32_t rows = sampling.GetNumRows();
    if (sampling.ComputeNumRows() < rows)
    {
        return Refused(wxString::Format(_("The file holds %u of the %u rows its header counts; "
                                          "open the recording to repair it."),
                                        sampling.ComputeNumRows(), rows));
    }
    // Has to come before Create, which is told to go ahead with this path.
    if (SameFile(path, sampling.GetPath()))
    {
        return Refused(_("The spectrum recording would overwrite the sampling recording."));
    }

    SpectrumFileResult result;
    // Declared outside the try block because the finished cells must outlive the analysis, which
    // is destroyed at the end of that block along with its buffers.
    std::vector<std::vector<uint8_t>> columns;
    try
    {
        HarmonicAnalysis analysis(rows, sampling, firstBin);
        if (!analysis.IsOk())
        {
            return Refused(analysis.GetRefusal());
        }
        // All requests are checked before the first is computed, so a bad last request is refused
        // before any transform has run.
        for (const JVSpectrumRq& rq : requests)
        {
            const wxString reason = analysis.CheckRequest(rq);
            if (!reason.empty())
            {
                return Refused(reason);
            }
        }
        // One buffer for all requests: a successful Compute overwrites every place of it, and
        // CellBytes copies it before the next round.
        std::vector<float> values(analysis.GetBinCount());
        for (const JVSpectrumRq& rq : requests)
        {
            if (analysis.Compute(rq, values) != 0)
            {
                return Refused(wxString::Format(
                    _("The spectrum of %s could not be computed from the recording's samples."),
                    rq.GetName()));
            }
            columns.push_back(CellBytes(values));
        }
        if (analysis.GetUnreachableBins() > 0)
        {
            // The frequency of bin N/2, the last with a value: with N = 1024 and a spacing of 10
            // Hz, 512 x 10 = 5120 Hz.
            const double limit =
                static_cast<double>(analysis.GetSize() / 2) * analysis.GetBinSpacing();
            result.warnings.push_back(wxString::Format(
                _("%u of the %u spectral lines lie above %s Hz, beyond the reach of the "
                  "transform of %u rows; they are written without a value (----)."),
                analysis.GetUnreachableBins(), analysis.GetBinCount(), wxString::FromCDouble(limit),
                rows));
        }
    }
    catch (const fft::FFTError& e)
    {
        return Refused(wxString::Format(_("The transform could not be set up: %s."),
                                        wxString(e.GetStatusText())));
    }
    catch (const std::bad_alloc&)
    {
        return Refused(_("There is not enough memory for the transform."));
    }

    auto* header = new JVSpectrumRecordHeader(requests);
    header->SetDeviceIdn(source->GetDeviceIdn());
    header->SetTime(source->GetTime());
    header->SetComment(source->GetComment());
    header->SetWaveformParams(params);
    auto recording = std::make_unique<JVRec>(JVREC_SPECTRUM, header);
    // The whole spectrum is written under a temporary name and takes the file's name only then:
    // a spectrum that cannot be written leaves a file of that name as it was.
    if (!recording->Create(path, true))
    {
        return Refused(
            wxString::Format(_("The spectrum recording '%s' could not be created."), path) + "\n" +
            JVRecCreateProblem(*recording));
    }
    // Whole seconds scaled by a million; the cast comes first so that the product is formed in 64
    // bits.
    const uint64_t stamp = static_cast<uint64_t>(std::time(nullptr)) * 1000000u;
    // The order counts: the file takes its final name only after the columns are appended and
    // flushed, and the first step that fails skips the rest.
    if (!recording->AppendColumns(stamp, columns) || !recording->Flush() || !recording->TakeName())
    {
        // Fetched before Close, so that closing can't change the error reported.
        const int why = recording->GetWriteError();
        recording->Close();
        return Refused(
            wxString::Format(_("The spectrum recording '%s' could not be written."), path) + "\n" +
            JVSystemErrorText(why));
    }
    // The new recording goes to the caller without having been closed here.
    result.recording = std::move(recording);
    return result;
}

} // namespace yrk
