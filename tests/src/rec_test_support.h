/*
 * Puts known bytes on disk and reads them back without the recording code: the folder object
 * supplies paths, the free functions act on them.
 */
#pragma once
// Temporary folders and whole-file reads for the recording-file tests.

#include <sys/stat.h>
#include <unistd.h>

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
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/jvrec_XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable, NUL-terminated
        // copy.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
        {
            m_path = buf.data();
        }
    }
    ~TempDir()
    {
        // With an error code, remove_all reports file system errors here instead of throwing out
        // of the destructor.
        std::error_code ec;
        if (!m_path.empty())
        {
            std::filesystem::remove_all(m_path, ec);
        }
    }
    // A copy would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !m_path.empty(); }
    // Check Ok() first: with no folder, "a" becomes "/a".
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // An unopenable file reads as empty.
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
    // -1 tells a missing file from an empty one, 0.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace yrk::test
