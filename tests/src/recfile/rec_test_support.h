#pragma once
// Temporary folders, whole-file reads, a file-size limit, requests and XML walks for the tests
// (and the benchmark) of recording files and their headers.

#include "src/common/jvcommon.h"
#include "src/recfile/jvrec.h"
#include "tests/support/vxmsimprocess.h"

#include <tinyxml2.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace yrk::test
{

// A folder of its own under $TMPDIR (or /tmp), removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        try
        {
            m_path = MakeTempDir("rec");
        }
        catch (const std::exception&)
        {
            // No folder: the tests' files fail to open and say so.
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!m_path.empty())
        {
            std::filesystem::remove_all(m_path, ec);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                       bool append = false)
{
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline int64_t FileSize(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The process's writes to files limited to `bytes` while it lives, as a disk with no more room
// refuses them: EFBIG instead of the signal that would end the program.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        struct rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return m_ok; }

private:
    struct rlimit m_saved = {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_ok = false;
};

// A single-value request of the given data type (or a list run).
inline JVRq ColumnRq(const char* name, int channel, int type, int first = -1, int last = -1)
{
    JVRq rq;
    rq.SetName(name);
    rq.SetRequestString(name);
    rq.GetModes().SetAll();
    rq.SetChannel(channel);
    rq.SetDataType(type);
    rq.SetList(first, last);
    return rq;
}

// A continuous recording of UTRMS1 and UHARM1 (2:10), three rows, whose header was then damaged
// in place: the list of UHARM1 reads (2:0), so that it ends before it begins. Everything else
// in the file is as the writer left it.
inline bool WriteRecordingWithBackwardList(const std::string& path)
{
    JVRq harmonics = ColumnRq("UHARM", 1, 2, 2, 10);
    harmonics.SetUnit("V");
    {
        JVRec rec(JVREC_NORMAL, NewRecordHeader({ColumnRq("UTRMS", 1, 2), harmonics}));
        rec.GetHeader()->SetDeviceIdn("YRK,VXM240,1234,1.230");
        if (!rec.Create(path))
        {
            return false;
        }
        for (uint32_t r = 0; r < 3; ++r)
        {
            std::vector<double> values(rec.GetNumCols(), 230.0 + r);
            if (!rec.AppendRow(1000ull * r, values))
            {
                return false;
            }
        }
        if (!rec.Flush())
        {
            return false;
        }
    }
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::string text(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 30000));
    const std::string range = "minlist=\"2\" maxlist=\"10\"";
    const size_t at = text.find(range);
    if (at == std::string::npos)
    {
        return false;
    }
    const std::string damaged = "minlist=\"2\" maxlist=\"0\" ";
    std::copy(damaged.begin(), damaged.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    WriteBytes(path, bytes);
    return true;
}

// The attribute names of an element in the order they stand.
inline std::vector<std::string> AttributeNames(const tinyxml2::XMLElement* e)
{
    std::vector<std::string> names;
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
    {
        names.push_back(a->Name());
    }
    return names;
}

inline std::vector<std::string> ChildNames(const tinyxml2::XMLElement* e)
{
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        names.push_back(c->Name());
    }
    return names;
}

} // namespace yrk::test
